// The page lookup of drawing, inline for the page every sprite draw asks for.
// Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Files/Graphics/TextureGroups.h"
#include "Files/Graphics/TextureTable.h"

// GR_Texture_DrawablePage's answer without the memo: the slot and group tests.
inline TextureTableEntry* GR_Texture_LookUpDrawablePage(int id) {
  if (static_cast<size_t>(static_cast<unsigned>(id)) >= g_textureSlotView.count) return nullptr;
  TextureTableEntry* entry = g_textureSlotView.items[id].get();
  if (entry == nullptr || !entry->inUse || entry->texture == nullptr || entry->placeholder) return nullptr;
  const int group = entry->group;
  if (group >= 0 && static_cast<size_t>(group) < g_textureGroupView.count) {
    const TextureGroupInfo& info = g_textureGroupView.items[group];
    if (info.loadType == kTextureGroupDynamic && !info.loaded) return nullptr;
  }
  return entry;
}

// What GR_Texture_Get(id, false, false, false, true) answers for a page in
// memory whose group (if any) is not a dynamic one waiting to come whole,
// without the call. Null when the call must answer. The page found is kept
// (g_drawPageMemo), so a run of draws from one page tests it once.
// The id is a page entry's (16 bits), so it never matches a forgotten memo.
inline TextureTableEntry* GR_Texture_DrawablePage(int16_t id) {
  if (__builtin_expect(id == g_drawPageMemo.id, 1)) {
    TextureTableEntry* kept = g_drawPageMemo.page;
    if (kept == nullptr) __builtin_unreachable();  // kept only when found
    return kept;
  }
  TextureTableEntry* entry = GR_Texture_LookUpDrawablePage(id);
  if (entry != nullptr) g_drawPageMemo = DrawPageMemo{id, entry};
  return entry;
}
