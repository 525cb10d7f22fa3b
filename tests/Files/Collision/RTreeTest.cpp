#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "Files/Base/MemoryManager.h"
#include "Files/Collision/RTree.h"
#include "fuzz/collision/RTreeDifferential.h"

namespace {

using Tree = rtree_differential::Tree;

class RTreeTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { MemoryManager::Init(); }

  void Add(int id, float x0, float y0, float x1, float y1) {
    const float min[2] = {x0, y0}, max[2] = {x1, y1};
    m_tree.Insert(min, max, &m_ids[id]);
  }
  int Id(const int* data) const { return static_cast<int>(data - m_ids); }

  // Ids in the order a search visits them.
  std::vector<int> Search(float x0, float y0, float x1, float y1) {
    std::vector<int*> found;
    const float min[2] = {x0, y0}, max[2] = {x1, y1};
    m_tree.Search(min, max, rtree_differential::Collect, &found);
    std::vector<int> ids;
    for (int* data : found) ids.push_back(Id(data));
    return ids;
  }
  int CountLine(float x, float y, float vx, float vy) {
    return m_tree.SearchLine(Tree::Line{x, y, vx, vy}, nullptr, nullptr);
  }

  // "[a b [c d]]": leaves list ids, internal nodes nest their children.
  std::string Shape(const Tree::Node* node) const {
    std::string text = "[";
    for (int index = 0; index < node->m_count; ++index) {
      if (index > 0) text += " ";
      text += node->IsLeaf() ? std::to_string(Id(node->m_branch[index].m_data))
                             : Shape(node->m_branch[index].m_child);
    }
    return text + "]";
  }

  // Seven unit squares along x at 0, 10 ... 60: the seventh splits the root.
  void SevenInARow() {
    for (int i = 0; i < 7; ++i) Add(i, i * 10.0f, 0, i * 10.0f + 1, 1);
  }

  int m_ids[256] = {};
  Tree m_tree;
};

