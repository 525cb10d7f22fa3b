// CSprite: one image resource of the game, with one or more frames, an
// origin, a bounding box, collision masks and a playback speed. Frames are
// page entries on texture pages (sprites of the game data file point into
// the loaded file), or textures made from CPU pixels at run time; SWF,
// skeleton and vector sprites keep their data for their own drawers. The
// sprite table (SpriteTable.h) owns every sprite. Main thread only.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "Files/Graphics/QJRect.h"
#include "Files/Graphics/TexturePageEntry.h"
#include "Files/Option/Option.h"
#include "Files/Sprite/SWFData.h"
#include "Files/Sprite/SpriteTilemap.h"

class CBitmap32;
class CSkeletonSprite;
namespace skel {
class Skeleton;
}
class CInstance;
class IBitmap;
class IBitmapLoader;
class CNineSliceData;
class CSequence;
class Sprite_GCProxy;
class SpriteMaskWords;
struct SSpriteLoadRequest;

// A run-time collision mask: its bytes and their count.
struct CMask {
  int32_t size = 0;
  uint8_t* mask = nullptr;
};

// How the box is found (i_bboxMode).
enum : int32_t { BBOX_MODE_AUTOMATIC = 0, BBOX_MODE_FULL = 1, BBOX_MODE_MANUAL = 2 };

// Which test the collision code runs (i_collisionKind).
enum : int32_t {
  COLLISION_KIND_BOX = 0,
  COLLISION_KIND_PRECISE = 1,
  COLLISION_KIND_ROTATED = 2,
  COLLISION_KIND_SKELETON = 3,
};

// The shape ComputeMask fills a mask with.
enum : int {
  MASK_SHAPE_PRECISE = 0,
  MASK_SHAPE_RECTANGLE = 1,
  MASK_SHAPE_ELLIPSE = 2,
  MASK_SHAPE_DIAMOND = 3
};

enum : int32_t {
  SPRITE_KIND_BITMAP = 0,
  SPRITE_KIND_SWF = 1,
  SPRITE_KIND_SKELETON = 2,
  SPRITE_KIND_VECTOR = 3,
};

class CSprite {
 public:
  CSprite();
  virtual ~CSprite();
  CSprite(const CSprite&) = delete;
  CSprite& operator=(const CSprite&) = delete;

  // Destroys a sprite; nothing for null.
  static void Free(CSprite* sprite);

  // Fills the sprite from one record of the sprite chunk. The record, its
  // frame list and masks, and the page entries it names must have been
  // checked to lie in the game data file (Sprite_CheckRecord).
  bool LoadFromChunk(uint8_t* record, uint8_t* chunkBase);
  // Becomes a copy of a bitmap sprite; any other kind leaves this sprite as it is.
  void Assign(CSprite* source);

