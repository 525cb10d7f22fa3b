// The integer-keyed chained table: a growing one keeps finding every key,
// and nodes of one key keep their order, whatever the bucket count.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Files/Base/MemoryManager.h"
#include "Files/Object/ObjectHash.h"

namespace {

struct Item {
  int n;
};

TEST(ObjectHash, AGrowingTableFindsAndRemovesEveryKeyAsItsChainsStayShort) {
  MemoryManager::Init();
  constexpr int kKeys = 20000;
  std::vector<Item> items(kKeys);
  Hash<Item> table(16, true);
  for (int i = 0; i < kKeys; ++i) {
    items[static_cast<size_t>(i)].n = i;
    table.Insert(100000 + i, &items[static_cast<size_t>(i)]);
  }
  EXPECT_EQ(table.count(), kKeys);
  EXPECT_GE(table.bucketCount() * 2, kKeys);  // at most two nodes a bucket on average
  for (int i = 0; i < kKeys; ++i) ASSERT_EQ(table.Find(100000 + i), &items[static_cast<size_t>(i)]) << i;
  EXPECT_EQ(table.Find(99999), nullptr);
  int visited = 0;
  table.ForEach([&](int key, Item* item) {
    EXPECT_EQ(key, 100000 + item->n);
    ++visited;
  });
  EXPECT_EQ(visited, kKeys);
  // Newest first: each removal is of a node at the end of its chain.
  for (int i = kKeys - 1; i >= 0; i -= 2)
    ASSERT_TRUE(table.Remove(100000 + i, &items[static_cast<size_t>(i)]));
  EXPECT_EQ(table.count(), kKeys / 2);
  for (int i = 0; i < kKeys; ++i) {
    Item* expected = i % 2 == 0 ? &items[static_cast<size_t>(i)] : nullptr;
    ASSERT_EQ(table.Find(100000 + i), expected) << i;
  }
}

TEST(ObjectHash, NodesOfOneKeyKeepTheirOrderThroughGrowth) {
  MemoryManager::Init();
  Item first{1}, second{2}, third{3};
  std::vector<Item> fillers(64);
  for (const bool grows : {false, true}) {
    SCOPED_TRACE(grows ? "growing" : "fixed");
    Hash<Item> table(4, grows);
    table.Insert(7, &first);
    table.Insert(7, &second);
    // Enough other keys for a growing table to double its buckets four times.
    for (size_t i = 0; i < fillers.size(); ++i) table.Insert(static_cast<int>(100 + i), &fillers[i]);
    table.Insert(7, &third);
    EXPECT_EQ(table.bucketCount(), grows ? 64 : 4);
    std::vector<Item*> sevens;
    table.ForEach([&](int key, Item* item) {
      if (key == 7) sevens.push_back(item);
    });
    EXPECT_EQ(sevens, (std::vector<Item*>{&first, &second, &third}));
    EXPECT_EQ(table.Remove(7), &first);
    EXPECT_EQ(table.Find(7), &second);
    EXPECT_TRUE(table.Remove(7, &third));
    EXPECT_FALSE(table.Remove(7, &third));
    EXPECT_EQ(table.Find(7), &second);
    EXPECT_EQ(table.count(), 1 + static_cast<int>(fillers.size()));
  }
}

}  // namespace
