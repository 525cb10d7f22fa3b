/*
 * Reads several small chunks of the loaded game file into globals: game-end scripts, feature
 * flags, texture pages and textures. Much of what is kept points straight into the file image, so
 * SmallChunks_Reset has to run when that image goes away. Texture loading is the one with an
 * order: TexturePages_Load only remembers its chunk, and Texture_Load later creates the textures
 * and replaces the positions in the page entries with runtime ids.
 */
#include "Files/Runner/SmallChunks.h"

#include <cstring>

#include "Files/Base/Console.h"
#include "Files/GameReader/GameImage.h"
#include "Files/Graphics/EmbeddedImages.h"
#include "Files/Graphics/TextureGroups.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Runner/GameData.h"
#include "Files/Runner/StartupModules.h"
#include "Files/Script/Script.h"

std::vector<const char*> g_ppFeatureFlags;
std::vector<int> g_QJTextures;
int32_t g_NumQJTextures = 0;
uint8_t* g_pTexturePageChunk = nullptr;
uint32_t g_TexturePageChunkLength = 0;
int (*g_pTextureCreate)(const uint8_t*, uint32_t, bool, bool) = GR_Texture_Create;

namespace {

// Seven words are 28 bytes, which just covers the last field Texture_Load reads, the word at
// offset 24.
constexpr uint32_t kTextureRecordWords = 7;
constexpr uint32_t kTexturePageFieldOffset = 20;  // the eleventh 16-bit field

// Pages keep pointers into the loaded file; freeing one must not free them.
// Empty image data may sit at the very end of the file: that pointer, one
// past the last byte, is the file's too.
bool InsideGameData(const void* data) { return Wad_InImage(data, 0); }

}  // namespace

// The list itself is not copied: g_pGameEndScripts points into the chunk, just past the count
// word.
bool GameEndScripts_Load(uint8_t* chunk, uint32_t length, uint8_t*) {
  uint32_t count;
  if (!Chunk_CountedList(chunk, length, "Game-end script", count)) return false;
  g_numGameEndScripts = int32_t(count);
  g_pGameEndScripts = chunk + 4;
  return true;
}

bool FeatureFlags_Load(uint8_t* chunk, uint32_t length, uint8_t*) {
  uint32_t count;
  if (!Chunk_CountedList(chunk, length, "Feature flag", count)) return false;
  g_ppFeatureFlags.assign(count, nullptr);
  for (uint32_t i = 0; i < count; ++i) {
    // One bad offset refuses the whole list, so no half-filled set of flags stays behind.
    if (!Wad_Text(ReadU32LE(chunk + 4 + 4 * size_t(i)), g_ppFeatureFlags[i])) {
      dbg_csol->Output("Feature flag %u lies outside the game file\n", i);
      g_ppFeatureFlags.clear();
      return false;
    }
  }
  return true;
}

bool IsFeatureEnabled(const char* name) {
  if (name == nullptr) return false;
  for (const char* flag : g_ppFeatureFlags)
    if (flag != nullptr && std::strcmp(flag, name) == 0) return true;
  return false;
}

// Parsing waits for Texture_Load, because the entries can only be rewritten once the textures have
// ids. If this chunk has not been seen by then, the rewriting is skipped.
bool TexturePages_Load(uint8_t* chunk, uint32_t length, uint8_t*) {
  g_pTexturePageChunk = chunk;
  g_TexturePageChunkLength = length;
  return true;
}

