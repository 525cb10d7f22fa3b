// Texture groups: the data-file pages that load and unload together. Each
// group knows its pages (texture ids once the pages are registered) and
// whether all of them are in memory (loaded) and also on the device
// (fetched); the texture table keeps every page's group, tells the group when
// a page is freed, and asks the load manager for a whole dynamic group when
// a drawing lookup needs one of its pages. The texture-group chunk's reader
// fills the records. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Files/GameReader/ChunkLoaders.h"

enum : int {
  kTextureGroupDefault = 0,  // pages inside the data file, loaded at start
  kTextureGroupDynamic = 1,  // pages in files of their own, loaded on demand
};

struct TextureGroupInfo {
  const char* name = nullptr;  // into the data file
  const char* directory = nullptr;
  const char* extension = nullptr;
  int loadType = kTextureGroupDefault;
  bool loaded = false;        // every page has a texture
  bool fetched = false;       // every page's texture also has its device object
  bool failed = false;        // a page's last load failed
  std::vector<int> textures;  // page indices of the data file, then texture ids
  // Sprite, font and tileset indices, into the data file.
  const int32_t* sprites = nullptr;
  int spriteCount = 0;
  const int32_t* fonts = nullptr;
  int fontCount = 0;
  const int32_t* tilesets = nullptr;
  int tilesetCount = 0;
};

// Reads the texture-group chunk ("TGIN") in place from the game data file.
// Refused (no groups) for a version above 1; malformed, leaving no groups,
// when a record, text or list leaves the file.
ChunkResult TextureGroupInfo_Load(uint8_t* chunk, uint32_t length, uint8_t* base);

// The groups as the drawing lookup (DrawPageLookup.h) reads them; Set and
// Reset keep it current.
struct TextureGroupView {
  const TextureGroupInfo* items = nullptr;
  size_t count = 0;
};
extern TextureGroupView g_textureGroupView;

// Replaces the groups (the chunk reader); a default group starts loaded.
void TextureGroupInfo_Set(std::vector<TextureGroupInfo> groups);
int TextureGroupInfo_Count();
TextureGroupInfo* TextureGroupInfo_GetFromIndex(int group);
// The first group of that name ignoring case; its index through `index`.
TextureGroupInfo* TextureGroupInfo_Find(const char* name, int* index);
// The first group listing the texture id.
TextureGroupInfo* TextureGroupInfo_FindTex(int texture);
// Whether a group's name marks it as the runner's own: its pages always load
// on demand.
bool TextureGroupInfo_IsInternal(const TextureGroupInfo& group);

// Once the data file's pages are registered: the lists' page indices below
// `count` become the ids `ids` gives them, then every listed page's table
// entry learns its group.
void TextureGroupInfo_RemapIndices(const int* ids, int count);
void TextureGroupInfo_UpdateTextureGroupIDs();
// Recomputes loaded, fetched and failed from the group's pages.
void TextureGroupInfo_RefreshTextureState(int group);

// No groups (tests, a new game).
void TextureGroupInfo_Reset();