  // Run-time frames (SpriteLoad.cpp). `precise` chooses precise collision
  // checking, `removeback` and `smooth` clean the image (CBitmap32), and
  // `rawcopy` keeps 32-bit pixels' alpha instead of converting them. Each
  // answers false, leaving the sprite cleared, when the data gives no frame.
  //
  // A "data:" text (Base64 after the first comma), else a file in the save
  // area, else one in the bundle. The sixth argument is not read.
  bool LoadFromFile(const char* path, int imgnum, bool precise, bool removeback, bool smooth, bool, int xorig,
                    int yorig, bool rawcopy);
  // PNG, JPEG, GIF (first frame) or ASTC bytes, by their signature.
  bool LoadFromBuffer(void* data, int len, int imgnum, bool precise, bool removeback, bool smooth, int xorig,
                      int yorig, bool rawcopy);
  bool LoadFromPNGData(void* data, int len, int imgnum, bool precise, bool removeback, bool smooth, int xorig,
                       int yorig, bool rawcopy);
  bool LoadFromJPEGData(void* data, int len, int imgnum, bool precise, bool removeback, bool smooth,
                        int xorig, int yorig, bool rawcopy);
  bool LoadFromGIFData(void* data, int len, int imgnum, bool precise, bool removeback, bool smooth, int xorig,
                       int yorig, bool rawcopy);
  // One frame of the header's size; refused when the header claims more
  // blocks than `len` bytes hold.
  bool LoadFromASTCData(void* data, int len, int imgnum, bool precise, bool removeback, bool smooth,
                        int xorig, int yorig, bool rawcopy);
  // Decoded RGBA pixels as a strip of `imgnum` frames (below 1: one), each
  // width / imgnum wide; the columns left over are dropped.
  bool LoadFromData(void* pixels, int width, int height, int imgnum, bool precise, bool removeback,
                    bool smooth, int xorig, int yorig, bool rawcopy);
  void LoadStrip(IBitmapLoader* loader, bool removeback, bool smooth, int imgnum, bool rawcopy);
  void LoadFromAnimation(IBitmapLoader* loader, bool removeback, bool smooth);
  // Asynchronous loading; both are defined with the load manager
  // (Files/TextureLoad), whose requests they make and read. The first
  // queues a request to read and decode the file (from the bundle or the
  // save area) for this sprite's slot and answers true; the second builds
  // the frames from the decoded request on the main thread: one texture
  // over the file's bytes and the request's trimmed entries over it.
  bool LoadFromFileAsync(const char* path, int imgnum, int xorig, int yorig, bool prefetch, bool frombundle);
  bool SetupFromRequest(SSpriteLoadRequest* request);
  // One frame from a platform bitmap; the table's name and index stay.
  void CreateFromBitmap(IBitmap* bitmap, bool precise, bool removeback, bool smooth, bool preload, int xorig,
                        int yorig, bool rawcopy);
  // Editing run-time frames (SpriteMerge.cpp). Appends the bitmap as a frame
  // stretched to the sprite's size (an empty sprite takes its size); nothing
  // for a sprite on the data file's pages.
  void AddFromBitmap(IBitmap* bitmap, bool removeback, bool smooth, bool rawcopy);
  // Appends the other sprite's frames, stretched to this size. A sprite read
  // from the data file raises the script error and is left alone; a sprite
  // whose frames are only its own textures gets copies of the other's
  // textures and entries (nothing when the other's frames are on the data
  // file's pages).
  void AddFromSprite(CSprite* other);
  // Each frame's alpha limited by the brightness of the other's frame i mod
  // its count. Script errors for sprites on the data file's pages; nothing
  // when either side keeps no CPU frames. Box and masks stay.
  void SetAlphaFromSprite(CSprite* other);
  // Whether the frames are entries on the data file's pages.
  bool HasFileEntries() const;
  int PageEntryCount() const { return m_entryCount; }
  // CPU frames read back from the frames' pages, then textures and owned
  // entries made from them; false (nothing changed) when a frame cannot be
  // read back.
  bool TakeOwnFrames();
  // Back to an empty 1 x 1 bitmap sprite, freeing what the sprite owns.
  void Clear();

  // Textures of run-time frames from the CPU pixels (none for sprites whose
  // frames are data-file page entries); `rawdata` fills them unconverted.
  void InitTexture(bool rawdata);
  // One owned page entry per CPU frame over its texture.
  void InitLocalTPE();
  // Frees the run-time textures (entries and pixels stay).
  void FreeTexture();
  // The frame's page entry address or texture id as a handle; -1 for SWF
  // and vector sprites and sprites without frames.
  intptr_t GetTexture(int frame) const;
  // The texture id a frame is drawn from: its page entry's page, else its
  // own texture; -1 when there is none.
  int FrameTextureId(int frame) const;
  // Replaces the nine-slice settings (null: none).
  void Set_NineSliceData(CNineSliceData* data);
  // The part of a frame that holds image pixels, in frame coordinates;
  // 0, 0, 0, 0 for a frame outside the sprite.
  void GetBoundingBoxImg(tagQJRECT* rect, int frame) const;

