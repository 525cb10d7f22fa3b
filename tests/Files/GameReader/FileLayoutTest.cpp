/*
 * Checks the byte-level helpers for game data: chunk tags held as 32-bit words, the header word
 * that depends on the format version, and little-endian reads and writes. Each test compares
 * results with fixed, known values.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Files/Base/ByteOrder.h"
#include "Files/GameReader/FileLayout.h"

namespace {

// The first character lands in the lowest byte, so the file bytes 47 45 4E 38 of "GEN8" read as
// 0x384E4547.
TEST(FileLayout, ChunkTagsAreTheFileBytesReadLittleEndian) {
  const struct {
    uint32_t tag;
    const char* bytes;
    uint32_t word;
  } cases[] = {
      {ChunkTag("GEN8"), "GEN8", 0x384E4547u},
      {ChunkTag("FORM"), "FORM", 0x4D524F46u},
      {ChunkTag("OBJT"), "OBJT", 0x544A424Fu},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(c.tag, c.word);
    EXPECT_EQ(ReadU32LE(reinterpret_cast<const uint8_t*>(c.bytes)), c.tag);
    EXPECT_STREQ(TagText(c.tag).text, c.bytes);
  }
  // A character above 0x7F must not sign-extend into the higher bytes.
  EXPECT_EQ(ChunkTag("\xFF"
                     "AB\x80"),
            0x804241FFu);
}

TEST(FileLayout, RoomOrderCountMovesWithTheFormatVersion) {
  const struct {
    int version;
    uint32_t word;
  } cases[] = {{0, 11},  {6, 11},  {7, 11},  {8, 25},  {9, 25},  {10, 26},
               {11, 28}, {12, 30}, {13, 31}, {14, 32}, {17, 32}, {255, 32}};
  // The cases sit on both sides of each step: word 11 holds up to version 7, 25 starts at 8, and
  // 32 is reached at 14 and kept for 255.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    EXPECT_EQ(Header_RoomOrderWord(c.version), c.word);
  }
}

TEST(ByteOrder, WordsRoundTripWhateverTheHostOrder) {
  const struct {
    uint32_t value;
    uint8_t bytes[4];
  } cases[] = {
      {0u, {0, 0, 0, 0}},
      {0x12345678u, {0x78, 0x56, 0x34, 0x12}},
      {0xFFFFFFFFu, {0xFF, 0xFF, 0xFF, 0xFF}},
      {0x80000001u, {0x01, 0x00, 0x00, 0x80}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    // Writing at out + 1 leaves one guard byte on each side of the word.
    uint8_t out[6] = {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
    WriteU32LE(out + 1, c.value);
    EXPECT_EQ(std::memcmp(out + 1, c.bytes, 4), 0);
    EXPECT_EQ(out[0], 0xAA);  // nothing written outside the word
    EXPECT_EQ(out[5], 0xAA);
    EXPECT_EQ(ReadU32LE(out + 1), c.value);
  }
  uint8_t half[3] = {0xAA, 0xAA, 0xAA};
  WriteU16LE(half, 0xBEEF);
  EXPECT_EQ(half[0], 0xEF);
  EXPECT_EQ(half[1], 0xBE);
  EXPECT_EQ(half[2], 0xAA);
}

}  // namespace
