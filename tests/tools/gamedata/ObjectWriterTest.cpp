#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/tools/gamedata/FileWords.h"
#include "tools/gamedata/ObjectWriter.h"

namespace {

// The object chunk word by word, as the loader reads it (format version 5:
// no physics words).
TEST(ObjectWriter, RecordListsAndActionsLieWhereTheOffsetsPoint) {
  gamedata::GameDataWriter w;
  gamedata::ObjectSpec object;
  object.name = "a";
  object.spriteIndex = 6;
  object.parentIndex = -1;
  object.events = {{0, 0, 3}};
  gamedata::ObjectListSpec list;
  list.objects = {object};
  gamedata::WriteObjects(w, list, 5);
  const std::vector<uint8_t> file = w.Finish();
  ASSERT_EQ(std::memcmp(file.data() + 8, "OBJT", 4), 0);
  ASSERT_EQ(Word(file, 12), 108u);
  const std::vector<uint32_t> expected = {
      1,
      24,  // one object, at file offset 24
      0 /* name, checked below */,
      6,
      1,
      0,
      0,
      0,
      0,
      0xFFFFFFFF,
      0xFFFFFFFF,
      1,
      68,  // one event type, its list at 68
      1,
      76,  // one event record, at 76
      0,
      1,
      88,  // subtype 0, one action at 88
      0,
      0,
      0,
      0,
      0,
      0,
      0,
      0,
      3,  // eight unread words, code entry 3
  };
  for (size_t i = 0; i < expected.size(); ++i) {
    if (i == 2) continue;
    EXPECT_EQ(Word(file, 16 + 4 * i), expected[i]) << "word " << i;
  }
  const uint32_t name = Word(file, 24);
  ASSERT_LT(name + 2, file.size());
  EXPECT_STREQ(reinterpret_cast<const char*>(file.data() + name), "a");

  // Version 9 adds the physics words, the three later ones after the count.
  gamedata::GameDataWriter w9;
  object.events.clear();
  object.points = {{1.5f, 2.5f}};
  list.objects = {object};
  gamedata::WriteObjects(w9, list, 9);
  const std::vector<uint8_t> file9 = w9.Finish();
  EXPECT_EQ(Word(file9, 24 + 4 * 17), 1u);  // point count
  float x;
  std::memcpy(&x, file9.data() + 24 + 4 * 21, 4);
  EXPECT_EQ(x, 1.5f);
  EXPECT_EQ(Word(file9, 24 + 4 * 23), 0u);  // no event types
}

}  // namespace
