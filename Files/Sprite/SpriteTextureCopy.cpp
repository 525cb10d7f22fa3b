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
  i_textures.assign(source->i_textures.size(), -1);
  for (size_t i = 0; i < i_textures.size(); ++i) i_textures[i] = DuplicateTexture(source->i_textures[i]);
  const int count = source->i_numLocalPageEntries > 0 ? source->i_numLocalPageEntries : 0;
  i_pageEntries = new QJTPageEntry*[size_t(count > 0 ? count : 1)];
  for (int i = 0; i < count; ++i) {
    const QJTPageEntry* from = source->i_pageEntries[i];
    if (from == nullptr) {
      i_pageEntries[i] = nullptr;
      continue;
    }
    auto* entry = new QJTPageEntry(*from);
    // The entry follows its texture to the copy made at the same position.
    entry->tp = -1;
    size_t at = 0;
    while (at < source->i_textures.size() && source->i_textures[at] != from->tp) ++at;
    if (at < source->i_textures.size())
      entry->tp = int16_t(i_textures[at]);
    else
      dbg_csol->Output("CSprite::Assign() Error duplicating TPE data for sprite %d\n", source->i_index);
    i_pageEntries[i] = entry;
  }
  i_ownsPageEntries = true;
  i_numLocalPageEntries = count;
  m_entryCount = count;
}