  // Skeleton sprites (SkeletonSpriteLoad.cpp, SkeletonSpriteBounds.cpp).
  // Builds i_skeleton from a kind-2 payload in the game data file (name: the
  // record's, for the report); false when
  // the payload leaves the file. A format of 4 or above, or texts that give
  // no skeleton, print the error report and keep the sprite without data.
  bool LoadSkeletonPayload(const uint8_t* payload, const char* name);
  // The skeleton half of SetupFromRequest (defined with it, by the load
  // manager): page textures from the request's page images, then as
  // LoadSkeletonFromFile; false without skeleton data.
  bool SetupSkeletonFromRequest(SSpriteLoadRequest* request);
  // A path ending in ".json" (any case) whose pair loads as a skeleton makes
  // this a skeleton sprite sized by its pose; false, nothing changed, otherwise.
  bool LoadSkeletonFromFile(const char* path);
  // The box of the region and mesh attachments the skeleton shows, in its
  // own coordinates; false when none contributes.
  bool GetSkeletonBounds(skel::Skeleton* skeleton, tagQJRECT* out) const;
  // The box of the setup pose, or else of the first skin that shows
  // something: w = (int)(right - left + 0.5), h likewise; nothing written
  // without bounds. The skeleton is left showing the last skin tried.
  void GetSkeletonSpriteSize(skel::Skeleton* skeleton, int& w, int& h) const;
  bool GetSkeletonSpriteBounds(skel::Skeleton* skeleton, tagQJRECT* out) const;

  // Bounding boxes and masks (SpriteBoundingBox.cpp, SpriteMask.cpp). A mask
  // holds one bit per pixel of the box, rows top down, `MaskRowBytes` bytes
  // a row, the leftmost column in the top bit of the first byte.
  //
  // Manual mode only: stores the box and rebuilds the masks when it changed.
  void SetBoundingBox(const tagQJRECT* rect);
  // Ignored outside 0 to 2 or when unchanged; otherwise recomputes the box.
  void SetBoundingBoxMode(int mode);
  // The cull radius, then the box by i_bboxMode.
  void ComputeBoundingBox();
  // Automatic mode with a bitmap for every frame: widens the box by the last
  // frame's opaque pixels.
  void UpdateAutomaticBoundingBoxForNewFrame();
  // Rebuilds the run-time masks from the CPU bitmaps (precise transparent
  // bitmap sprites with local frames); a frame without a bitmap gets an empty
  // mask.
  void CreateMask();
  // The builder behind sprite_collision_mask: box mode and box, then one mask
  // per frame of `kind` (MASK_SHAPE_*). `tolerance` is the alpha threshold
  // shifted into the top byte. Sprites on data-file pages keep their masks.
  void ComputeMask(bool sepmasks, int mode, const tagQJRECT& rect, int kind, unsigned tolerance);
  // Fills `dst` (already sized for the box) from `bmp` (null: nothing for a
  // precise kind), ORed with `prev` when given.
  void TMaskCreate(const CMask* prev, CMask* dst, const CBitmap32* bmp, int kind, unsigned tolerance) const;
  // Frees the run-time masks the sprite owns and drops the masks' word copies.
  void FreeMask();
  // Bytes per mask row and rows per mask for the current box; both 0 for a
  // box whose right or bottom lies before its left or top.
  int MaskRowBytes() const;
  int MaskRows() const;
  // The mask bytes of a frame (wrapped), or null when there is no mask.
  const uint8_t* GetMaskData(int frame) const;
  // Whether image pixel (x, y) of the mask is solid: true for a null mask,
  // false outside the box.
  bool ColMaskSet(int x, int y, const uint8_t* data) const;
  static void SetColMaskBit(int x, int y, int rowbytes, uint8_t* buf, int len);
  // Word-aligned copies of the masks for the unscaled, unturned pair test,
  // made again whenever the box or the masks changed (SpriteMaskWords.h).
  const SpriteMaskWords& MaskWords() const;

