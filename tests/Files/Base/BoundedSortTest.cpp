/*
 * Runs BoundedSort with a consistent, a random and a throwing comparison, to pin down stable
 * order, no lost or repeated elements, and untouched input after an exception.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <stdexcept>
#include <vector>

#include "Files/Base/BoundedSort.h"

namespace {

TEST(BoundedSort, ConsistentComparisonsSortStably) {
  struct Item {
    int key;
    int arrival;
  };
  std::mt19937 random(3);
  for (size_t count : {0u, 1u, 2u, 3u, 17u, 100u}) {
    SCOPED_TRACE(count);
    std::vector<Item> items;
    // Only five key values exist, so the counts 17 and 100 are certain to hold equal keys, whose
    // arrival numbers then reveal a lost order.
    for (size_t i = 0; i < count; ++i) items.push_back({static_cast<int>(random() % 5), static_cast<int>(i)});
    BoundedSort(items.data(), items.size(), [](const Item& a, const Item& b) { return a.key - b.key; });
    for (size_t i = 1; i < items.size(); ++i) {
      ASSERT_LE(items[i - 1].key, items[i].key);
      if (items[i - 1].key == items[i].key) ASSERT_LT(items[i - 1].arrival, items[i].arrival);
    }
  }
}

TEST(BoundedSort, AnyAnswerGivesAPermutation) {
  std::mt19937 random(11);
  std::vector<int> items(500);
  for (int i = 0; i < 500; ++i) items[i] = i;
  // Answers are -1, 0 or 1 regardless of the arguments, which std::sort would not permit.
  BoundedSort(items.data(), items.size(), [&](int, int) { return static_cast<int>(random() % 3) - 1; });
  // Sorting back to 0..499 shows each value is still there exactly once.
  std::sort(items.begin(), items.end());
  for (int i = 0; i < 500; ++i) ASSERT_EQ(items[i], i);
}

TEST(BoundedSort, AThrowingComparisonLeavesTheElementsAsTheyWere) {
  std::vector<int> items = {5, 4, 3, 2, 1};
  int calls = 0;
  EXPECT_THROW(BoundedSort(items.data(), items.size(),
                           [&](int a, int b) {
                             // Ordering five elements takes at least four comparisons, so the
                             // throw is reached.
                             if (++calls == 4) throw std::runtime_error("script error");
                             return a - b;
                           }),
               std::runtime_error);
  EXPECT_EQ(items, (std::vector<int>{5, 4, 3, 2, 1}));
}

}  // namespace
