/*
 * Maps texture ids to slots that hold a back-end texture, its sizes and its group. The creating
 * functions make a texture and pass it to Register, which fills the first free slot. Lookups run
 * through GR_Texture_Exists, which may ask the loader for a page or its whole group, and
 * GR_Texture_Get, which lends the entry a substitute texture while its own is not in memory. The
 * placeholder flag marks such a loan, so that freeing and writing leave the lender's texture
 * alone. Page entries can also be handed out as numeric handles, which are followed only while
 * registered.
 */
#include "Files/Graphics/TextureTable.h"

#include <memory>
#include <unordered_set>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/TextureGroups.h"

const QJTPageEntry* g_pFallbackTexture = nullptr;
int g_TextureDebugMessages = 0;
TextureSlotView g_textureSlotView;
DrawPageMemo g_drawPageMemo;

namespace {

// Entries are handed out by pointer, so slots hold them by pointer too.
std::vector<std::unique_ptr<TextureTableEntry>> g_textureSlots;
// Page entries whose address was given out as a number; membership is what allows such a number to
// be used as a pointer again.
std::unordered_set<const QJTPageEntry*> g_entryHandles;
ITextureLoader* g_textureLoader = nullptr;

// Plain lookup without any load: null for a negative id, one past the table or a freed slot.
TextureTableEntry* SlotOf(int id) {
  if (id < 0 || size_t(id) >= g_textureSlots.size()) return nullptr;
  TextureTableEntry* entry = g_textureSlots[size_t(id)].get();
  return entry != nullptr && entry->inUse ? entry : nullptr;
}

// The first unused slot, else a new one; cleared and marked in use.
int TakeSlot() {
  GR_Texture_ForgetDrawPage();
  size_t id = 0;
  while (id < g_textureSlots.size() && g_textureSlots[id]->inUse) ++id;
  if (id == g_textureSlots.size()) {
    g_textureSlots.push_back(std::make_unique<TextureTableEntry>());
    // The vector may have moved: drawing's inline lookup reads it through the view.
    g_textureSlotView = TextureSlotView{g_textureSlots.data(), g_textureSlots.size()};
  }
  // Cleared in place: callers may still hold the entry of a freed id.
  *g_textureSlots[id] = TextureTableEntry{};
  // Has to follow the clear, which overwrites the whole entry.
  g_textureSlots[id]->inUse = true;
  return int(id);
}

// Sizes of the image and of the back-end texture holding it.
void SetSizes(TextureTableEntry& entry, int width, int height, int textureWidth, int textureHeight) {
  entry.width = int16_t(width);
  entry.height = int16_t(height);
  entry.textureWidth = int16_t(textureWidth);
  entry.textureHeight = int16_t(textureHeight);
  // Kept so that a division becomes a multiplication: a texture 128 wide stores 1/128. A width of
  // 0 stores 0 instead of dividing by zero.
  entry.inverseTextureWidth = textureWidth != 0 ? 1.0f / float(textureWidth) : 0.0f;
  entry.inverseTextureHeight = textureHeight != 0 ? 1.0f / float(textureHeight) : 0.0f;
}

// A null texture is accepted: the id is then valid and has sizes, but nothing is in memory yet.
// The id written into the texture is how GR_Texture_StatusChanged gets from a back-end texture to
// its entry.
int Register(Texture* texture, int width, int height, int textureWidth, int textureHeight) {
  const int id = TakeSlot();
  TextureTableEntry& entry = *g_textureSlots[size_t(id)];
  entry.texture = texture;
  if (texture != nullptr) texture->m_TextureId = id;
  SetSizes(entry, width, height, textureWidth, textureHeight);
  return id;
}

// A borrowed texture does not count as being in memory, so a page drawn with a substitute can
// still be requested.
bool Resident(const TextureTableEntry& entry) { return entry.texture != nullptr && !entry.placeholder; }

// The texture a page not in memory is drawn with meanwhile: the loading
// sprite's, else the fallback image's.
Texture* SubstituteTexture() {
  // Uses GR_Texture_Exists and SlotOf rather than GR_Texture_Get, which would come back here for a
  // substitute when the loading image is itself missing. Residency is tested again because Exists
  // is asked with returnUnloaded and so also accepts a page that has not arrived.
  const int loading = g_textureLoader != nullptr ? g_textureLoader->LoadingTextureId() : -1;
  if (loading >= 0 && GR_Texture_Exists(loading, true, true, false, false)) {
    const TextureTableEntry* entry = SlotOf(loading);
    if (entry != nullptr && Resident(*entry)) return entry->texture;
  }
  if (g_pFallbackTexture != nullptr && GR_Texture_Exists(g_pFallbackTexture->tp, false, true, false, false)) {
    const TextureTableEntry* entry = SlotOf(g_pFallbackTexture->tp);
    if (entry != nullptr && Resident(*entry)) return entry->texture;
  }
  return nullptr;
}

// The share of the texture's width or height that the image fills: an image 100 wide on a texture
// 128 wide gives 100 * 1/128 = 0.78125. An unknown handle gives 1.
float CoveredPart(int64_t handle, bool wide) {
  if (handle == -1) return 1.0f;
  int id;
  // A number in int range is tried as a texture id first, and as a page-entry address only if no
  // such id is in use.
  if (handle >= INT32_MIN && handle <= INT32_MAX &&
      GR_Texture_Exists(int(handle), true, false, false, true)) {
    id = int(handle);
  } else {
    const auto* page = reinterpret_cast<const QJTPageEntry*>(static_cast<intptr_t>(handle));
    if (g_entryHandles.count(page) == 0) return 1.0f;
    id = page->tp;
  }
  // With returnUnloaded set, GR_Texture_Exists accepts any slot in use, so no substitute is lent
  // here and the sizes are the entry's own even before its texture arrives.
  const TextureTableEntry* entry = GR_Texture_Get(id, true, false, false, true);
  if (entry == nullptr) return 1.0f;
  return wide ? float(entry->width) * entry->inverseTextureWidth
              : float(entry->height) * entry->inverseTextureHeight;
}

void ReleaseAll() {
  GR_Texture_ForgetDrawPage();
  for (auto& slot : g_textureSlots) {
    // Borrowers are skipped, so a lent texture is freed once, through the entry that owns it.
    if (slot != nullptr && Resident(*slot)) Graphics::FreeTexture(slot->texture);
  }
  g_textureSlots.clear();
  g_textureSlotView = TextureSlotView{g_textureSlots.data(), g_textureSlots.size()};
  g_entryHandles.clear();
}

}  // namespace

