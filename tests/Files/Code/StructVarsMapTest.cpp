// Member map: placement, replacement, growth, removal and member order.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

#include "Files/Code/RValue.h"
#include "Files/Code/StructVarsMap.h"

namespace {

RValue* Cell(intptr_t n) { return reinterpret_cast<RValue*>(n * 16); }

std::vector<int> Order(const StructVarsMap& map) {
  std::vector<int> ids;
  for (int i = 0; i < map.capacity(); ++i) {
    if (map.ElementAt(i).hash != 0) ids.push_back(map.ElementAt(i).id);
  }
  return ids;
}

TEST(StructVarsMap, ReplacingAnIdKeepsTheCountAndTakesTheNewCell) {
  StructVarsMap map;
  map.Insert(100000, Cell(1));
  map.Insert(100001, Cell(2));
  map.Insert(100000, Cell(3));
  EXPECT_EQ(map.count(), 2);
  EXPECT_EQ(map.Find(100000), Cell(3));
  EXPECT_EQ(map.Find(100001), Cell(2));
  EXPECT_EQ(map.Find(100002), nullptr);
}

TEST(StructVarsMap, TheSixthInsertionDoublesTheCapacity) {
  StructVarsMap map;
  EXPECT_EQ(map.capacity(), 8);
  EXPECT_EQ(map.growThreshold(), 4);
  for (int id = 0; id < 5; ++id) map.Insert(id, Cell(id + 1));
  EXPECT_EQ(map.capacity(), 8);
  map.Insert(5, Cell(6));
  EXPECT_EQ(map.capacity(), 16);
  EXPECT_EQ(map.growThreshold(), 9);
  for (int id = 0; id < 6; ++id) EXPECT_EQ(map.Find(id), Cell(id + 1));
}

// Hashes are id + 1, so ids 7 and 15 share home 0 and id 0 lives at home 1:
// the order of the element array depends on the insertion order through the
// robin-hood swaps. Member loops and the text and JSON forms show this order.
TEST(StructVarsMap, MemberOrderFollowsRobinHoodPlacement) {
  struct Case {
    std::vector<int> inserted;
    std::vector<int> order;
  } cases[] = {
      {{7, 15, 0}, {7, 15, 0}}, {{0, 7, 15}, {7, 15, 0}},   {{15, 0, 7}, {15, 7, 0}},
      {{3, 2, 1}, {1, 2, 3}},   {{6, 14, 22}, {14, 22, 6}},  // all home at 7: the later ones wrap to 0 and 1
  };
  for (const Case& c : cases) {
    StructVarsMap map;
    for (int id : c.inserted) map.Insert(id, Cell(id + 1));
    EXPECT_EQ(Order(map), c.order);
    for (int id : c.inserted) EXPECT_EQ(map.Find(id), Cell(id + 1));
  }
}

TEST(StructVarsMap, RemovalShiftsFollowersBackAndKeepsThemFindable) {
  StructVarsMap map;
  for (int id : {7, 15, 23, 0}) map.Insert(id, Cell(id + 1));
  EXPECT_TRUE(map.DeleteCheckKey(7));
  EXPECT_FALSE(map.DeleteCheckKey(7));
  EXPECT_EQ(map.count(), 3);
  EXPECT_EQ(Order(map), (std::vector<int>{15, 23, 0}));
  for (int id : {15, 23, 0}) EXPECT_EQ(map.Find(id), Cell(id + 1));
}

// Against a reference map, through growth and removals: catches a lookup
// that stops too early or a removal that loses a follower.
TEST(StructVarsMap, AgreesWithAReferenceMapUnderRandomUse) {
  StructVarsMap map;
  std::map<int, RValue*> reference;
  std::mt19937 random(7);
  for (int step = 0; step < 20000; ++step) {
    const int id = static_cast<int>(random() % 300);
    if (random() % 3 == 0) {
      EXPECT_EQ(map.DeleteCheckKey(id), reference.erase(id) == 1);
    } else {
      map.Insert(id, Cell(step + 1));
      reference[id] = Cell(step + 1);
    }
    if (step % 97 == 0) {
      for (int probe = 0; probe < 300; ++probe) {
        auto found = reference.find(probe);
        ASSERT_EQ(map.Find(probe), found == reference.end() ? nullptr : found->second) << probe;
      }
    }
  }
  EXPECT_EQ(map.count(), static_cast<int>(reference.size()));
}

}  // namespace
