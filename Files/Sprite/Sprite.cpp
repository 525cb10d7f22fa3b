#include "Files/Sprite/Sprite.h"

#include <algorithm>
#include <cmath>

#include "Files/Base/Console.h"
#include "Files/Code/Collector.h"
#include "Files/Code/GCObjectContainer.h"
#include "Files/GameReader/GameImage.h"
#include "Files/Graphics/Bitmap32.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Sequence/SpriteSequence.h"
#include "Files/Sprite/NineSlice.h"
#include "Files/Sprite/SkeletonSprite.h"
#include "Files/Sprite/SpriteGCProxy.h"
#include "Files/Sprite/SpriteMaskWords.h"
#include "Files/Sprite/SpriteRecordReader.h"

bool CSprite::ms_ignoreCull = false;

namespace {

// Nine-slice settings as the file stores them: insets, enabled, five modes.
CNineSliceData* NineSliceFromFile(const uint8_t* words) {
  auto* data = new CNineSliceData();
  auto word = [words](int i) { return int32_t(ReadU32LE(words + 4 * i)); };
  data->m_left = word(0);
  data->m_top = word(1);
  data->m_right = word(2);
  data->m_bottom = word(3);
  data->m_enabled = word(4) != 0;
  for (int i = 0; i < kNineSliceModes; ++i) data->m_tileModes[i] = word(5 + i);
  data->MarkChanged();
  return data;
}

// Sizes and origins come from the file as any 32-bit values: the square is
// taken in doubles and a radius past the integer range stays at its top.
int32_t CornerDistance(int64_t dx, int64_t dy) {
  const float root = std::ceil(std::sqrt(float(double(dx) * double(dx) + double(dy) * double(dy))));
  return root >= 2147483647.0f ? INT32_MAX : int32_t(root);
}

}  // namespace

CSprite::CSprite() { Clear(); }

CSprite::~CSprite() { Clear(); }

void CSprite::Free(CSprite* sprite) { delete sprite; }

void CSprite::FreeOwnedPageEntries() {
  if (i_pageEntries != nullptr && i_ownsPageEntries) {
    for (int i = 0; i < i_numLocalPageEntries; ++i) {
      GR_Texture_ForgetHandle(i_pageEntries[i]);
      delete i_pageEntries[i];
    }
  }
  // Data-file entries stay with the file; the array of pointers to them is ours.
  if (i_ownsPageEntries || m_ownsEntryArray) delete[] i_pageEntries;
  i_pageEntries = nullptr;
  i_ownsPageEntries = false;
  m_ownsEntryArray = false;
  m_entryCount = 0;
}

void CSprite::Clear() {
  delete i_skeleton;
  i_skeleton = nullptr;
  i_kindData = nullptr;
  ClearSWFData();
  ClearVectorData();
  FreeOwnedPageEntries();
  FreeBitmapData();
  if (i_sequence != nullptr) SpriteSequence_Free(i_sequence);
  i_sequence = nullptr;
  if (i_gcProxy != nullptr) i_gcProxy->Detach();
  i_gcProxy = nullptr;
  if (!g_fGarbageCollection) delete i_nineSlice;
  i_nineSlice = nullptr;
  FreeTexture();
  i_textures.clear();
  i_numFrames = 0;
  i_bbox = {0, 0, 0, 0};
  i_width = i_height = 1;
  i_transparent = true;
  i_smooth = false;
  i_preload = true;
  i_bboxMode = 0;
  i_collisionKind = 1;
  i_xorigin = i_yorigin = 0;
  FreeMask();
  i_name = nullptr;
  i_index = 0;
  i_kind = SPRITE_KIND_BITMAP;
}

void CSprite::TakeFileEntries(const uint8_t* offsets, int count) {
  i_pageEntries = new QJTPageEntry*[size_t(count > 0 ? count : 1)];
  m_ownsEntryArray = true;
  m_entryCount = count;
  for (int i = 0; i < count; ++i) {
    uint8_t* entry = nullptr;
    Wad_Pointer(ReadU32LE(offsets + size_t(i) * 4), sizeof(QJTPageEntry), entry);  // checked by the reader
    i_pageEntries[i] = reinterpret_cast<QJTPageEntry*>(entry);
  }
}

