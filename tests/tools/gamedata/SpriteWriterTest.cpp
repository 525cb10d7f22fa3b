// The SPRT chunk's bytes as the writer lays them out, word by word.
#include <gtest/gtest.h>

#include <vector>

#include "FileWords.h"
#include "tools/gamedata/SpriteWriter.h"

namespace {

constexpr size_t kChunkData = 16;  // container (8) and chunk header (8)

TEST(SpriteWriterTest, PlainAndExtendedRecordsWordByWord) {
  gamedata::GameDataWriter writer;
  gamedata::SpriteSpec plain;
  plain.name = "a";
  plain.width = 7;
  plain.xorigin = 3;
  plain.frames = {-1, -1};
  plain.masks = {{1, 2, 3, 4}};
  gamedata::SpriteSpec hole;
  hole.empty = true;
  gamedata::SpriteSpec extended;
  extended.name = "b";
  extended.version = 3;
  extended.frames = {-1};
  extended.playbackSpeed = 2.0f;
  extended.nineSlice = gamedata::NineSliceSpec{1, 2, 3, 4, true, {0, 1, 2, 3, 4}};
  gamedata::WriteSprites(writer, {plain, hole, extended}, {});
  const std::vector<uint8_t> file = writer.Finish();
  ASSERT_EQ(Word(file, 8), 0x54525053u);  // "SPRT"
  EXPECT_EQ(Word(file, kChunkData), 3u);
  const size_t first = Word(file, kChunkData + 4);
  EXPECT_EQ(Word(file, kChunkData + 8), 0u);  // the empty slot
  const size_t second = Word(file, kChunkData + 12);
  EXPECT_EQ(first, kChunkData + 16);
  EXPECT_EQ(Word(file, first + 4), 7u);
  EXPECT_EQ(Word(file, first + 48), 3u);
  EXPECT_EQ(Word(file, first + 56), 2u);  // frame count of the plain layout
  EXPECT_EQ(Word(file, first + 60), 0u);  // two frames without entries
  EXPECT_EQ(Word(file, first + 64), 0u);
  EXPECT_EQ(Word(file, first + 68), 1u);  // one mask of four bytes
  EXPECT_EQ(Word(file, first + 72), 0x04030201u);
  EXPECT_EQ(second, first + 76);
  EXPECT_EQ(Word(file, second + 56), 0xFFFFFFFFu);
  EXPECT_EQ(Word(file, second + 60), 3u);           // version
  EXPECT_EQ(Word(file, second + 64), 0u);           // kind
  EXPECT_EQ(Word(file, second + 68), 0x40000000u);  // 2.0f
  EXPECT_EQ(Word(file, second + 76), 0u);           // no sequence
  const size_t nineSlice = Word(file, second + 80);
  EXPECT_EQ(Word(file, second + 84), 1u);  // frame count
  EXPECT_EQ(nineSlice, second + 96);       // after the frame and the mask count
  const uint32_t expected[10] = {1, 2, 3, 4, 1, 0, 1, 2, 3, 4};
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Word(file, nineSlice + 4 * size_t(i)), expected[i]);
  }
}

TEST(SpriteWriterTest, ZeroCountWordPutsTheCountInTheNextWord) {
  gamedata::GameDataWriter writer;
  gamedata::SpriteSpec spec;
  spec.name = "c";
  spec.countInNextWord = true;
  spec.frames = {-1, -1, -1};
  gamedata::WriteSprites(writer, {spec}, {});
  const std::vector<uint8_t> file = writer.Finish();
  const size_t record = Word(file, kChunkData + 4);
  EXPECT_EQ(Word(file, record + 56), 0u);
  EXPECT_EQ(Word(file, record + 60), 3u);
  EXPECT_EQ(Word(file, record + 76), 0u);  // mask count after three entries
}

}  // namespace