void TextureTable_SetLoader(ITextureLoader* loader) { g_textureLoader = loader; }

// Null data reserves an id with no texture and a size of 1 by 1; GR_Texture_SetPageRecord can give
// it the real size later.
int GR_Texture_Create(const uint8_t* data, uint32_t size, bool, bool allowScale) {
  if (data == nullptr) return Register(nullptr, 1, 1, 1, 1);
  ImageInfo info;
  Texture* texture = Graphics::CreateTextureFromFile(const_cast<unsigned char*>(data), size, &info,
                                                     eTextureFormat_RGBA8, allowScale);
  return Register(texture, info.width, info.height, info.width, info.height);
}

void GR_Texture_SetPageRecord(int id, int pageIndex, int groupPage, int mipLevels, int width, int height) {
  TextureTableEntry* entry = SlotOf(id);
  if (entry == nullptr) return;
  // A page index other than -1 also makes GR_Texture_Free keep the slot, so the id stays valid for
  // a reload.
  entry->fileIndex = pageIndex;
  entry->groupPage = groupPage;
  entry->mipLevels = mipLevels;
  // Without a texture the record is the only source of sizes. With one, the registered sizes stand
  // and just the mip request is passed on to it.
  if (entry->texture == nullptr) {
    SetSizes(*entry, width, height, width, height);
  } else if (mipLevels != 0) {
    entry->texture->m_Flags |= kTexFlag_WantsMips;
    entry->texture->m_MipCount = mipLevels;
  }
}

int GR_Texture_Create_Empty(int w, int h, bool renderTarget, bool special, eTextureFormat format) {
  int flags = 0;
  // `special` has an effect only together with renderTarget.
  if (renderTarget) flags |= eTextureFlags_RenderTarget | (special ? eTextureFlags_Special : 0);
  if (format == eTextureFormat_Depth16 || format == eTextureFormat_Depth) flags |= eTextureFlags_DepthBuffer;
  Texture* texture = Graphics::CreateTexture(w, h, 0, flags, format);
  // A failed creation still returns an id, with a texture size of 0 and so inverses of 0; the id
  // alone does not tell the caller that it worked.
  if (texture == nullptr) return Register(nullptr, w, h, 0, 0);
  return Register(texture, w, h, texture->m_Width, texture->m_Height);
}

