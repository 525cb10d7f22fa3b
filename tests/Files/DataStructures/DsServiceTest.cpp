#include <algorithm>
#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Files/Code/HandleValidation.h"
#include "Files/Code/RefTypes.h"
#include "Files/Code/ScriptError.h"
#include "Files/DataStructures/DsMap.h"
#include "Files/DataStructures/DsPriority.h"
#include "Files/DataStructures/DsQueue.h"
#include "Files/DataStructures/DsService.h"
#include "Files/DataStructures/DsStack.h"
#include "tests/Files/DataStructures/DsTestSupport.h"

namespace {

using PoolTest = DsTest;
using ServiceTest = DsTest;

TEST_F(PoolTest, TheLowestFreeSlotIsReused) {
  for (int i = 0; i < 3; ++i) EXPECT_EQ(NewList(), i);
  DestroyDsList(1);
  EXPECT_EQ(NewList(), 1);
  EXPECT_EQ(thelists.count, 3);
  int maxIndex = 0;
  int slotCount = 0;
  DestroyDsList(2);
  EXPECT_EQ(CountDsListEntries(maxIndex, slotCount), 2);
  EXPECT_EQ(maxIndex, 1);
  EXPECT_EQ(slotCount, 3);
}

TEST_F(PoolTest, TablesStartAtSixteenSlotsAndDouble) {
  NewMap();
  EXPECT_EQ(themaps.capacity, 16);
  for (int i = 1; i < 16; ++i) NewMap();
  EXPECT_EQ(themaps.capacity, 16);
  NewMap();
  EXPECT_EQ(themaps.capacity, 32);
  for (int i = 17; i < 33; ++i) NewMap();
  EXPECT_EQ(themaps.capacity, 64);
  EXPECT_EQ(themaps.count, 33);
}

// The search starts past the slots known taken: every way of emptying a slot
// must bring it back in reach.
TEST_F(PoolTest, EverySlotFreedIsFoundAgainLowestFirst) {
  for (int i = 0; i < 40; ++i) NewMap();
  DestroyDsMap(30);
  EXPECT_EQ(NewMap(), 30);
  DestroyDsMap(31);
  DestroyDsMap(5);
  EXPECT_EQ(NewMap(), 5);
  EXPECT_EQ(NewMap(), 31);
  EXPECT_EQ(NewMap(), 40);
  DestroyDsMap(2);
  FreeAllDataStructures();
  EXPECT_EQ(NewMap(), 0);
  EXPECT_EQ(NewMap(), 1);
}

TEST_F(PoolTest, ExistenceIsPerKindAndFeedsHandleValidation) {
  NewList();
  EXPECT_TRUE(DataStructures_Exists(2, 0));
  EXPECT_FALSE(DataStructures_Exists(1, 0));
  EXPECT_FALSE(DataStructures_Exists(7, 0));
  EXPECT_FALSE(DataStructures_Exists(2, 1));
  EXPECT_FALSE(DataStructures_Exists(2, -1));
  EXPECT_TRUE(ValidateHandle(REFTYPE_DS_LIST, 0));  // what the value layer asks
  DestroyDsList(0);
  EXPECT_FALSE(ValidateHandle(REFTYPE_DS_LIST, 0));
}

TEST_F(PoolTest, FreeAllEmptiesEveryPool) {
  static int destroyedStacks = 0;
  destroyedStacks = 0;
  DsPools_SetDestroyRoutine(3, [](void*) { ++destroyedStacks; });
  NewList();
  g_HTTP_AsyncLoad = NewMap();  // the map of an event being delivered
  const int stack = Function_Data_Structures::thestacks.FindFree();
  static int stackStandIn = 0;
  Function_Data_Structures::thestacks.items[stack] = reinterpret_cast<CDS_Stack*>(&stackStandIn);
  FreeAllDataStructures();
  DsPools_SetDestroyRoutine(3, nullptr);
  EXPECT_EQ(destroyedStacks, 1);
  EXPECT_EQ(g_HTTP_AsyncLoad, -1);
  int maxIndex = 0;
  int slotCount = 0;
  for (auto count : {CountDsListEntries, CountDsMapEntries, CountDsStackEntries, CountDsQueueEntries,
                     CountDsGridEntries, CountDsPrioEntries}) {
    EXPECT_EQ(count(maxIndex, slotCount), 0);
    EXPECT_EQ(maxIndex, -1);
  }
}

TEST_F(ServiceTest, CreateDsMapTakesTextOrNumber) {
  const int index = CreateDsMap(3, "id", 5.0, nullptr, "status", 0.0, "done", "id", 9.0, nullptr);
  CDS_Map* map = GetDsMap(index);
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->Size(), 2);  // a repeated key keeps its first value
  const QJRValue id("id");
  const QJRValue status("status");
  EXPECT_EQ(map->Find(&id)->m_value.val, 5.0);
  EXPECT_EQ(Shown(map->Find(&status)->m_value), "done");
  const int empty = CreateDsMap(0);
  EXPECT_TRUE(GetDsMap(empty)->Empty());
  EXPECT_EQ(GetDsMap(-1), nullptr);
  EXPECT_EQ(GetDsMap(99), nullptr);
}

