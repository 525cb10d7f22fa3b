#include <algorithm>
#include <random>
#include <set>
#include <vector>

#include "Files/DataStructures/DsGCProxy.h"
#include "tests/Files/DataStructures/DsTestSupport.h"

namespace {

using ListTest = DsTest;

std::vector<std::string> Contents(const CDS_List& list) {
  std::vector<std::string> shown;
  for (int i = 0; i < list.Size(); ++i) shown.push_back(Shown(*list.GetValue(i)));
  return shown;
}

TEST_F(ListTest, SetPastTheEndFillsWithZeros) {
  CDS_List list;
  const QJRValue x("x");
  list.Set(5, &x);
  EXPECT_EQ(Contents(list), (std::vector<std::string>{"0", "0", "0", "0", "0", "x"}));
  EXPECT_EQ(list.GetValue(0)->Kind(), VALUE_REAL);
}

TEST_F(ListTest, SetReturnsTheOldValueAndRefusesNegativeIndices) {
  CDS_List list;
  const QJRValue three(3.0);
  const QJRValue seven(7.0);
  list.Add(&three);
  QJRValue old;
  list.Set(0, &seven, &old);
  EXPECT_EQ(old.val, 3.0);
  list.Set(4, &seven, &old);
  EXPECT_EQ(old.val, 0.0);  // past the old end
  EXPECT_EQ(ErrorOf([&] { list.Set(-1, &seven); }), "DS_LIST index is negative (-1)\n");
  // Indices whose count would overflow, or outgrow what an array may hold,
  // are refused before anything grows.
  for (int index : {2147483647, 2147483647 - 16, 1000000000}) {
    EXPECT_EQ(ErrorOf([&] { list.Set(index, &seven); }),
              "DS_LIST index is too large (" + std::to_string(index) + ")\n");
  }
  EXPECT_EQ(list.Size(), 5);
}

TEST_F(ListTest, InsertAppendsAtCountAndIgnoresOtherOutOfRangeIndices) {
  CDS_List list;
  for (double n : {1.0, 2.0}) {
    const QJRValue v(n);
    list.Add(&v);
  }
  const QJRValue nine(9.0);
  list.Insert(3, &nine);   // count + 1
  list.Insert(-1, &nine);  // negative
  EXPECT_EQ(Contents(list), (std::vector<std::string>{"1", "2"}));
  list.Insert(2, &nine);
  list.Insert(0, &nine);
  EXPECT_EQ(Contents(list), (std::vector<std::string>{"9", "1", "2", "9"}));
}

TEST_F(ListTest, StorageGrowsBySixteenThenByAnEighth) {
  struct Case {
    int filled;
    int grownTo;
  };
  for (const Case c : {Case{16, 32}, Case{135, 151}, Case{136, 153}}) {
    SCOPED_TRACE(c.filled);
    CDS_List list;
    const QJRValue v(1.0);
    // Reach exactly `filled` slots: Set grows to its count + 16, then fill up.
    if (c.filled > 16) {
      list.Set(c.filled - 17, &v);
    } else {
      list.Add(&v);
    }
    while (list.Size() < list.Capacity()) list.Add(&v);
    ASSERT_EQ(list.Capacity(), c.filled);
    list.Add(&v);
    EXPECT_EQ(list.Capacity(), c.grownTo);
  }
}

TEST_F(ListTest, DeleteAndReplaceBounds) {
  CDS_List list;
  for (const char* t : {"a", "b", "c"}) {
    const QJRValue v(t);
    list.Add(&v);
  }
  list.Delete(3);
  list.Delete(-1);
  list.Delete(0);
  EXPECT_EQ(Contents(list), (std::vector<std::string>{"b", "c"}));
  EXPECT_EQ(list.GetValue(2), nullptr);
  const QJRValue z("z");
  EXPECT_EQ(ErrorOf([&] { list.Replace(2, &z); }),
            "ds_list_replace :: Trying to access an out-of-bounds index [| 2]");
  list.Replace(1, &z);
  EXPECT_EQ(Contents(list), (std::vector<std::string>{"b", "z"}));
}

TEST_F(ListTest, FindComparesAcrossKinds) {
  CDS_List list;
  const QJRValue one("1");
  const QJRValue two(2.0);
  list.Add(&two);
  list.Add(&one);
  const QJRValue number1(1.0);
  const QJRValue undefined;
  EXPECT_EQ(list.Find(&number1), 1);  // the string "1" equals the number 1
  EXPECT_EQ(list.Find(&undefined), -1);
}

TEST_F(ListTest, SortFollowsTheMixedComparison) {
  CDS_List list;
  for (const QJRValue& v : {QJRValue(10.0), QJRValue("9.5"), QJRValue(2.0), QJRValue("-1"), QJRValue(0.5)}) {
    list.Add(&v);
  }
  list.Sort(true);
  // Texts compare with numbers by their value ("9.5" < 10, not as text).
  EXPECT_EQ(Contents(list), (std::vector<std::string>{"-1", "0.50", "2", "9.5", "10"}));
  list.Sort(false);
  EXPECT_EQ(Contents(list), (std::vector<std::string>{"10", "9.5", "2", "0.50", "-1"}));
}

TEST_F(ListTest, SortWithoutAnOrderKeepsEveryElement) {
  // undefined against a number answers "less" both ways, and a text that is
  // no number "greater" both ways: no order exists, but every element must
  // survive and nothing may be read outside the list.
  std::mt19937 random(7);
  for (int round = 0; round < 20; ++round) {
    CDS_List list;
    std::multiset<std::string> before;
    for (int i = 0; i < 200; ++i) {
      const uint32_t pick = random() % 4;
      const QJRValue v = pick == 0   ? QJRValue()
                         : pick == 1 ? QJRValue("abc")
                                     : QJRValue(static_cast<double>(random() % 50));
      list.Add(&v);
      before.insert(Shown(v));
    }
    list.Sort(round % 2 == 0);
    const std::vector<std::string> after = Contents(list);
    EXPECT_EQ(std::multiset<std::string>(after.begin(), after.end()), before);
  }
}

TEST_F(ListTest, ShuffleKeepsTheElements) {
  CDS_List list;
  for (int i = 0; i < 10; ++i) {
    const QJRValue v(static_cast<double>(i));
    list.Add(&v);
  }
  list.Shuffle();
  std::vector<std::string> after = Contents(list);
  std::sort(after.begin(), after.end());
  EXPECT_EQ(after, (std::vector<std::string>{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}));
}

TEST_F(ListTest, ClearDestroysOwnedStructuresOnce) {
  const int outer = NewList();
  const int map = NewMap();
  const QJRValue k("k");
  themaps.At(map)->Add(&k, &k);
  const RValue self = Marked(outer, KIND_MARK_NESTED_LIST);
  const RValue nestedMap = Marked(map, KIND_MARK_NESTED_MAP);
  CDS_List* list = thelists.At(outer);
  list->Add(&self);       // the list holds itself
  list->Add(&nestedMap);  // and one map twice
  list->Add(&nestedMap);
  list->Clear();
  EXPECT_EQ(list->Size(), 0);
  EXPECT_EQ(thelists.At(outer), list);  // not destroyed by its own clear
  EXPECT_EQ(themaps.At(map), nullptr);
  // A new map takes the freed slot; the cleared list no longer names it.
  EXPECT_EQ(NewMap(), map);
  list->Clear();
  EXPECT_NE(themaps.At(map), nullptr);
}

TEST_F(ListTest, AMarkOnATextNamesNothing) {
  // A script may mark any element; reading a text as a pool index could
  // raise a conversion error in the middle of a clear or a destructor.
  const int map = NewMap();
  auto* list = new CDS_List();
  QJRValue text("abc");
  text.kind |= KIND_MARK_NESTED_MAP;
  list->Add(&text);
  text.kind &= KIND_MASK;
  EXPECT_EQ(ErrorOf([&] { delete list; }), "");
  EXPECT_NE(themaps.At(map), nullptr);
}

TEST_F(ListTest, DestroyingAListThatHoldsItselfThroughAMap) {
  const int list = NewList();
  const int map = NewMap();
  const RValue mapMark = Marked(map, KIND_MARK_NESTED_MAP);
  const RValue listMark = Marked(list, KIND_MARK_NESTED_LIST);
  const QJRValue key("back");
  thelists.At(list)->Add(&mapMark);
  themaps.At(map)->Add(&key, &listMark);
  CDS_List* doomed = thelists.At(list);
  thelists.Empty(list);
  delete doomed;
  EXPECT_EQ(themaps.At(map), nullptr);
}

TEST_F(ListTest, AssignCopiesMarksAndSharesNestedStructures) {
  const int a = NewList();
  const int b = NewList();
  const int map = NewMap();
  const RValue nested = Marked(map, KIND_MARK_NESTED_MAP);
  thelists.At(a)->Add(&nested);
  thelists.At(b)->Assign(thelists.At(a));
  EXPECT_NE(thelists.At(b)->GetValue(0)->kind & KIND_MARK_NESTED_MAP, 0u);
  thelists.At(b)->Clear();
  EXPECT_EQ(themaps.At(map), nullptr);  // clearing either holder destroys it
  thelists.At(a)->Clear();              // the other finds the slot empty
}

TEST_F(ListTest, ProxyOnlyForCollectedValuesAndDetachedOnClear) {
  CDS_List list;
  const QJRValue n(1.0);
  const QJRValue s("s");
  list.Add(&n);
  list.Add(&s);
  EXPECT_EQ(list.Proxy(), nullptr);
  int proxySlot = -1;
  {
    const QJRValue array = ArrayOf({QJRValue(1.0)});
    list.Add(&array);
    DS_GCProxy* proxy = list.Proxy();
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(proxy->m_dsKind, DS_KIND_LIST);
    EXPECT_TRUE(g_pGCObjectContainer->Contains(proxy));
    list.Clear();
    EXPECT_EQ(list.Proxy(), nullptr);
    EXPECT_EQ(proxy->m_dsKind, DS_KIND_DETACHED);
    EXPECT_FALSE(g_pGCObjectContainer->Contains(proxy));
    proxySlot = proxy->m_slot;
  }
  SweepUnreachableForTest();  // nothing keeps the detached proxy
  EXPECT_EQ(SlotTable_At(proxySlot), nullptr);
}

}  // namespace