  // CPU bitmaps of the frames read back from their textures
  // (SpriteFrameBitmaps.cpp). Bitmap sprites only; stops at the first frame
  // that fails, false then.
  bool GenerateBitmapData();
  // A new bitmap of the frame as drawn (untrimmed size), or null.
  CBitmap32* GenerateBitmapDataForFrame(int frame) const;
  void FreeBitmapData();

  // The box an instance occupies for these scales, relative to its position
  // (SpriteScaledBox.cpp): nine-slice stretched when enabled; right and
  // bottom inclusive in compatibility mode, exclusive otherwise.
  tagQJRECT GetScaledBoundingBox(float xscale, float yscale) const;
  // The same with nine-slice data enabled.
  tagQJRECT GetNineSliceScaledBoundingBox(float xscale, float yscale) const;
  // Mirrors near and far for negative scales and orders them into a box.
  static tagQJRECT OrderScaledBox(float nearX, float nearY, float farX, float farY, float xscale,
                                  float yscale);

  // Precise tests (SpritePrecise*.cpp), true on a collision. The Orig forms
  // are the compatibility mode's integer rules. Boxes are the instances'
  // boxes in room coordinates; angles in degrees.
  bool PreciseCollision(int img1, const tagQJRECT* box1, float x1, float y1, float xscale1, float yscale1,
                        float angle1, const CSprite* other, int img2, const tagQJRECT* box2, float x2,
                        float y2, float xscale2, float yscale2, float angle2) const;
  bool OrigPreciseCollision(int img1, const tagQJRECT* box1, float x1, float y1, float xscale1, float yscale1,
                            float angle1, const CSprite* other, int img2, const tagQJRECT* box2, float x2,
                            float y2, float xscale2, float yscale2, float angle2) const;
  bool PreciseCollisionPoint(int img, int x, int y, float xscale, float yscale, float angle, float px,
                             float py) const;
  bool OrigPreciseCollisionPoint(int img, int x, int y, float xscale, float yscale, float angle, int px,
                                 int py) const;
  bool PreciseCollisionRectangle(int img, const tagQJRECT* box, float x, float y, float xscale, float yscale,
                                 float angle, const tagQJRECT* rect) const;
  bool OrigPreciseCollisionRectangle(int img, const tagQJRECT* box, int x, int y, float xscale, float yscale,
                                     float angle, const tagQJRECT* rect) const;
  bool PreciseCollisionEllipse(int img, const tagQJRECT* box, int x, int y, float xscale, float yscale,
                               float angle, const tagQJRECT* rect) const;
  bool PreciseCollisionLine(int img, const tagQJRECT* box, float x, float y, float xscale, float yscale,
                            float angle, float x1, float y1, float x2, float y2) const;
  bool OrigPreciseCollisionLine(int img, const tagQJRECT* box, int x, int y, float xscale, float yscale,
                                float angle, int x1, int y1, int x2, int y2) const;

  // Tests against one tile (SpriteTilemapCollision.cpp). `tilemask` is the
  // tileset sprite's frame-0 mask (null: every texel solid) and `this` is
  // the tileset's sprite, except in PreciseCollisionTilemap, which runs on
  // the instance's sprite at its box, position, scales and angle (degrees).
  bool PreciseCollisionTilemap(int img, const tagQJRECT* box, float x, float y, float xscale, float yscale,
                               float angle, const ColVertPos* pos, const ColVertTex* tex,
                               const uint8_t* tilemask, const CSprite* tileset) const;
  bool PreciseCollisionTilemapRect(const uint8_t* tilemask, const ColVertPos* pos, const ColVertTex* tex,
                                   float x1, float y1, float x2, float y2) const;
  bool PreciseCollisionTilemapEllipse(const uint8_t* tilemask, const ColVertPos* pos, const ColVertTex* tex,
                                      float x1, float y1, float x2, float y2) const;
  static bool CollisionTilemapEllipse(const ColVertPos* pos, float x1, float y1, float x2, float y2);
  // The caller passes x1 <= x2.
  bool PreciseCollisionTilemapLine(const uint8_t* tilemask, const ColVertPos* pos, const ColVertTex* tex,
                                   float x1, float y1, float x2, float y2) const;
  static bool CollisionTilemapLine(const ColVertPos* pos, float x1, float y1, float x2, float y2);