// "key=value" of every entry in iteration order.
std::vector<std::string> Dump(const CDS_Map* map) {
  std::vector<std::string> entries;
  map->ForEach(
      [&](const MapStore& entry) { entries.push_back(Shown(entry.m_key) + "=" + Shown(entry.m_value)); });
  return entries;
}

// What a fresh 256-bucket map iterates: bucket by bucket (the key's hash),
// each in insertion order; a repeated key keeps its first value.
std::vector<std::string> ExpectedOrder(const std::vector<DsMapEntry>& entries) {
  std::vector<std::pair<uint32_t, std::string>> placed;
  std::set<std::string> seen;
  for (const DsMapEntry& entry : entries) {
    if (!seen.insert(entry.key).second) continue;
    const QJRValue key(entry.key);
    const std::string value = entry.text != nullptr ? entry.text : Shown(QJRValue(entry.number));
    placed.emplace_back(DsMap_KeyHash(&key) & 255u, std::string(entry.key) + "=" + value);
  }
  std::stable_sort(placed.begin(), placed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> order;
  for (const auto& p : placed) order.push_back(p.second);
  return order;
}

// Event maps are made from bucket arrays other maps left behind (and a
// tick's maps all at once): each must still have 256 buckets, its entries
// and the key order a fresh map gives, and the slots sequential calls take.
TEST_F(ServiceTest, EventMapsKeepTheirEntriesKeyOrderAndSlots) {
  std::vector<std::string> many;
  for (int i = 0; i < 700; ++i) many.push_back("key" + std::to_string(i * 7919));
  std::vector<DsMapEntry> crowded;  // past two a bucket: the chain index is built too
  for (const std::string& key : many) crowded.push_back({key.c_str(), double(key.size()), nullptr});
  const std::vector<std::vector<DsMapEntry>> cases = {
      {{"sound_id", 3, nullptr}, {"asset_id", 0, nullptr}, {"was_stopped", 1, nullptr}},
      {{"queue_id", 7, nullptr}, {"buffer_id", 2, nullptr}, {"queue_shutdown", 0, nullptr}},
      {{"type", 0, "audiogroup_load"}, {"group_id", 4, nullptr}},
      {{"id", 5, nullptr}, {"status", 0, "done"}, {"id", 9, nullptr}},
      {},
      crowded,
  };
  for (int round = 0; round < 3; ++round) {
    // Leave emptied arrays behind, some from crowded maps.
    std::vector<int> scratch;
    for (int i = 0; i < 5; ++i) {
      int index = -1;
      CreateDsMaps(1, int(crowded.size()), crowded.data(), &index);
      scratch.push_back(index);
    }
    for (int index : scratch) DestroyDsMap(index);
    for (size_t c = 0; c < cases.size(); ++c) {
      SCOPED_TRACE(testing::Message() << "round " << round << " case " << c);
      const std::vector<DsMapEntry>& entries = cases[c];
      const int perMap = int(entries.size());
      // Three maps of these entries at once, between two held slots.
      const int before = CreateDsMap(0);
      std::vector<DsMapEntry> three;
      for (int m = 0; m < 3; ++m) three.insert(three.end(), entries.begin(), entries.end());
      int indices[3] = {-1, -1, -1};
      CreateDsMaps(3, perMap, three.data(), indices);
      const int after = CreateDsMap(0);
      EXPECT_EQ(indices[0], before + 1);
      EXPECT_EQ(indices[1], before + 2);
      EXPECT_EQ(indices[2], before + 3);
      EXPECT_EQ(after, before + 4);
      for (int index : indices) {
        ASSERT_NE(GetDsMap(index), nullptr);
        EXPECT_EQ(GetDsMap(index)->BucketCount(), 256);
        EXPECT_EQ(Dump(GetDsMap(index)), ExpectedOrder(entries));
      }
      for (int index : indices) DestroyDsMap(index);
      DestroyDsMap(before);
      DestroyDsMap(after);
    }
  }
  CreateDsMaps(0, 3, nullptr, nullptr);  // nothing to make
}

TEST_F(ServiceTest, AddToDsMapAnswers) {
  const int index = CreateDsMap(1, "k", 1.0, nullptr);
  EXPECT_FALSE(AddToDsMap(-1, "x", 1.0));
  EXPECT_FALSE(AddToDsMap(index + 1, "x", 1.0));
  EXPECT_FALSE(AddToDsMap(index, nullptr, 1.0));
  EXPECT_FALSE(AddToDsMap(index, nullptr, "text"));
  EXPECT_TRUE(AddToDsMap(index, "k", 2.0));  // present: true, old value kept
  EXPECT_TRUE(AddToDsMap(index, "t", static_cast<const char*>(nullptr)));
  EXPECT_TRUE(AddBoolToDsMap(index, "b", true));
  CDS_Map* map = GetDsMap(index);
  const QJRValue k("k");
  const QJRValue t("t");
  const QJRValue b("b");
  EXPECT_EQ(map->Find(&k)->m_value.val, 1.0);
  EXPECT_EQ(Shown(map->Find(&t)->m_value), "");
  EXPECT_EQ(map->Find(&b)->m_value.Kind(), VALUE_BOOL);
  DestroyDsMap(index);
  EXPECT_EQ(GetDsMap(index), nullptr);
  DestroyDsMap(index);  // nothing there any more
}

TEST_F(ServiceTest, ListsByIndex) {
  const int list = NewList();
  const QJRValue v(1.0);
  thelists.At(list)->Add(&v);
  EXPECT_EQ(F_DsListSize_Internal(list), 1);
  EXPECT_EQ(ErrorOf([&] { F_DsListGetCDS(list + 1); }), "Data structure with index does not exist.");
}

// Event maps are built on worker threads while the main thread consumes
// them: every map lands in a slot of its own, and none is lost.
TEST_F(ServiceTest, CreateDsMapFromManyThreads) {
  constexpr int kThreads = 8;
  constexpr int kMapsEach = 1000;
  std::vector<std::vector<int>> made(kThreads);
  std::atomic<int> running{kThreads};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &made, &running] {
      for (int i = 0; i < kMapsEach; ++i) {
        made[t].push_back(
            CreateDsMap(2, "thread", static_cast<double>(t), nullptr, "n", static_cast<double>(i), nullptr));
      }
      --running;
    });
  }
  // The main thread makes and destroys maps meanwhile, as delivered event
  // maps are, so the workers' maps also land in freed slots.
  int destroyed = 0;
  while (running.load() > 0) {
    DestroyDsMap(CreateDsMap(1, "main", 1.0, nullptr));
    ++destroyed;
  }
  for (std::thread& thread : threads) thread.join();
  std::set<int> slots;
  for (int t = 0; t < kThreads; ++t) {
    ASSERT_EQ(made[t].size(), static_cast<size_t>(kMapsEach));
    for (int i = 0; i < kMapsEach; ++i) {
      const int index = made[t][i];
      EXPECT_TRUE(slots.insert(index).second) << "slot " << index << " handed out twice";
      CDS_Map* map = GetDsMap(index);
      ASSERT_NE(map, nullptr);
      const QJRValue thread("thread");
      const QJRValue n("n");
      EXPECT_EQ(map->Find(&thread)->m_value.val, t);
      EXPECT_EQ(map->Find(&n)->m_value.val, i);
    }
  }
  EXPECT_GT(destroyed, 0);
}