TEST_F(RTreeTest, SeventhInsertSplitsTheRootLeafWithTheOldNodeFirst) {
  for (int i = 0; i < 6; ++i) Add(i, i * 10.0f, 0, i * 10.0f + 1, 1);
  const Tree::Node* oldRoot = m_tree.Root();
  EXPECT_EQ(Shape(oldRoot), "[0 1 2 3 4 5]");
  Add(6, 60, 0, 61, 1);
  const Tree::Node* root = m_tree.Root();
  EXPECT_EQ(root->m_level, 1);
  ASSERT_EQ(root->m_count, 2);
  EXPECT_EQ(root->m_branch[0].m_child, oldRoot);
  // Seeds 0 and 6; on equal preference the entry for the smaller group wins,
  // which gives 4 + 3 rather than 5 + 2.
  EXPECT_EQ(Shape(root), "[[0 1 2 3] [4 5 6]]");
  EXPECT_EQ(Search(-100, -100, 100, 100), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
}

TEST_F(RTreeTest, FixedInsertionSequenceGivesTheGoldenShape) {
  uint32_t state = 12345;
  auto next = [&state] {
    state = state * 1103515245u + 12345u;
    return static_cast<float>((state >> 16) % 200);
  };
  for (int i = 0; i < 40; ++i) {
    const float x = next(), y = next();
    // One draw a statement: the order in which a call's arguments are worked
    // out differs between compilers.
    const float height = next() / 10;
    const float width = next() / 10;
    Add(i, x, y, x + width, y + height);
  }
  // Recorded from this tree once its split rules were checked by hand above;
  // any change to the shape changes the order of collision events.
  EXPECT_EQ(Shape(m_tree.Root()),
            "[[[0 22 26] [11 13 17 27 31 36] [2 4] [21 33 35 39] [7 32 34 37 38]] "
            "[[10 16 28] [6 9 15 20 30] [1 12 19] [3 5 8 14 24 29] [18 23 25]]]");
}

TEST_F(RTreeTest, TouchingRectanglesOverlap) {
  Add(0, 10, 10, 20, 20);
  EXPECT_EQ(Search(20, 12, 30, 14).size(), 1u);  // shared edge
  EXPECT_EQ(Search(20, 20, 30, 30).size(), 1u);  // shared corner
  EXPECT_EQ(Search(0, 0, 10, 10).size(), 1u);
  EXPECT_TRUE(Search(20.01f, 12, 30, 14).empty());
}

TEST_F(RTreeTest, SegmentEnds) {
  Add(0, 10, 0, 20, 10);
  EXPECT_EQ(CountLine(0, 5, 10, 0), 1);  // ends exactly at minimum x
  EXPECT_EQ(CountLine(0, 5, 9.9f, 0), 0);
  EXPECT_EQ(CountLine(21, 5, 10, 0), 0);  // starts at maximum x + 1
  EXPECT_EQ(CountLine(20.5f, 5, 10, 0), 1);
  EXPECT_EQ(CountLine(0, 10.5f, 30, 0), 1);  // within one unit below the maximum y
  EXPECT_EQ(CountLine(0, 11, 30, 0), 0);
  EXPECT_EQ(CountLine(0, -20, 30, 60), 1);
  EXPECT_EQ(CountLine(0, 30, 30, -5), 0);
  // A vertical segment in the unit beyond the maximum x crosses the extent;
  // clipping it must not divide by zero.
  EXPECT_EQ(CountLine(20.5f, -5, 0, 20), 1);
  EXPECT_EQ(CountLine(20.5f, 15, 0, 20), 0);
}

TEST_F(RTreeTest, RemovalBelowMinimumFillReinsertsAndCollapsesTheRoot) {
  SevenInARow();
  const float min4[2] = {40, 0}, max4[2] = {41, 1}, min5[2] = {50, 0}, max5[2] = {51, 1};
  EXPECT_TRUE(m_tree.Remove(min4, max4, &m_ids[4], false));
  EXPECT_EQ(Shape(m_tree.Root()), "[[0 1 2 3] [6 5]]");
  EXPECT_TRUE(m_tree.Remove(min5, max5, &m_ids[5], false));
  // The leaf left with one entry went; its entry came back through
  // reinsertion, and the root with one child was replaced by it.
  EXPECT_EQ(m_tree.Root()->m_level, 0);
  EXPECT_EQ(Shape(m_tree.Root()), "[0 1 2 3 6]");
  EXPECT_EQ(Search(-100, -100, 100, 100).size(), 5u);
}

TEST_F(RTreeTest, MovedEntryIsRemovedOnlyWithRetry) {
  SevenInARow();
  const float min[2] = {500, 500}, max[2] = {510, 510};
  EXPECT_FALSE(m_tree.Remove(min, max, &m_ids[2], false));
  EXPECT_EQ(Search(20, 0, 21, 1), (std::vector<int>{2}));
  EXPECT_TRUE(m_tree.Remove(min, max, &m_ids[2], true));
  EXPECT_TRUE(Search(20, 0, 21, 1).empty());
  EXPECT_FALSE(m_tree.Remove(min, max, &m_ids[2], true));
}

TEST_F(RTreeTest, CallbackReturningFalseEndsTheSearchAtOne) {
  SevenInARow();
  int calls = 0;
  const float min[2] = {-100, -100}, max[2] = {100, 100};
  auto stop = [](int*, void* context) {
    ++*static_cast<int*>(context);
    return false;
  };
  EXPECT_EQ(m_tree.Search(min, max, stop, &calls), 1);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(m_tree.SearchLine(Tree::Line{-100, 0.5f, 200, 0}, stop, &calls), 1);
  EXPECT_EQ(m_tree.Search(min, max, nullptr, nullptr), 7);
}

TEST_F(RTreeTest, AgreesWithBruteForce) {
  std::mt19937 random(2024);
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    std::vector<uint8_t> script(4000);
    for (uint8_t& byte : script) byte = static_cast<uint8_t>(random());
    EXPECT_EQ(rtree_differential::Run(script.data(), script.size()), "");
  }
}

}  // namespace