void CSprite::ComputeCullRadius() {
  const int64_t w = i_width, h = i_height, ox = i_xorigin, oy = i_yorigin;
  i_cullRadius = std::max(std::max(CornerDistance(ox, oy), CornerDistance(w - ox, oy)),
                          std::max(CornerDistance(ox, h - oy), CornerDistance(w - ox, h - oy)));
}

bool CSprite::LoadFromChunk(uint8_t* record, uint8_t* /*chunkBase*/) {
  SpriteRecordView view;
  if (!Wad_InImage(record, 1) || !ReadSpriteRecord(uint32_t(record - g_pWADBaseAddress), view)) return false;
  Clear();
  i_bbox = {float(view.bboxLeft), float(view.bboxTop), float(view.bboxRight), float(view.bboxBottom)};
  i_transparent = view.transparent;
  i_smooth = view.smooth;
  i_preload = view.preload;
  i_bboxMode = view.bboxMode;
  i_collisionKind = view.collisionKind;
  i_width = view.width;
  i_height = view.height;
  i_xorigin = view.xorigin;
  i_yorigin = view.yorigin;
  i_fromGameData = true;
  i_kind = view.kind;
  if (view.extended) {
    i_playbackSpeed = view.playbackSpeed;
    i_playbackSpeedType = view.playbackSpeedType;
  }
  if (view.entryOffsets != nullptr) TakeFileEntries(view.entryOffsets, view.entryCount);
  if (view.hasFrameList) {
    i_numFrames = view.entryCount;
    i_numMasks = view.maskCount;
    i_maskData = view.maskCount > 0 ? view.maskData : nullptr;
    i_maskPerFrame = view.maskCount == view.entryCount;
    ComputeCullRadius();
  } else if (view.kind == SPRITE_KIND_SWF || view.kind == SPRITE_KIND_VECTOR) {
    // The block runs to the end of the file at most. A malformed one leaves
    // a sprite without frames, which draws nothing; the game loads on.
    const size_t length = size_t(g_pWADEndAddress - view.kindData);
    i_numFrames = 0;
    if (view.kind == SPRITE_KIND_SWF)
      BuildSWFData(view.kindData, length, i_xorigin, i_yorigin);
    else
      BuildVectorData(view.kindData, length, i_xorigin, i_yorigin);
  } else {
    // A skeleton sprite's frames are its animation's.
    i_kindData = view.kindData;
    i_numFrames = view.kind == SPRITE_KIND_SKELETON ? kSkeletonFrameCount : 0;
    if (view.kind == SPRITE_KIND_SKELETON && !LoadSkeletonPayload(view.kindData, view.name)) return false;
  }
  if (view.sequence != nullptr) {
    // A malformed sequence refuses the sprite: it would draw without the
    // frames its sequence names.
    i_sequence = SpriteSequence_Load(view.sequence);
    if (i_sequence == nullptr) return false;
    float x = 0, y = 0;
    SpriteSequence_Origin(i_sequence, &x, &y);
    i_xorigin = int32_t(x);
    i_yorigin = int32_t(y);
  }
  if (view.nineSlice != nullptr) Set_NineSliceData(NineSliceFromFile(view.nineSlice));
  return true;
}

void CSprite::CopyNineSliceOf(const CSprite* source) {
  if (source->i_nineSlice == nullptr) return;
  auto* copy = new CNineSliceData();
  copy->CopySettingsFrom(*source->i_nineSlice);
  Set_NineSliceData(copy);
}

