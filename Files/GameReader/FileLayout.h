// Fixed facts of the game data file's layout that both the loaders and the
// writer tool (tools/gamedata) depend on, kept in one place so the two sides
// cannot drift apart.
#pragma once

#include <cstdint>

#include "Files/Base/ByteOrder.h"

// The 32-bit word of a four-character chunk tag as the file stores it:
// the first character in the low byte ("GEN8" is 0x384E4547).
constexpr uint32_t ChunkTag(const char (&t)[5]) {
  return uint32_t(uint8_t(t[0])) | uint32_t(uint8_t(t[1])) << 8 | uint32_t(uint8_t(t[2])) << 16 |
         uint32_t(uint8_t(t[3])) << 24;
}

// The four characters of a tag word as a text, for messages.
struct TagText {
  char text[5];
  explicit TagText(uint32_t tag) {
    WriteU32LE(reinterpret_cast<uint8_t*>(text), tag);
    text[4] = '\0';
  }
};

// The header word that holds the room-order count for a format version; the
// room indices follow it. Each newer version inserted words before it.
constexpr uint32_t Header_RoomOrderWord(int version) {
  if (version < 8) return 11;
  if (version < 10) return 25;
  if (version == 10) return 26;
  if (version == 11) return 28;
  if (version == 12) return 30;
  if (version == 13) return 31;
  return 32;
}
