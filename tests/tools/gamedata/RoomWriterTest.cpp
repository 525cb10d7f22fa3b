/*
 * Checks the room chunk and the run encoding of tile words. The room tests fill a spec, write it
 * and follow the offsets found in the file from the room list to the record and on to its lists,
 * so a wrong offset shows up as a wrong value at its target. The tile test calls the encoder
 * directly, with no file around it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/tools/gamedata/FileWords.h"
#include "tools/gamedata/RoomWriter.h"

namespace {

// The room record and its lists, word by word where the offsets point.
TEST(RoomWriter, RecordFieldsAndListsLieWhereTheOffsetsPoint) {
  gamedata::RoomSpec room;  // no name: no string table
  room.width = 800;
  room.speed = 60;
  room.flags = 0x40005;
  room.creationCode = 9;
  room.physics = true;
  room.gravityY = 9.5f;
  gamedata::RoomViewSpec view;
  view.visible = true;
  view.object = 4;
  room.views = {view};
  gamedata::RoomInstanceSpec placed;
  placed.id = 100001;
  placed.colour = 0x80FF0000;
  room.instances = {placed};
  room.creationOrder = {100001};
  gamedata::RoomListSpec list;
  list.rooms = {room};
  gamedata::GameDataWriter w;
  gamedata::WriteRooms(w, list);
  const std::vector<uint8_t> file = w.Finish();
  ASSERT_EQ(std::memcmp(file.data() + 8, "ROOM", 4), 0);
  EXPECT_EQ(Word(file, 16), 1u);
  const uint32_t record = Word(file, 20);
  EXPECT_EQ(record, 24u);
  EXPECT_EQ(Word(file, record + 0x00), 0u);
  EXPECT_EQ(Word(file, record + 0x08), 800u);
  // The test sets no height, so 480 is the spec's default.
  EXPECT_EQ(Word(file, record + 0x0C), 480u);
  EXPECT_EQ(Word(file, record + 0x10), 60u);
  EXPECT_EQ(Word(file, record + 0x20), 9u);
  EXPECT_EQ(Word(file, record + 0x24), 0x40005u);
  EXPECT_EQ(Word(file, record + 0x3C), 1u);
  float gravity;
  const uint32_t bits = Word(file, record + 0x54);
  std::memcpy(&gravity, &bits, 4);
  EXPECT_EQ(gravity, 9.5f);
  // The lists follow the 100-byte record in field order.
  EXPECT_EQ(Word(file, record + 0x28), record + 100);
  // An empty list still takes a count word, which is why the views start 4 bytes later, at record
  // + 104.
  EXPECT_EQ(Word(file, record + 100), 0u);
  const uint32_t views = Word(file, record + 0x2C);
  EXPECT_EQ(views, record + 104);
  EXPECT_EQ(Word(file, views), 1u);
  const uint32_t view0 = Word(file, views + 4);
  EXPECT_EQ(view0, views + 8);
  EXPECT_EQ(Word(file, view0), 1u);
  EXPECT_EQ(Word(file, view0 + 0x34), 4u);
  const uint32_t instances = Word(file, record + 0x30);
  // A view record is 56 bytes and its object, at 0x34, is the last word. The next list follows
  // directly.
  EXPECT_EQ(instances, view0 + 56);
  const uint32_t placed0 = Word(file, instances + 4);
  EXPECT_EQ(Word(file, placed0 + 0x0C), 100001u);
  EXPECT_EQ(Word(file, placed0 + 0x10), 0xFFFFFFFFu);
  EXPECT_EQ(Word(file, placed0 + 0x24), 0x80FF0000u);
  const uint32_t order = Word(file, record + 0x38);
  EXPECT_EQ(Word(file, order), 1u);
  EXPECT_EQ(Word(file, order + 4), 100001u);
  // The inner read takes the list's offset from the record, the outer one its count: an empty list
  // has a real offset to a zero, not offset 0.
  EXPECT_EQ(Word(file, Word(file, record + 0x5C)), 0u);
  EXPECT_EQ(Word(file, Word(file, record + 0x60)), 0u);
}

TEST(RoomWriter, TheSequenceListIsACountAndTheIds) {
  gamedata::RoomSpec room;
  // The id 0 is a normal entry: the count ends the list, not a zero.
  room.sequences = {3, 0};
  gamedata::RoomListSpec list;
  list.rooms = {room};
  gamedata::GameDataWriter w;
  gamedata::WriteRooms(w, list);
  const std::vector<uint8_t> file = w.Finish();
  const uint32_t sequences = Word(file, Word(file, 20) + 0x60);
  EXPECT_EQ(Word(file, sequences), 2u);
  EXPECT_EQ(Word(file, sequences + 4), 3u);
  EXPECT_EQ(Word(file, sequences + 8), 0u);
}

// The high bit of the lead byte marks a repeat and the low seven bits hold its length minus one,
// so 0x82 is three copies. Without the bit the byte is the plain count of literal words. Hence 130
// equal words split into 128 (0xFF) and 2 (0x81).
TEST(RoomWriter, TileRunsEncodeRepeatsAndLiterals) {
  struct Case {
    const char* what;
    std::vector<uint32_t> words;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {"empty", {}, {}},
      {"one word", {5}, {0x01, 5, 0, 0, 0}},
      {"a pair repeats", {7, 7}, {0x81, 7, 0, 0, 0}},
      {"literal before a run", {1, 2, 2, 2}, {0x01, 1, 0, 0, 0, 0x82, 2, 0, 0, 0}},
      {"runs stop at 128", std::vector<uint32_t>(130, 3), {0xFF, 3, 0, 0, 0, 0x81, 3, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(gamedata::EncodeTileRuns(c.words), c.bytes);
  }
  // Literal runs hold at most 127 words.
  std::vector<uint32_t> distinct(130);
  for (size_t i = 0; i < distinct.size(); ++i) distinct[i] = uint32_t(i);
  const std::vector<uint8_t> encoded = gamedata::EncodeTileRuns(distinct);
  EXPECT_EQ(encoded[0], 127);
  // The second lead byte comes after one lead byte and 127 words, at 1 + 508 = 509, and covers the
  // remaining 130 - 127 = 3 words.
  EXPECT_EQ(encoded[1 + 127 * 4], 3);
}

}  // namespace