  // SWF and vector sprites (SWFData.h). The builders read a block of
  // `length` bytes (a ".qjs" file, or what follows a sprite record's format
  // word and page entries), set frames, size, box, origin, cull radius and
  // masks from it, and answer false for a null or malformed block, which
  // builds nothing and is reported on the debug console. Sprites of the game
  // data file keep their record's box, origin and collision kind.
  bool BuildSWFData(const uint8_t* data, size_t length, int xOrigin, int yOrigin);
  bool BuildVectorData(const uint8_t* data, size_t length, int xOrigin, int yOrigin);
  // Release what the builders made, textures included; nothing without it.
  void ClearSWFData();
  void ClearVectorData();
  // A ".qjs" file from the save area, else the bundle, built as an SWF
  // sprite (kind 1); false when it is in neither or the build fails.
  bool LoadFromQJSFile(const char* path, int xOrigin, int yOrigin);
  // Decodes one bitmap of the block (types 0-9) into a texture stored in
  // `bitmap`; nothing changes when it cannot be decoded.
  static void SetupBitmapTexture(SWF_Bitmap* bitmap, int type, int width, int height, const uint8_t* data1,
                                 int length1, const uint8_t* data2, int length2, const uint8_t* data3,
                                 int length3, const uint8_t* jpegTables, uint32_t tablesLength);
  // The gradient's colour at a position 0-255 (0 without records).
  static uint32_t SampleGradient(const Vector_FillStyle* fill, int position);
  // Bakes a linear (256 x 1) or radial (64 x 64) gradient into a texture.
  static void SetupGradientTexture(Vector_FillStyle* fill);
  // Replaces the masks by `count` masks decoded from run-length streams
  // against the current box; precise sprites only.
  void SetupSWFCollisionMasks(const uint8_t* const* data, const int* lengths, int count);

  // Drawing SWF and vector sprites (SWFDraw.cpp). Angles in degrees.
  void DrawSWF(int frame, float xOrigin, float yOrigin, float x, float y, float xScale, float yScale,
               float angle, uint32_t colour, float alpha);
  void DrawSWFTiled(int frame, float x, float y, float xScale, float yScale, bool hTiled, bool vTiled,
                    float left, float top, float width, float height, uint32_t colour, float alpha);
  // Draws the item with that id; ids -1 and -2 begin and end a masking pass
  // whose masks live across calls.
  void DrawShape(int id, int depth, int maskDepth, float x, float y, float xScale, float yScale, float angle,
                 uint32_t colour, uint32_t addColour, float alpha);
  void DrawVector(float xOrigin, float yOrigin, float x, float y, float xScale, float yScale, float angle,
                  uint32_t colour, float alpha);
  void DrawVectorTiled(float x, float y, float xScale, float yScale, bool hTiled, bool vTiled, float left,
                       float top, float width, float height, uint32_t colour, float alpha);
  // Whether (px, py) lies in a fill triangle of the shape item with that
  // id placed at (x, y) with the scales and angle.
  bool Collision(int id, float x, float y, float angle, float xScale, float yScale, float px, float py);

  int GetCount() const { return i_numFrames; }
  bool IsSkeleton() const { return i_kind == SPRITE_KIND_SKELETON; }
  bool NineSliceEnabled() const;
  // The cull radius of the current size and origin.
  void ComputeCullRadius();