TEST_F(ServiceTest, QueueServiceTakesNumbersTextsAndPointers) {
  const int queue = DsQueueCreate();
  EXPECT_EQ(DsQueueCreate(), queue + 1) << "the lowest free slot, then the next";
  int marker = 0;
  DsQueueEnqueue(queue, 3, 1.0, static_cast<const char*>(nullptr), 0.0, "two", 3.0,
                 static_cast<const char*>(nullptr));
  DsQueueEnqueuePtr(queue, 2, 4.0, static_cast<void*>(nullptr), 0.0, static_cast<void*>(&marker));
  EXPECT_EQ(DsQueueSize(queue), 5);
  struct Expected {
    uint32_t kind;
    std::string shown;
  };
  const Expected expected[] = {
      {VALUE_REAL, "1"}, {VALUE_STRING, "two"}, {VALUE_REAL, "3"}, {VALUE_REAL, "4"}};
  for (const Expected& e : expected) {
    QJRValue out;
    DsQueueDequeue(queue, out);
    EXPECT_EQ(out.Kind(), e.kind);
    EXPECT_EQ(Shown(out), e.shown);
  }
  QJRValue pointer = Str("replaced");
  DsQueueDequeue(queue, pointer);
  EXPECT_EQ(pointer.Kind(), VALUE_PTR);
  EXPECT_EQ(pointer.ptr, &marker);
  QJRValue none(5.0);
  DsQueueDequeue(queue, none);
  EXPECT_EQ(none.Kind(), VALUE_UNDEFINED);

  DsQueueEnqueue(queue, 1, 9.0, "x");
  DsQueueClear(queue);
  EXPECT_EQ(DsQueueSize(queue), 0);
  // A negative index does nothing at all.
  DsQueueEnqueue(-1, 1, 1.0, "x");
  DsQueueEnqueuePtr(-1, 1, 1.0, static_cast<void*>(&marker));
  QJRValue untouched(2.0);
  DsQueueDequeue(-1, untouched);
  EXPECT_EQ(untouched.val, 2.0);
  EXPECT_EQ(DsQueueSize(-1), 0);
  DsQueueClear(-1);
  g_fSuppressErrors = true;  // a slot with no queue: the built-ins' handle error
  EXPECT_EQ(DsQueueSize(queue + 5), 0);
  g_fSuppressErrors = false;
}

TEST_F(ServiceTest, FreeAllEmptiesEveryKind) {
  using namespace Function_Data_Structures;
  const int queue = DsQueueCreate();
  DsQueueEnqueue(queue, 1, 0.0, "held");
  const int stack = thestacks.FindFree();
  thestacks.items[stack] = new CDS_Stack();
  const int priority = theprio.FindFree();
  theprio.items[priority] = new CDS_Priority();
  FreeAllDataStructures();
  EXPECT_EQ(thequeues.At(queue), nullptr);
  EXPECT_EQ(thestacks.At(stack), nullptr);
  EXPECT_EQ(theprio.At(priority), nullptr);
}

}  // namespace
