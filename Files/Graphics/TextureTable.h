// The texture table: every texture the runner draws from has a small integer
// id here (data-file pages, images made at run time, surfaces, glyph caches)
// with the sizes drawing needs. Data-file pages keep their ids for the whole
// run so they can be loaded again; run-time ids are reused after a free.
// Pages that are not in memory are loaded through the loader the load
// manager installs; until it is there, drawing borrows the fallback texture.
// Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "Files/Graphics/Texture.h"
#include "Files/Graphics/TexturePageEntry.h"

class CBitmap32;
class IBitmap;

struct TextureTableEntry {
  Texture* texture = nullptr;  // null while not in memory; borrowed while placeholder
  int16_t width = 0;           // the image (for empty and filled textures: as asked)
  int16_t height = 0;
  float inverseTextureWidth = 0;  // 1 / the back-end texture's sides (it may be larger)
  float inverseTextureHeight = 0;
  int16_t textureWidth = 0;
  int16_t textureHeight = 0;
  int32_t mipLevels = 0;
  int32_t fileIndex = -1;  // page index in the data file; -1 for run-time textures
  int32_t groupPage = 0;   // names the page's external file
  int32_t group = -1;      // texture group listing the page
  int32_t loadFailed = 0;  // -1 after a failed load
  bool inUse = false;
  bool placeholder = false;  // texture is borrowed and must not be freed
  bool internalGroup = false;
};

// Loads pages that are not in memory. The load manager installs one; without
// it nothing is loaded and on-demand loading is on.
class ITextureLoader {
 public:
  virtual ~ITextureLoader() = default;
  // False in explicit mode: only forced lookups load.
  virtual bool OnDemand() = 0;
  // A prefetching load request for the page is queued already.
  virtual bool IsQueued(int id) = 0;
  // Queues a prefetching load request, or runs it to completion when
  // `synchronous` (or the loader does not work asynchronously).
  virtual void Request(int id, bool synchronous) = 0;
  // The texture id of the loading sprite's first frame, -1 when none.
  virtual int LoadingTextureId() { return -1; }
  // The same for a whole texture group (TextureGroups.h).
  virtual bool IsGroupQueued(int /*group*/) { return false; }
  virtual void RequestGroup(int /*group*/, bool /*synchronous*/) {}
};
void TextureTable_SetLoader(ITextureLoader* loader);  // null: none

// The embedded image drawn in place of pages not yet loaded (null: none).
extern const QJTPageEntry* g_pFallbackTexture;
// Texture debug message level (0 off).
extern int g_TextureDebugMessages;

// Creation; each answers the new id.
// A data-file page: over its encoded image (not decoded yet), or with no
// data (the page lives in an external file) a 1 x 1 entry without texture.
int GR_Texture_Create(const uint8_t* data, uint32_t size, bool ignored, bool allowScale);
int GR_Texture_Create_Empty(int w, int h, bool renderTarget, bool special, eTextureFormat format);
int GR_Texture_Create_From_File(unsigned char* data, unsigned size);
// Raw pixels when size is w x h x bytes per pixel of format, else an encoded image file.
int GR_Texture_Create_And_Fill(int w, int h, const unsigned char* data, unsigned size, eTextureFormat format,
                               int flags);
// A w x h white image whose alpha is one byte per pixel (rows of w bytes);
// -1 when `count` is short of w x h or the pixels cannot be copied in.
int GR_Texture_Create_Bytes(int w, int h, const uint8_t* alpha, int count);
int GR_Texture_Add(Texture* texture, int w, int h);
// A texture of the bitmap's size holding its pixels; -1 for null or an empty
// bitmap.
int GR_Texture_Create_Direct(CBitmap32* bitmap);
// The same from a platform bitmap, converted with the background removal and
// smoothing options of CBitmap32; -1 for null.
int GR_Texture_Create_Bitmap(IBitmap* bitmap, bool removeback, bool smooth);
// Pixels (w x h words) copied into a texture made at run time; false for a
// missing or borrowed texture.
bool GR_Texture_Fill(int id, const uint32_t* pixels, int count, eTextureFormat format);

bool GR_Texture_Is_Format_Supported(eTextureFormat format);

// The page record's part of a data-file page: its index, group page and mip
// levels, and for a page without data its sizes.
void GR_Texture_SetPageRecord(int id, int pageIndex, int groupPage, int mipLevels, int width, int height);

// Lookups.
bool GR_Texture_Exists(int id, bool returnUnloaded, bool forceLoad, bool synchronous, bool wholeGroup);
TextureTableEntry* GR_Texture_Get(int id, bool returnUnloaded, bool forceLoad, bool synchronous,
                                  bool wholeGroup);
TextureTableEntry* GR_Texture_Get_NoLoad(int id);

// The slots as drawing's inline lookup (DrawPageLookup.h) reads them; the
// table keeps it current.
struct TextureSlotView {
  const std::unique_ptr<TextureTableEntry>* items = nullptr;
  size_t count = 0;
};
extern TextureSlotView g_textureSlotView;

// The page drawing's inline lookup answered last (DrawPageLookup.h), so the
// next draw from the same page skips the slot and group tests. Kept while no
// slot, page or group can have changed: the table and the groups forget it
// whenever they change one or hand out a pointer through which one can be
// changed (GR_Texture_Get, GR_Texture_Get_NoLoad, TextureGroupInfo_GetFromIndex
// and its kin), and the loader when it puts a texture in. No caller keeps
// such a pointer past its own call. `id` is never a page id while forgotten.
struct DrawPageMemo {
  int id = INT32_MIN;
  TextureTableEntry* page = nullptr;
};
extern DrawPageMemo g_drawPageMemo;
inline void GR_Texture_ForgetDrawPage() { g_drawPageMemo = DrawPageMemo{}; }

// One past the highest slot ever used: ids below it may be in use.
int GR_Texture_SlotCount();
Texture* GR_Texture_Get_Surface(int id);
// -1 for an unknown id.
int GR_Texture_Get_Format(int id);

// Texture handles as scripts hold them: a texture id, or the handle of a page
// entry handed out here. Any other number is unknown and never dereferenced.
int64_t GR_Texture_Handle(const QJTPageEntry* entry);
// The entry behind a handle handed out above, null for any other number.
const QJTPageEntry* GR_Texture_HandleEntry(int64_t handle);
// The handle of an entry about to be freed becomes unknown again, so a
// script still holding its number never reaches freed memory.
void GR_Texture_ForgetHandle(const QJTPageEntry* entry);
// The part of the back-end texture the image covers; 1.0 when unknown.
float GR_Texture_Get_Width(int64_t handle);
float GR_Texture_Get_Height(int64_t handle);

void GR_Texture_Preload(int id);
void GR_Texture_Set_Priority(int id, int priority);
void GR_Texture_Set(int id);
// Recomputes the load state of the id's texture group (none: nothing).
void GR_Refresh_Texture_Status(int id);
// What the back end tells when a texture gets or loses its device object.
void GR_Texture_StatusChanged(Texture* texture, bool ready);

// Release. Data-file pages keep their slot, sizes and group.
void GR_Texture_Free(int id);
void GR_Texture_Init();
void GR_Texture_End();
void FINALIZE_Graphics_Texture();
// Every device object dropped (re-created on next use).
void TextureFlush(bool all);

int GR_Texture_Count();  // slots in the table
