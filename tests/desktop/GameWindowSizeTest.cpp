/*
 * Checks how the window size is found in a game file's bytes before the game is loaded.
 * GameWithHeader builds small files with the data writer, and the tests feed them whole, cut short
 * or with a damaged chunk length. A size is reported only for a header that is complete, new
 * enough to hold one and within limits.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "desktop/GameWindowSize.h"
#include "tools/gamedata/GameDataWriter.h"
#include "tools/gamedata/HeaderWriter.h"

namespace {

std::vector<uint8_t> GameWithHeader(uint8_t version, uint32_t width, uint32_t height,
                                    bool chunkFirst = false) {
  gamedata::GameDataWriter writer;
  // Puts a small chunk with 8 bytes of data in front, so the reader has to step over it by its
  // length to reach the header.
  if (chunkFirst) writer.AddChunk("OPTN").U32(7).U32(8);
  gamedata::HeaderSpec header;
  header.version = version;
  header.width = width;
  header.height = height;
  gamedata::WriteHeader(writer, header);
  writer.PlaceStringTable();
  return writer.Finish();
}

TEST(GameWindowSize, TheHeadersSizeIsReadOnlyFromAWellFormedHeaderThatHasOne) {
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    bool found;
    int width, height;
  } cases[] = {
      {"1280 x 720", GameWithHeader(15, 1280, 720), true, 1280, 720},
      {"after another chunk", GameWithHeader(15, 640, 360, true), true, 640, 360},
      {"version 8, the first with a size", GameWithHeader(8, 320, 240), true, 320, 240},
      {"version 7 has none", GameWithHeader(7, 320, 240), false, 0, 0},
      {"zero wide", GameWithHeader(15, 0, 720), false, 0, 0},
      {"taller than any surface", GameWithHeader(15, 1280, 16385), false, 0, 0},
      {"not a game file", std::vector<uint8_t>{'P', 'K', 3, 4, 0, 0, 0, 0, 0, 0, 0, 0}, false, 0, 0},
      {"empty", {}, false, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int width = 0, height = 0;
    EXPECT_EQ(
        GameWindowSize_FromBytes(c.bytes.empty() ? nullptr : c.bytes.data(), c.bytes.size(), width, height),
        c.found);
    // Both start at 0 and the failing rows expect 0, so a refused size must not leak out through
    // the arguments.
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
  }
}

TEST(GameWindowSize, AHeaderCutShortOrAChunkRunningPastTheEndFindsNothing) {
  const std::vector<uint8_t> whole = GameWithHeader(15, 1280, 720);
  // 8 bytes end before the first chunk, 16 right after its name and length, and 80 after 64 bytes
  // of its data.
  for (size_t cut : {size_t(8), size_t(16), size_t(8 + 8 + 16 * 4)}) {
    SCOPED_TRACE(cut);
    int width = 0, height = 0;
    EXPECT_FALSE(GameWindowSize_FromBytes(whole.data(), cut, width, height));
  }
  std::vector<uint8_t> runaway = GameWithHeader(15, 640, 360, true);
  // Still positive as a signed 32-bit number, but far beyond the file's end, so a reader that
  // steps by it unchecked would leave the buffer.
  const uint32_t huge = 0x7FFFFFF0;
  std::memcpy(runaway.data() + 12, &huge, 4);  // the first chunk's length
  int width = 0, height = 0;
  EXPECT_FALSE(GameWindowSize_FromBytes(runaway.data(), runaway.size(), width, height));
  EXPECT_FALSE(GameWindowSize_FromFile("/nonexistent/game.ios", width, height));
}

}  // namespace
