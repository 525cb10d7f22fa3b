/*
 * Checks the chunk container: offsets, the string table, padding and the header chunk. Two tests
 * compare whole files with hex fixtures, so one misplaced byte fails them; the last reads single
 * words to check shared strings and deliberately broken chunk seams. Each test fills its chunks
 * first and calls Finish last.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/gamedata/GameDataWriter.h"
#include "tools/gamedata/HeaderWriter.h"

namespace {

// Reads a hand-written fixture: hex byte pairs, '#' comments to the line end.
std::vector<uint8_t> ReadHexFixture(const char* name) {
  std::ifstream in(std::string(RUNNER_TEST_DATA_DIR) + "/gamedata/" + name);
  // A helper that returns a value cannot use ASSERT, so a missing fixture records a failure here
  // and yields an empty vector, which then fails the comparison too.
  EXPECT_TRUE(in.good()) << name;
  std::vector<uint8_t> bytes;
  std::string line;
  while (std::getline(in, line)) {
    line = line.substr(0, line.find('#'));
    std::istringstream words(line);
    std::string pair;
    while (words >> pair) bytes.push_back(uint8_t(std::stoul(pair, nullptr, 16)));
  }
  return bytes;
}

TEST(GameDataWriter, OffsetsStringsAndPaddingMatchTheHandWrittenFile) {
  gamedata::GameDataWriter w;
  gamedata::ChunkBuilder& first = w.AddChunk("ABCD");
  gamedata::ChunkBuilder& second = w.AddChunk("WXYZ");
  second.U32(0xAABBCCDD);
  // The label marks the byte after the first word of the second chunk. The first chunk refers to
  // it although it lies earlier in the file, so this covers a forward offset.
  gamedata::Label inside = second.Here();
  second.U8(1).U8(2).U8(3);
  first.U32(7).OffsetTo(inside).OffsetToString("hi");
  EXPECT_EQ(w.Finish(), ReadHexFixture("offsets_and_strings.hex"));
}

TEST(GameDataWriter, HeaderBelowVersion8MatchesTheHandWrittenFile) {
  gamedata::GameDataWriter w;
  gamedata::HeaderSpec h;
  h.debugBuild = 1;
  h.version = 7;
  h.projectName.clear();
  h.maxInstanceId = 100000;
  h.maxTileId = 0;
  h.gameId = 0x11223344;
  h.width = 640;
  h.height = 480;
  h.flags = 0x1001;
  h.crc = 0xDEADBEEF;
  for (int i = 0; i < 16; ++i) h.md5[i] = uint8_t(i);
  h.buildTime = 0x12345678;
  h.roomOrder = {3, 5};
  gamedata::WriteHeader(w, h);
  EXPECT_EQ(w.Finish(), ReadHexFixture("header_v7.hex"));
}

TEST(GameDataWriter, SameTextIsStoredOnceAndBrokenFileSeamsWork) {
  gamedata::GameDataWriter w;
  gamedata::ChunkBuilder& c = w.AddChunk("TEST");
  // Data starts at 16: two 4-byte offsets fill 16 to 23 and the byte 9 sits at 24, so without
  // padding the next tag starts at the odd offset 25.
  c.OffsetToString("same").OffsetToString("same").U8(9);
  c.LeaveUnpadded();
  c.OverrideLength(0x1000);
  std::vector<uint8_t> bytes = w.Finish();
  auto word = [&bytes](size_t at) {
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
           uint32_t(bytes[at + 3]) << 24;
  };
  EXPECT_EQ(word(12), 0x1000u);           // the overridden length word
  EXPECT_EQ(word(16), word(20));          // one text, one offset
  EXPECT_EQ(bytes[24], 9);                // data left unpadded:
  EXPECT_EQ(word(25), ChunkTag("STRG"));  // the next chunk starts at 25
  EXPECT_EQ(word(33), 1u);                // one text in the table
}

}  // namespace
