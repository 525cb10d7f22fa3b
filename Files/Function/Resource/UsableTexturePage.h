// A texture page the prefetch and flush built-ins may touch: present, not
// borrowing another page's texture, holding a texture object.
#pragma once

#include "Files/Graphics/TextureTable.h"

inline const TextureTableEntry* UsableTexturePage(const TextureTableEntry* entry) {
  return entry != nullptr && !entry->placeholder && entry->texture != nullptr ? entry : nullptr;
}