bool Texture_Load(uint8_t* chunk, uint32_t length, uint8_t*) {
  uint32_t count;
  if (!Chunk_Word(chunk, length, 0, count)) return false;
  g_QJTextures.clear();
  g_NumQJTextures = int32_t(count);
  Texture_SetForeignMemoryTest(InsideGameData);
  if (g_NumQJTextures > 0) {
    // The count word and one offset per texture must fit. A 12-byte chunk holds 3 words, so a
    // count of 2 passes and 3 is refused.
    if (uint64_t(count) + 1 > length / 4) {
      dbg_csol->Output("Texture list runs past its chunk\n");
      g_NumQJTextures = 0;
      return false;
    }
    g_QJTextures.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
      uint8_t* record;
      if (!Wad_Pointer(ReadU32LE(chunk + 4 + 4 * size_t(i)), kTextureRecordWords * 4, record) ||
          record == nullptr) {
        dbg_csol->Output("Texture record %u lies outside the game file\n", i);
        g_NumQJTextures = 0;
        g_QJTextures.clear();
        return false;
      }
      uint8_t* image;
      const uint32_t imageLength = ReadU32LE(record + 8);
      if (!Wad_Pointer(ReadU32LE(record + 24), imageLength, image)) {
        dbg_csol->Output("Texture %u image data lies outside the game file\n", i);
        g_NumQJTextures = 0;
        g_QJTextures.clear();
        return false;
      }
      // Only bit 0 of the first word matters here: a value of 5 allows scaling, 4 does not.
      const bool allowScale = (ReadU32LE(record) & 1) != 0;
      const int id = g_pTextureCreate(image, imageLength, false, allowScale);
      // One id is pushed per record, so an id's index equals the record's position in the chunk.
      // The page rewriting and the group remapping below both depend on that.
      g_QJTextures.push_back(id);
      // Sizes are 16-bit on the page record's side too.
      GR_Texture_SetPageRecord(id, int(i), int(ReadU32LE(record + 20)), int(ReadU32LE(record + 4)),
                               int16_t(ReadU32LE(record + 12)), int16_t(ReadU32LE(record + 16)));
    }
  }

  // Texture-page entries name a texture by its position in this chunk; they
  // are rewritten to the runtime id.
  uint32_t pages;
  if (g_pTexturePageChunk != nullptr && Chunk_Word(g_pTexturePageChunk, g_TexturePageChunkLength, 0, pages)) {
    // The sum is made in 64 bits because a count of 0xFFFFFFFF plus 1 would wrap to 0 in 32 bits
    // and pass the test.
    if (uint64_t(pages) + 1 > g_TexturePageChunkLength / 4) {
      dbg_csol->Output("Texture page list runs past its chunk\n");
      return false;
    }
    for (uint32_t i = 0; i < pages; ++i) {
      uint8_t* entry;
      if (!Wad_Pointer(ReadU32LE(g_pTexturePageChunk + 4 + 4 * size_t(i)), kTexturePageFieldOffset + 2,
                       entry) ||
          entry == nullptr) {
        dbg_csol->Output("Texture page %u lies outside the game file\n", i);
        return false;
      }
      // The field is little-endian: bytes 0x05 and 0x01 give 0x0105, texture position 261.
      const int16_t page =
          int16_t(uint16_t(entry[kTexturePageFieldOffset] | entry[kTexturePageFieldOffset + 1] << 8));
      // An entry with an unusable position is left as it is and loading goes on, while an entry
      // outside the file ends it.
      if (page < 0 || page >= g_NumQJTextures) {
        dbg_csol->Output("what!!!!\n");
        continue;
      }
      // This changes the loaded file image in place. A second pass over the same bytes would take
      // runtime ids for chunk positions.
      WriteU16LE(entry + kTexturePageFieldOffset, uint16_t(g_QJTextures[size_t(page)]));
    }
  }
  // Texture groups list pages by index too.
  TextureGroupInfo_RemapIndices(g_QJTextures.data(), int(g_QJTextures.size()));
  TextureGroupInfo_UpdateTextureGroupIDs();
  return true;
}

// The vectors hold pointers and ids, not the data behind them, so clearing them frees no file
// memory.
void SmallChunks_Reset() {
  GlobalScripts_Reset();
  g_numGameEndScripts = 0;
  g_pGameEndScripts = nullptr;
  g_ppFeatureFlags.clear();
  g_QJTextures.clear();
  g_NumQJTextures = 0;
  g_pTexturePageChunk = nullptr;
  g_TexturePageChunkLength = 0;
  // Groups and embedded images point into the file that is going away.
  TextureGroupInfo_Reset();
  EmbeddedImages_Reset();
  g_pFallbackTexture = nullptr;
}