int GR_Texture_Create_From_File(unsigned char* data, unsigned size) {
  ImageInfo info;
  Texture* texture = Graphics::CreateTextureFromFile(data, size, &info, eTextureFormat_RGBA8, false);
  return Register(texture, info.width, info.height, info.width, info.height);
}

int GR_Texture_Create_And_Fill(int w, int h, const unsigned char* data, unsigned size, eTextureFormat format,
                               int flags) {
  ImageInfo info;
  Texture* texture;
  // The byte count decides how the data is read: at 4 bytes per pixel, 64 by 32 raw pixels must be
  // exactly 8192 bytes. The product is taken in 64 bits so that large sizes do not wrap into a
  // false match.
  if (w > 0 && h > 0 &&
      uint64_t(size) == uint64_t(w) * uint64_t(h) * uint64_t(Texture_BytesPerPixel(format))) {
    texture = Graphics::CreateTextureFromData(data, int(size), w, h, &info, format, flags);
  } else {
    // Not raw pixels of that size: an encoded image file, which the texture keeps.
    texture = Graphics::CreateTextureFromFile(const_cast<unsigned char*>(data), size, &info,
                                              eTextureFormat_RGBA8, false);
  }
  return Register(texture, w, h, info.width, info.height);
}

// Makes white pixels that carry the given bytes as alpha: 0x80 becomes 0x80FFFFFF. Bytes beyond w
// * h are ignored, and too few give -1.
int GR_Texture_Create_Bytes(int w, int h, const uint8_t* alpha, int count) {
  if (w <= 0 || h <= 0 || alpha == nullptr || int64_t(count) < int64_t(w) * h) return -1;
  std::vector<uint32_t> pixels(size_t(w) * size_t(h));
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint32_t(alpha[i]) << 24 | 0xFFFFFFu;
  const int id = GR_Texture_Create_Empty(w, h, false, false, eTextureFormat_RGBA8);
  // If the creation failed, this lookup may lend a substitute; the placeholder test keeps the
  // pixels from being copied over that shared image.
  const TextureTableEntry* entry = GR_Texture_Get(id, false, true, true, true);
  if (entry == nullptr || entry->placeholder || entry->texture == nullptr ||
      !Graphics::CopySurface(entry->texture, w, h, pixels.data(), int(pixels.size() * 4),
                             eTextureFormat_RGBA8)) {
    GR_Texture_Free(id);
    return -1;
  }
  return id;
}

// The table owns the texture from here on: GR_Texture_Free and the release of the whole table free
// it.
int GR_Texture_Add(Texture* texture, int w, int h) { return Register(texture, w, h, w, h); }

// `count` is in 32-bit words, and the area written is the entry's image size.
bool GR_Texture_Fill(int id, const uint32_t* pixels, int count, eTextureFormat format) {
  TextureTableEntry* entry = GR_Texture_Get(id, false, true, true, true);
  if (entry == nullptr || entry->placeholder) return false;
  return Graphics::CopySurface(entry->texture, entry->width, entry->height, pixels,
                               count * int(sizeof(uint32_t)), format);
}

bool GR_Texture_Is_Format_Supported(eTextureFormat format) {
  return Graphics::IsTextureFormatSupported(int(format));
}