  // Drawing (SpriteDraw.cpp). Angles are in degrees; colours are 24-bit.
  void Draw(float subimg, float x, float y, float xscale, float yscale, float angle, uint32_t colour,
            float alpha);
  // Draw without its quick path first: for a caller that has just run
  // SpriteQuick::Draw (SpriteQuickDraw.h) and been declined.
  void DrawAfterQuick(float subimg, float x, float y, float xscale, float yscale, float angle,
                      uint32_t colour, float alpha);
  void DrawSimple(float subimg, float x, float y);
  void DrawPos(float subimg, float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
               uint32_t colour, float alpha);
  void DrawStretched(float subimg, float x, float y, float w, float h, uint32_t colour, float alpha);
  void DrawPart(float subimg, float left, float top, float width, float height, float x, float y,
                float xscale, float yscale, uint32_t colour, float alpha);
  void DrawGeneral(float subimg, float left, float top, float width, float height, float x, float y,
                   float xscale, float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3,
                   uint32_t c4, float alpha);
  void DrawTiled(float subimg, float x, float y, float xscale, float yscale, bool htiled, bool vtiled,
                 float a1, float a2, float a3, float a4, uint32_t colour, float alpha);
  // The instance forms read position, scales, angle, blend, alpha and image
  // index from the instance; the instance module defines them.
  void Draw(CInstance* instance);
  void DrawSimple(CInstance* instance);

  // Draws an SWF or vector sprite at its origin and answers true; false,
  // drawing nothing, for other kinds.
  bool DrawVectorKind(int frame, float x, float y, float xscale, float yscale, float angle, uint32_t colour,
                      float alpha);
  // Whether a sprite drawn at (x, y) with these scales can reach the view;
  // always true with ms_ignoreCull.
  bool InView(float x, float y, float xscale, float yscale) const;
  // The frame of an image index: floored and wrapped into the frames.
  int FrameOf(float subimg) const;
  // The bitmap drawing of a frame (page entry or texture), reporting a
  // missing page or a failed draw with the member's message numbers.
  void DrawBitmapFrame(int frame, float x, float y, float xscale, float yscale, float angle, uint32_t colour,
                       float alpha, int pageMessage, int textureMessage);
  void DrawSimpleFrame(int frame, float x, float y, int pageMessage, int textureMessage);

  // When set, no sprite is culled.
  static bool ms_ignoreCull;

  std::vector<CMask> i_masks;
  std::vector<CBitmap32*> i_bitmaps;
  std::vector<int> i_textures;  // -1 marks a freed slot
  QJTPageEntry** i_pageEntries = nullptr;
  CSkeletonSprite* i_skeleton = nullptr;  // kind 2: owned; null for format 4 and above
  uint8_t* i_maskData = nullptr;
  const char* i_name = nullptr;  // the table's string
  CSequence* i_sequence = nullptr;
  CNineSliceData* i_nineSlice = nullptr;
  Sprite_GCProxy* i_gcProxy = nullptr;
  // A skeleton sprite's data in the game data file, kept for its drawer.
  const uint8_t* i_kindData = nullptr;
  std::vector<SWF_DictionaryItem> i_swfDictionary;
  std::unique_ptr<SWF_Timeline> i_swfTimeline;
  std::unique_ptr<Vector_Shape> i_vectorShape;
  int32_t i_bboxMode = BBOX_MODE_AUTOMATIC;
  tagQJRECT i_bbox = {0, 0, 0, 0};
  int32_t i_numFrames = 0;
  int32_t i_width = 1;
  int32_t i_height = 1;
  int32_t i_xorigin = 0;
  int32_t i_yorigin = 0;
  int32_t i_cullRadius = 0;
  int32_t i_numLocalPageEntries = 0;
  int32_t i_index = 0;
  int32_t i_numMasks = 0;
  float i_playbackSpeed = 30.0f;
  int32_t i_playbackSpeedType = 0;
  int32_t i_kind = SPRITE_KIND_BITMAP;
  bool i_fromGameData = false;
  int32_t i_collisionKind = COLLISION_KIND_PRECISE;
  bool i_ownsMasks = false;
  bool i_transparent = true;
  bool i_smooth = true;
  bool i_preload = true;
  bool i_maskPerFrame = true;
  bool i_ownsPageEntries = false;

