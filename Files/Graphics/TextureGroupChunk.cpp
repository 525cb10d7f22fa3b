// The texture-group chunk: a version word, a count and an offset per group
// record; each record names its texts and four counted lists elsewhere in
// the file. Every offset is checked before it is followed, and nothing is
// kept unless the whole chunk reads.
#include <utility>
#include <vector>

#include "Files/GameReader/GameImage.h"
#include "Files/Graphics/TextureGroups.h"

namespace {

constexpr uint32_t kGroupRecordBytes = 32;

// A list of int32 values: its count word at `offset`, the values after it.
// An offset of 0 is not a list.
bool ReadList(uint32_t offset, const int32_t*& values, int& count) {
  uint8_t* at;
  if (offset == 0) {
    Wad_NoteProblem(offset, "a texture-group list offset is 0");
    return false;
  }
  if (!Wad_Pointer(offset, 4, at)) return false;
  const int32_t n = int32_t(ReadU32LE(at));
  if (n < 0) {
    Wad_NoteProblem(offset, "a texture-group list has the count %d", n);
    return false;
  }
  if (!Wad_Pointer(offset, 4 + size_t(n) * 4, at)) return false;
  values = reinterpret_cast<const int32_t*>(at + 4);
  count = n;
  return true;
}

bool ReadGroup(uint32_t offset, TextureGroupInfo& group) {
  uint8_t* record;
  if (!Wad_Pointer(offset, kGroupRecordBytes, record)) return false;
  if (record == nullptr) {
    Wad_NoteProblem(offset, "a texture-group record offset is 0");
    return false;
  }
  if (!Wad_Text(ReadU32LE(record), group.name) || !Wad_Text(ReadU32LE(record + 4), group.directory) ||
      !Wad_Text(ReadU32LE(record + 8), group.extension))
    return false;
  group.loadType = int32_t(ReadU32LE(record + 12));
  const int32_t* textures;
  int textureCount;
  if (!ReadList(ReadU32LE(record + 16), textures, textureCount) ||
      !ReadList(ReadU32LE(record + 20), group.sprites, group.spriteCount) ||
      !ReadList(ReadU32LE(record + 24), group.fonts, group.fontCount) ||
      !ReadList(ReadU32LE(record + 28), group.tilesets, group.tilesetCount))
    return false;
  // The page list is rewritten to texture ids later, so the group owns a copy;
  // the file's words may sit unaligned.
  group.textures.resize(size_t(textureCount));
  for (int i = 0; i < textureCount; ++i)
    group.textures[size_t(i)] = int32_t(ReadU32LE(reinterpret_cast<const uint8_t*>(textures + i)));
  return true;
}

}  // namespace

ChunkResult TextureGroupInfo_Load(uint8_t* chunk, uint32_t length, uint8_t*) {
  TextureGroupInfo_Reset();
  uint32_t version, count;
  if (!Chunk_Word(chunk, length, 0, version) || !Chunk_Word(chunk, length, 1, count)) {
    Wad_NoteProblem(0, "the texture-group chunk is shorter than its version and count");
    return ChunkResult::Malformed;
  }
  if (int32_t(version) > 1) return ChunkResult::Refused;
  if (int32_t(count) <= 0) return ChunkResult::Loaded;
  if (uint64_t(count) + 2 > length / 4) {
    Wad_NoteProblem(0, "%u texture-group records run past the chunk", count);
    return ChunkResult::Malformed;
  }
  std::vector<TextureGroupInfo> groups(count);
  for (uint32_t i = 0; i < count; ++i)
    if (!ReadGroup(ReadU32LE(chunk + 8 + size_t(i) * 4), groups[i])) return ChunkResult::Malformed;
  TextureGroupInfo_Set(std::move(groups));
  return ChunkResult::Loaded;
}
