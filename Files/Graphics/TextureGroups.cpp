/*
 * Keeps the texture groups in one vector and publishes its address and size in g_textureGroupView
 * for the drawing lookup. Groups arrive holding page indices of the data file;
 * TextureGroupInfo_RemapIndices turns these into texture ids, and only then can
 * TextureGroupInfo_UpdateTextureGroupIDs write group numbers into the right table entries.
 * Pointers handed out by the lookups point into the vector, so they end with the next Set or
 * Reset.
 */
#include "Files/Graphics/TextureGroups.h"

#include <strings.h>

#include <cstring>
#include <utility>

#include "Files/Graphics/TextureTable.h"

namespace {

std::vector<TextureGroupInfo> g_textureGroups;

}  // namespace

TextureGroupView g_textureGroupView;

void TextureGroupInfo_Set(std::vector<TextureGroupInfo> groups) {
  GR_Texture_ForgetDrawPage();
  g_textureGroups = std::move(groups);
  for (TextureGroupInfo& group : g_textureGroups) group.loaded = group.loadType == kTextureGroupDefault;
  g_textureGroupView = TextureGroupView{g_textureGroups.data(), g_textureGroups.size()};
}

int TextureGroupInfo_Count() { return int(g_textureGroups.size()); }

// Each lookup that hands out a group it can change forgets drawing's page.
TextureGroupInfo* TextureGroupInfo_GetFromIndex(int group) {
  GR_Texture_ForgetDrawPage();
  if (group < 0 || size_t(group) >= g_textureGroups.size()) return nullptr;
  return &g_textureGroups[size_t(group)];
}

TextureGroupInfo* TextureGroupInfo_Find(const char* name, int* index) {
  GR_Texture_ForgetDrawPage();
  if (name == nullptr) return nullptr;
  for (size_t i = 0; i < g_textureGroups.size(); ++i) {
    const char* groupName = g_textureGroups[i].name;
    if (groupName == nullptr || strcasecmp(groupName, name) != 0) continue;
    if (index != nullptr) *index = int(i);
    return &g_textureGroups[i];
  }
  return nullptr;
}

TextureGroupInfo* TextureGroupInfo_FindTex(int texture) {
  GR_Texture_ForgetDrawPage();
  for (TextureGroupInfo& group : g_textureGroups) {
    for (int id : group.textures)
      if (id == texture) return &group;
  }
  return nullptr;
}

bool TextureGroupInfo_IsInternal(const TextureGroupInfo& group) {
  return group.name != nullptr && std::strncmp(group.name, "__QJ__", 6) == 0;
}

// Meant to run once per set of groups, since a second pass would take ids for page indices. With
// ids {5, 9} and a count of 2, the list {1, 0, 7} becomes {9, 5, 7}: 7 is out of range and stays.
void TextureGroupInfo_RemapIndices(const int* ids, int count) {
  if (ids == nullptr) return;
  for (TextureGroupInfo& group : g_textureGroups) {
    for (int& page : group.textures)
      if (page >= 0 && page < count) page = ids[page];
  }
}

void TextureGroupInfo_UpdateTextureGroupIDs() {
  GR_Texture_ForgetDrawPage();
  for (size_t i = 0; i < g_textureGroups.size(); ++i) {
    const bool internal = TextureGroupInfo_IsInternal(g_textureGroups[i]);
    for (int id : g_textureGroups[i].textures) {
      TextureTableEntry* entry = GR_Texture_Get_NoLoad(id);
      if (entry == nullptr) continue;
      // A page listed by two groups ends up with the later one, while TextureGroupInfo_FindTex
      // gives the earlier.
      entry->group = int(i);
      entry->internalGroup = internal;
    }
  }
}

void TextureGroupInfo_RefreshTextureState(int index) {
  TextureGroupInfo* group = TextureGroupInfo_GetFromIndex(index);
  if (group == nullptr) return;
  // Both flags start true and pages can only clear them, so a group without pages counts as loaded
  // and fetched.
  group->loaded = group->fetched = true;
  group->failed = false;
  for (int id : group->textures) {
    const TextureTableEntry* entry = GR_Texture_Get_NoLoad(id);
    // Tested before the return below, so a page left without a texture by a failed load still
    // marks its group.
    if (entry != nullptr && entry->loadFailed != 0) group->failed = true;
    if (entry == nullptr || entry->texture == nullptr || entry->placeholder) {
      group->loaded = group->fetched = false;
      return;
    }
    if ((entry->texture->m_Flags & kTexFlag_Ready) == 0) group->fetched = false;
  }
}

void TextureGroupInfo_Reset() {
  GR_Texture_ForgetDrawPage();
  g_textureGroups.clear();
  g_textureGroupView = TextureGroupView{};
}