// True means that GR_Texture_Get may hand out the entry as it is. returnUnloaded accepts a page
// not in memory, forceLoad requests it even when the loader does not work on demand, and
// wholeGroup brings a dynamic group in together.
bool GR_Texture_Exists(int id, bool returnUnloaded, bool forceLoad, bool synchronous, bool wholeGroup) {
  TextureTableEntry* entry = SlotOf(id);
  if (entry == nullptr) return false;
  const TextureGroupInfo* group = wholeGroup ? TextureGroupInfo_GetFromIndex(entry->group) : nullptr;
  // Drawing asks this for every sprite: a page in memory is the answer unless
  // its dynamic group has yet to come whole, which only the tests below ask
  // the loader for.
  if (Resident(*entry) && (group == nullptr || group->loadType != kTextureGroupDynamic || group->loaded))
    return true;
  // No loader counts as on demand, but the tests further down then return before anything is
  // requested.
  const bool onDemand = g_textureLoader == nullptr || g_textureLoader->OnDemand();
  if (!forceLoad && !entry->internalGroup && !onDemand) return returnUnloaded || Resident(*entry);
  if (group != nullptr && group->loadType == kTextureGroupDynamic) {
    // A page of a dynamic group comes with the rest of its group.
    if (group->loaded) return true;
    // A group already in the queue is not requested again; the answer is the page's state right
    // now.
    if (g_textureLoader == nullptr || g_textureLoader->IsGroupQueued(entry->group))
      return returnUnloaded || Resident(*entry);
    g_textureLoader->RequestGroup(entry->group, synchronous);
    // Looked up afresh, since the request may have changed the table.
    entry = SlotOf(id);
    return returnUnloaded || (entry != nullptr && Resident(*entry));
  }
  if (Resident(*entry)) return true;
  if (g_textureLoader == nullptr || g_textureLoader->IsQueued(id)) return returnUnloaded;
  g_textureLoader->Request(id, synchronous);
  entry = SlotOf(id);
  return returnUnloaded || (entry != nullptr && Resident(*entry));
}

TextureTableEntry* GR_Texture_Get(int id, bool returnUnloaded, bool forceLoad, bool synchronous,
                                  bool wholeGroup) {
  GR_Texture_ForgetDrawPage();  // the caller may change the entry
  TextureTableEntry* entry = SlotOf(id);
  if (entry == nullptr) return nullptr;
  if (GR_Texture_Exists(id, returnUnloaded, forceLoad, synchronous, wholeGroup)) return entry;
  if (Resident(*entry)) {
    dbg_csol->Output("State error for texture %d\n", id);
    return entry;
  }
  Texture* substitute = SubstituteTexture();
  if (substitute == nullptr) return nullptr;
  // The entry keeps its own sizes and only borrows the texture. As it stays non-resident, later
  // lookups go on trying to load the real page.
  entry->texture = substitute;
  entry->placeholder = true;
  return entry;
}

TextureTableEntry* GR_Texture_Get_NoLoad(int id) {
  GR_Texture_ForgetDrawPage();  // the caller may change the entry
  return SlotOf(id);
}

// Counts freed slots too, so it is the upper bound of the ids and not the number of live textures.
int GR_Texture_SlotCount() { return static_cast<int>(g_textureSlots.size()); }

Texture* GR_Texture_Get_Surface(int id) {
  TextureTableEntry* entry = GR_Texture_Get(id, false, false, false, true);
  // A substitute is withheld, so the caller cannot take the shared loading image for this texture.
  return entry != nullptr && !entry->placeholder ? entry->texture : nullptr;
}

int GR_Texture_Get_Format(int id) {
  const TextureTableEntry* entry = SlotOf(id);
  return entry != nullptr && entry->texture != nullptr ? int(entry->texture->m_Format) : -1;
}

// Registering the same entry twice gives the same number. Null gives -1, for which the width and
// height queries answer 1.
int64_t GR_Texture_Handle(const QJTPageEntry* entry) {
  if (entry == nullptr) return -1;
  g_entryHandles.insert(entry);
  return int64_t(reinterpret_cast<intptr_t>(entry));
}

const QJTPageEntry* GR_Texture_HandleEntry(int64_t handle) {
  // Matters where addresses are narrower than 64 bits: the cast would cut the number down, perhaps
  // to a registered address.
  if (handle < INTPTR_MIN || handle > INTPTR_MAX) return nullptr;
  // Compared as a number first: a number that was never handed out is not
  // an address.
  const auto* entry = reinterpret_cast<const QJTPageEntry*>(static_cast<intptr_t>(handle));
  return g_entryHandles.count(entry) != 0 ? entry : nullptr;
}

// Call this before the entry's memory goes away; until then its number still resolves to the
// pointer.
void GR_Texture_ForgetHandle(const QJTPageEntry* entry) { g_entryHandles.erase(entry); }

float GR_Texture_Get_Width(int64_t handle) { return CoveredPart(handle, true); }
float GR_Texture_Get_Height(int64_t handle) { return CoveredPart(handle, false); }

