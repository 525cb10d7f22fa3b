// The instance list: order kept through removals in any order, repeats of an
// instance, and clearing.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Files/Base/MemoryManager.h"
#include "Files/Object/InstanceList.h"

namespace {

// Made-up addresses 0x400 apart, such as 0x10C00 for 3, with no object behind them. They work only
// while the list handles items as plain pointers and never reads through one.
CInstance* Fake(int n) { return reinterpret_cast<CInstance*>(uintptr_t(0x10000) + uintptr_t(n) * 0x400); }

// Reads the list forwards and backwards, so a removal that mends next but not prev, or leaves the
// count wrong, fails at once.
std::vector<CInstance*> Items(const InstanceList& list) {
  std::vector<CInstance*> items;
  for (InstanceListNode* node = list.head(); node != nullptr; node = node->next) items.push_back(node->item);
  std::vector<CInstance*> backwards;
  for (InstanceListNode* node = list.tail(); node != nullptr; node = node->prev)
    backwards.insert(backwards.begin(), node->item);
  EXPECT_EQ(items, backwards) << "both directions agree";
  EXPECT_EQ(static_cast<int>(items.size()), list.count());
  return items;
}

TEST(InstanceList, RemovalInAnyOrderKeepsTheRestInOrder) {
  MemoryManager::Init();
  const struct {
    const char* name;
    std::vector<int> removed;
  } cases[] = {
      {"newest first", {5, 4, 3, 2, 1, 0}},
      {"oldest first", {0, 1, 2, 3, 4, 5}},
      {"middle, then the ends", {2, 3, 0, 5, 1, 4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    InstanceList list;
    std::vector<CInstance*> left;
    for (int n = 0; n < 6; ++n) {
      list.Append(Fake(n));
      left.push_back(Fake(n));
    }
    // The same removals are made on a plain vector, left, and the two are compared after each one,
    // not just at the end.
    for (int n : c.removed) {
      ASSERT_TRUE(list.Remove(Fake(n)));
      EXPECT_FALSE(list.Remove(Fake(n))) << "removed once";
      std::erase(left, Fake(n));
      EXPECT_EQ(Items(list), left);
      EXPECT_FALSE(list.Contains(Fake(n)));
    }
    EXPECT_EQ(list.head(), nullptr);
    EXPECT_EQ(list.tail(), nullptr);
  }
}

TEST(InstanceList, ARepeatedInstanceLeavesOneNodeAtATimeFromTheFront) {
  MemoryManager::Init();
  InstanceList list;
  for (int n : {1, 2, 1, 3, 1}) list.Append(Fake(n));
  ASSERT_TRUE(list.Remove(Fake(1)));
  // Remove takes the first match, so 1 2 1 3 1 becomes 2 1 3 1, and Contains stays true until the
  // third removal.
  EXPECT_EQ(Items(list), (std::vector<CInstance*>{Fake(2), Fake(1), Fake(3), Fake(1)}));
  EXPECT_TRUE(list.Contains(Fake(1)));
  ASSERT_TRUE(list.Remove(Fake(1)));
  EXPECT_EQ(Items(list), (std::vector<CInstance*>{Fake(2), Fake(3), Fake(1)}));
  ASSERT_TRUE(list.Remove(Fake(1)));
  EXPECT_FALSE(list.Contains(Fake(1)));
  EXPECT_FALSE(list.Remove(Fake(1)));
  EXPECT_EQ(Items(list), (std::vector<CInstance*>{Fake(2), Fake(3)}));

  // 2 and 3 are still listed here, so Clear has to forget live entries; a stale one could make the
  // later Remove pick a node that is gone.
  list.Clear();
  EXPECT_FALSE(list.Contains(Fake(2)));
  list.Append(Fake(2));
  EXPECT_TRUE(list.Remove(Fake(2))) << "a cleared list indexes afresh";
  EXPECT_EQ(list.count(), 0);
}

}  // namespace