void CSprite::Assign(CSprite* source) {
  if (source == nullptr || source == this || source->i_kind != SPRITE_KIND_BITMAP) return;
  Clear();
  i_width = source->i_width;
  i_height = source->i_height;
  i_bbox = source->i_bbox;
  i_transparent = source->i_transparent;
  i_smooth = source->i_smooth;
  i_preload = source->i_preload;
  i_bboxMode = source->i_bboxMode;
  i_collisionKind = source->i_collisionKind;
  i_xorigin = source->i_xorigin;
  i_yorigin = source->i_yorigin;
  i_numFrames = source->i_numFrames;
  i_cullRadius = source->i_cullRadius;
  if (source->i_pageEntries != nullptr && !source->i_ownsPageEntries) {
    // Entries in the game data file: this sprite keeps its own array of
    // pointers to them, so deleting the source leaves nothing dangling.
    i_pageEntries = new QJTPageEntry*[size_t(i_numFrames > 0 ? i_numFrames : 1)];
    m_ownsEntryArray = true;
    m_entryCount = i_numFrames;
    for (int i = 0; i < i_numFrames; ++i) i_pageEntries[i] = source->i_pageEntries[i];
  } else if (source->i_pageEntries != nullptr && source->i_bitmaps.empty()) {
    // Its own entries with no CPU pixels left to build from.
    DuplicateLocalPagesOf(source);
  } else {
    for (const CBitmap32* bitmap : source->i_bitmaps) i_bitmaps.push_back(new CBitmap32(bitmap));
    InitTexture(false);
    InitLocalTPE();
  }
  CreateMask();
  CopyNineSliceOf(source);
}

void CSprite::InitTexture(bool rawdata) {
  FreeTexture();
  if (i_pageEntries != nullptr && !i_ownsPageEntries) return;  // frames on data-file pages
  i_textures.assign(i_bitmaps.size(), -1);
  for (size_t i = 0; i < i_bitmaps.size(); ++i) i_textures[i] = MakeFrameTexture(i_bitmaps[i], rawdata);
}

int CSprite::MakeFrameTexture(CBitmap32* bitmap, bool rawdata) {
  int size = 0;
  const unsigned char* bytes = bitmap->GetData(&size);
  if (bytes == nullptr) return -1;
  const int texture = GR_Texture_Create_And_Fill(bitmap->GetWidth(), bitmap->GetHeight(), bytes,
                                                 unsigned(size), eTextureFormat_RGBA8, rawdata ? 128 : 0);
  if (i_preload && texture >= 0) GR_Texture_Preload(texture);
  return texture;
}

void CSprite::InitLocalTPE() {
  if (i_pageEntries != nullptr && !i_ownsPageEntries) return;
  FreeOwnedPageEntries();
  const int count = int(i_bitmaps.size());
  if (count == 0) return;
  i_pageEntries = new QJTPageEntry*[size_t(count)];
  for (int i = 0; i < count; ++i) {
    const auto w = int16_t(i_bitmaps[size_t(i)]->GetWidth()), h = int16_t(i_bitmaps[size_t(i)]->GetHeight());
    const int texture = size_t(i) < i_textures.size() ? i_textures[size_t(i)] : -1;
    i_pageEntries[i] = new QJTPageEntry{0, 0, w, h, 0, 0, w, h, w, h, int16_t(texture)};
  }
  i_ownsPageEntries = true;
  i_numLocalPageEntries = count;
  m_entryCount = count;
}

void CSprite::FreeTexture() {
  for (int& texture : i_textures) {
    if (texture != -1) GR_Texture_Free(texture);
    texture = -1;
  }
}

intptr_t CSprite::GetTexture(int frame) const {
  if (i_kind == SPRITE_KIND_SWF || i_kind == SPRITE_KIND_VECTOR || i_numFrames <= 0) return -1;
  int i = frame % i_numFrames;
  if (i < 0) i += i_numFrames;
  // A skeleton sprite's frame count is not the number of its atlas entries.
  // A page entry goes out as a handle the texture table knows, so size
  // queries answer for it and no other number is taken for an entry.
  if (i_pageEntries != nullptr) return i < m_entryCount ? intptr_t(GR_Texture_Handle(i_pageEntries[i])) : -1;
  return size_t(i) < i_textures.size() ? i_textures[size_t(i)] : -1;
}