void GR_Texture_Preload(int id) {
  // Returns early for a page not in memory, before GR_Texture_Get could lend it a substitute. This
  // call may itself request the page when loading is on demand.
  if (!GR_Texture_Exists(id, false, false, false, true)) return;
  TextureTableEntry* entry = GR_Texture_Get(id, false, true, false, true);
  if (entry != nullptr && !entry->placeholder) Graphics::PrefetchTexture(entry->texture);
}

void GR_Texture_Set_Priority(int id, int priority) {
  TextureTableEntry* entry = GR_Texture_Get(id, false, false, false, true);
  if (entry != nullptr && !entry->placeholder) Graphics::SetTexturePriority(entry->texture, priority);
}

void GR_Texture_Set(int id) {
  TextureTableEntry* entry = GR_Texture_Get(id, false, false, false, true);
  // Here a substitute is welcome and gets bound like the real texture; with none available the
  // stage is set to no texture.
  Graphics::SetTexture(g_DefaultTextureStage, entry != nullptr ? entry->texture : nullptr);
}

void GR_Refresh_Texture_Status(int id) {
  const TextureTableEntry* entry = SlotOf(id);
  if (entry == nullptr || entry->group < 0) return;
  TextureGroupInfo_RefreshTextureState(entry->group);
}

void GR_Texture_StatusChanged(Texture* texture, bool ready) {
  if (texture == nullptr || texture->m_TextureId == -1) return;
  // The search walks the page lists of the groups, so it is made only when messages are on.
  const TextureGroupInfo* group =
      g_TextureDebugMessages != 0 ? TextureGroupInfo_FindTex(texture->m_TextureId) : nullptr;
  if (group != nullptr) {
    rel_csol->Output(ready ? "Texture unpacked - Group: \"%s\", Texture ID: %d, Width: %d, Height %d\n"
                           : "Texture flushed - Group: \"%s\", Texture ID: %d, Width: %d, Height %d\n",
                     group->name, texture->m_TextureId, texture->m_Width, texture->m_Height);
  } else if (g_TextureDebugMessages > 1) {
    // Textures outside a group are reported only at the more talkative level.
    rel_csol->Output(ready ? "Texture unpacked - Group: None, Texture ID: %d, Width: %d, Height %d\n"
                           : "Texture flushed - Group: None, Texture ID: %d, Width: %d, Height %d\n",
                     texture->m_TextureId, texture->m_Width, texture->m_Height);
  }
  // Runs whatever the message level, because the group's fetched flag depends on the texture's
  // state.
  GR_Refresh_Texture_Status(texture->m_TextureId);
}

void GR_Texture_Free(int id) {
  GR_Texture_ForgetDrawPage();
  TextureTableEntry* entry = SlotOf(id);
  if (entry == nullptr) return;
  if (Resident(*entry)) {
    // Entries that borrowed it have nothing to draw with any more.
    for (auto& slot : g_textureSlots) {
      if (slot != nullptr && slot->placeholder && slot->texture == entry->texture) {
        slot->texture = nullptr;
        slot->placeholder = false;
      }
    }
    Graphics::FreeTexture(entry->texture);
    entry->texture = nullptr;
  }
  // Clearing the flag lets GR_Texture_Exists request a dynamic group again. A page outside the
  // groups has a negative index, which finds no group.
  if (TextureGroupInfo* group = TextureGroupInfo_GetFromIndex(entry->group)) group->loaded = false;
  // A data-file page keeps its slot so it can be loaded again.
  if (entry->fileIndex == -1) entry->inUse = false;
}

// Starting also releases what an earlier run left, so ids begin at 0 again and old handles stop
// resolving. The installed loader stays.
void GR_Texture_Init() { ReleaseAll(); }

void GR_Texture_End() { ReleaseAll(); }

void FINALIZE_Graphics_Texture() { GR_Texture_End(); }

void TextureFlush(bool) {
  // Comes first so that drawing already queued is sent while its textures are still in place.
  Graphics::Flush();
  for (Texture* t = Texture::ms_pFirst; t != nullptr;) {
    // Read before the flush, so the walk does not depend on what that does to the links of `t`.
    Texture* next = t->m_pNext;
    Graphics::FlushTexture(t);
    t = next;
  }
}

int GR_Texture_Count() { return int(g_textureSlots.size()); }