 private:
  void FreeOwnedPageEntries();
  // Keeps a pointer array to data-file entries this sprite allocated.
  void TakeFileEntries(const uint8_t* offsets, int count);
  bool m_ownsEntryArray = false;
  int32_t m_entryCount = 0;  // entries in i_pageEntries
  void CopyNineSliceOf(const CSprite* source);
  // Own textures read back from the source's and entries over them, for a
  // source whose frames have no CPU pixels (SpriteTextureCopy.cpp).
  void DuplicateLocalPagesOf(const CSprite* source);
  // Appends copies of the source's textures and owned entries, offsets and
  // crop sizes scaled by (rx, ry); `who` names the caller in the console
  // line for an entry whose texture cannot be matched.
  void AppendLocalPagesOf(const CSprite* source, float rx, float ry, const char* who);
  // After a load: automatic box, preloaded textures, the collision kind and
  // origin, then textures, owned entries, box and masks from the CPU frames.
  void FinishFrames(bool precise, int xorig, int yorig, bool rawdata);
  // A texture of one CPU frame (-1 for an empty one), preloaded with i_preload.
  int MakeFrameTexture(CBitmap32* bitmap, bool rawdata);
  void RebuildMaskWords() const;
  // The end of both builders: box and origin (unless from the data file),
  // size, collision kind and masks. Without masks the size is the bounds'
  // far corner, or with `sizeFromExtent` their extent.
  void FinishVectorGeometry(const float (&bounds)[4], int32_t maskWidth, int32_t maskHeight,
                            const uint8_t* const* masks, const int* lengths, int maskCount, int xOrigin,
                            int yOrigin, bool sizeFromExtent);
  // The texture the mesh drawer uses for solids and strokes, its (u, v), and
  // whether solids are drawn textured (a user shader is active).
  void SolidTextureContext(Texture** texture, float* u, float* v, bool* texturedSolids) const;
  mutable std::unique_ptr<SpriteMaskWords> m_maskWords;
};

// Inline: every instance whose box is recomputed asks, mostly without
// nine-slice.
inline tagQJRECT CSprite::OrderScaledBox(float nearX, float nearY, float farX, float farY, float xscale,
                                         float yscale) {
  if (xscale < 0) {
    nearX = -nearX;
    farX = -farX;
  }
  if (yscale < 0) {
    nearY = -nearY;
    farY = -farY;
  }
  const float e = g_Collision_Compatibility_Mode ? 1.0f : 0.0f;  // inclusive right and bottom
  return {nearX < farX ? nearX : farX, nearY < farY ? nearY : farY, (nearX < farX ? farX : nearX) - e,
          (nearY < farY ? farY : nearY) - e};
}

inline tagQJRECT CSprite::GetScaledBoundingBox(float xscale, float yscale) const {
  if (i_nineSlice != nullptr && NineSliceEnabled()) [[unlikely]]
    return GetNineSliceScaledBoundingBox(xscale, yscale);
  // OrderScaledBox's mirroring folded into the product: -(q * -s) is q * s
  // bit for bit. The comparisons are OrderScaledBox's, in the operand order
  // that leaves them without branches.
  const float ox = float(i_xorigin), oy = float(i_yorigin);
  const float nearX = (i_bbox.left - ox) * xscale, farX = (i_bbox.right + 1 - ox) * xscale;
  const float nearY = (i_bbox.top - oy) * yscale, farY = (i_bbox.bottom + 1 - oy) * yscale;
  const float e = g_Collision_Compatibility_Mode ? 1.0f : 0.0f;
  return {std::min(farX, nearX), std::min(farY, nearY), std::max(nearX, farX) - e, std::max(nearY, farY) - e};
}

// The value wrapped into [0, range): unchanged when range <= 0 or the value
// already lies there; 0 for a value that is not finite.
float fwrap(float value, float range);
// The frame of an image index among count frames: floored, then wrapped, so
// -0.5 is the last frame; 0 without frames.
int GetIndexFromImageIndex(float index, int count);
