/*
 * Builds the header as an array of 32-bit words addressed by index, then copies it into a chunk.
 * The version decides which optional words are filled and where the room order starts; words not
 * filled stay 0. Text offsets are not known at this stage, so the copy loop emits a string fixup
 * in place of those words.
 */
#include "tools/gamedata/HeaderWriter.h"

#include <algorithm>
#include <bit>

#include "Files/Base/ByteOrder.h"

namespace gamedata {

ChunkBuilder& WriteHeader(GameDataWriter& writer, const HeaderSpec& spec, uint32_t tag) {
  const uint32_t countWord = Header_RoomOrderWord(spec.version);
  // Words are laid out first, then the texts' offsets are written over them.
  // Below version 8 the room order (from word 11) may run over later words.
  const size_t words = std::max<size_t>(countWord + 1 + spec.roomOrder.size(), 25);
  // The minimum of 25 covers the fixed words up to 24; higher ones fit only because the room order
  // count lies beyond them.
  std::vector<uint32_t> w(words, 0);
  auto bytesToWords = [&w](size_t first, const uint8_t* bytes) {
    // Reading little-endian here and writing little-endian later leaves the bytes in their
    // original order.
    for (size_t i = 0; i < 4; ++i) w[first + i] = ReadU32LE(bytes + 4 * i);
  };
  // The low byte is the debug flag and the next one the version: 1 and 15 give 0x0F01.
  w[0] = uint32_t(spec.debugBuild) | uint32_t(spec.version) << 8;
  w[3] = spec.maxInstanceId;
  w[4] = spec.maxTileId;
  w[5] = spec.gameId;
  bytesToWords(6, spec.guid);
  if (spec.version >= 8) {
    const uint64_t speed = std::bit_cast<uint64_t>(spec.gameSpeed);
    // Low half first: 60.0 gives 0 here and 0x404E0000 in the next word.
    w[12] = uint32_t(speed);
    w[13] = uint32_t(speed >> 32);
  }
  w[15] = spec.width;
  w[16] = spec.height;
  w[17] = spec.flags;
  w[18] = spec.crc;
  bytesToWords(19, spec.md5);
  w[23] = uint32_t(uint64_t(spec.buildTime));
  w[24] = uint32_t(uint64_t(spec.buildTime) >> 32);
  if (spec.version >= 12) {
    w[28] = uint32_t(spec.classificationMask);
    w[29] = uint32_t(spec.classificationMask >> 32);
  }
  if (spec.version >= 13) w[30] = spec.steamAppId;
  if (spec.version >= 14) w[31] = spec.debuggerPort;
  // Stored last so that the room order wins wherever it overlaps the fixed words.
  w[countWord] = uint32_t(spec.roomOrder.size());
  for (size_t i = 0; i < spec.roomOrder.size(); ++i) w[countWord + 1 + i] = spec.roomOrder[i];

  ChunkBuilder& chunk = writer.AddChunk(tag);
  for (size_t i = 0; i < w.size(); ++i) {
    const std::string* text = nullptr;
    if (i == 2 && !spec.configName.empty()) text = &spec.configName;
    if (i == 10 && !spec.projectName.empty()) text = &spec.projectName;
    if (i == 25 && spec.version >= 10 && !spec.displayName.empty()) text = &spec.displayName;
    if (text != nullptr)
      chunk.OffsetToString(*text);
    else
      chunk.U32(w[i]);
  }
  return chunk;
}

}  // namespace gamedata