int CSprite::FrameTextureId(int frame) const {
  if (i_pageEntries != nullptr) {
    const QJTPageEntry* entry = frame >= 0 && frame < m_entryCount ? i_pageEntries[frame] : nullptr;
    return entry != nullptr ? entry->tp : -1;
  }
  return frame >= 0 && size_t(frame) < i_textures.size() ? i_textures[size_t(frame)] : -1;
}

void CSprite::Set_NineSliceData(CNineSliceData* data) {
  if (!g_fGarbageCollection) {
    if (i_nineSlice != data) delete i_nineSlice;  // storing the held object again keeps it
    i_nineSlice = data;
    return;
  }
  i_nineSlice = data;
  if (data == nullptr) {
    if (i_gcProxy != nullptr) i_gcProxy->Detach();
    i_gcProxy = nullptr;
    return;
  }
  if (i_gcProxy == nullptr) i_gcProxy = new Sprite_GCProxy(this);
  DeterminePotentialRoot(i_gcProxy, data);
}

bool CSprite::NineSliceEnabled() const { return i_nineSlice != nullptr && i_nineSlice->m_enabled; }

void CSprite::GetBoundingBoxImg(tagQJRECT* rect, int frame) const {
  *rect = {0, 0, 0, 0};
  if (frame < 0 || frame >= i_numFrames) return;
  if (i_kind == SPRITE_KIND_SWF) {
    if (i_swfTimeline == nullptr || size_t(frame) >= i_swfTimeline->frames.size()) return;
    const float* b = i_swfTimeline->frames[size_t(frame)].bounds;
    *rect = {b[0], b[2], b[1], b[3]};
    return;
  }
  if (i_kind == SPRITE_KIND_VECTOR) {
    if (i_vectorShape == nullptr) return;
    const float* b = i_vectorShape->bounds;
    *rect = {b[0], b[2], b[1], b[3]};
    return;
  }
  if (i_kind != SPRITE_KIND_BITMAP) return;
  if (i_pageEntries != nullptr) {
    const QJTPageEntry* entry = i_pageEntries[frame];
    if (entry == nullptr) return;
    *rect = {float(entry->XOffset), float(entry->YOffset), float(entry->XOffset + entry->w),
             float(entry->YOffset + entry->h)};
    return;
  }
  if (size_t(frame) >= i_bitmaps.size()) return;
  const CBitmap32& bitmap = *i_bitmaps[size_t(frame)];
  int left = bitmap.GetWidth() - 1, top = bitmap.GetHeight() - 1, right = 0, bottom = 0;
  for (int y = 0; y < bitmap.GetHeight(); ++y)
    for (int x = 0; x < bitmap.GetWidth(); ++x) {
      if ((bitmap.Pixel(x, y) >> 24) == 0) continue;
      left = std::min(left, x);
      top = std::min(top, y);
      right = std::max(right, x);
      bottom = std::max(bottom, y);
    }
  if (left > right) return;
  *rect = {float(left), float(top), float(right), float(bottom)};
}

float fwrap(float value, float range) {
  if (!std::isfinite(value)) return 0.0f;
  if (!(range > 0.0f) || (value >= 0.0f && value < range)) return value;
  return std::fmod(std::fmod(value, range) + range, range);
}

int GetIndexFromImageIndex(float index, int count) {
  if (count < 1) return 0;
  // Nearly every draw names a frame the sprite has, where truncating is
  // flooring: no rounding call and no division for it.
  if (index >= 0.0f && index < float(count)) return int(index);
  const float floored = std::floor(index);
  // A number outside the 32-bit range has no frame of its own; frame 0 stands in.
  if (!(floored >= -2147483648.0f && floored < 2147483648.0f)) return 0;
  const int frame = int(floored) % count;
  return frame < 0 ? frame + count : frame;
}
