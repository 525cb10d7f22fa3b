// Copies of a sprite whose frames live only in its own textures: with no CPU
// pixels to build from, each texture is read back and re-created, so the
// copy owns textures that outlive the source.
#include "Files/Base/Console.h"
#include "Files/Base/MemoryManager.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Sprite/Sprite.h"

namespace {

// A new texture of the same size and format holding the texture's pixels;
// -1 when it is missing, borrowed or cannot be read back.
int DuplicateTexture(int id) {
  if (id < 0) return -1;
  const TextureTableEntry* entry = GR_Texture_Get(id, false, true, true, false);
  if (entry == nullptr || entry->placeholder || entry->texture == nullptr) return -1;
  const int w = entry->width, h = entry->height;
  if (w <= 0 || h <= 0) return -1;
  const eTextureFormat format = entry->texture->m_Format;
  uint8_t* pixels = Graphics::Texture_GrabRect(entry->texture, 0, 0, w, h);
  if (pixels == nullptr) return -1;
  const uint64_t size = uint64_t(Texture_BytesPerPixel(format)) * uint64_t(w) * uint64_t(h);
  const int copy = GR_Texture_Create_And_Fill(w, h, pixels, unsigned(size), format, 0);
  QJ_MEM_FREE(pixels);
  return copy;
}

}  // namespace

void CSprite::DuplicateLocalPagesOf(const CSprite* source) {
  FreeTexture();
  i_textures.clear();
  FreeOwnedPageEntries();
  AppendLocalPagesOf(source, 1.0f, 1.0f, "CSprite::Assign()");
}

void CSprite::AppendLocalPagesOf(const CSprite* source, float rx, float ry, const char* who) {
  // Each texture of the source is copied once; entries follow their texture
  // to the copy made from it.
  const size_t firstTexture = i_textures.size();
  for (int texture : source->i_textures) i_textures.push_back(DuplicateTexture(texture));
  const int count = source->i_numLocalPageEntries > 0 ? source->i_numLocalPageEntries : 0;
  const int kept = i_ownsPageEntries ? m_entryCount : 0;
  auto** entries = new QJTPageEntry*[size_t(kept + count > 0 ? kept + count : 1)];
  for (int i = 0; i < kept; ++i) entries[i] = i_pageEntries[i];
  for (int i = 0; i < count; ++i) {
    const QJTPageEntry* from = source->i_pageEntries[i];
    if (from == nullptr) {
      entries[kept + i] = nullptr;
      continue;
    }
    auto* entry = new QJTPageEntry(*from);
    entry->XOffset = int16_t(float(entry->XOffset) * rx);
    entry->CropWidth = int16_t(float(entry->CropWidth) * rx);
    entry->YOffset = int16_t(float(entry->YOffset) * ry);
    entry->CropHeight = int16_t(float(entry->CropHeight) * ry);
    entry->tp = -1;
    size_t at = 0;
    while (at < source->i_textures.size() && source->i_textures[at] != from->tp) ++at;
    if (at < source->i_textures.size())
      entry->tp = int16_t(i_textures[firstTexture + at]);
    else
      dbg_csol->Output("%s Error duplicating TPE data for sprite %d\n", who, source->i_index);
    entries[kept + i] = entry;
  }
  if (i_ownsPageEntries || m_ownsEntryArray) delete[] i_pageEntries;
  i_pageEntries = entries;
  m_ownsEntryArray = false;
  i_ownsPageEntries = true;
  i_numLocalPageEntries = kept + count;
  m_entryCount = kept + count;
}
