// What lists, maps, stacks, queues, priority queues and grids hold stays alive through collections for as
// long as they hold it, and is freed once they let go.
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "Files/Code/Collector.h"
#include "Files/Code/RefString.h"
#include "Files/Code/ScriptRef.h"
#include "Files/Code/SlotTable.h"
#include "Files/DataStructures/DsGCProxy.h"
#include "Files/DataStructures/DsGrid.h"
#include "Files/DataStructures/DsPriority.h"
#include "Files/DataStructures/DsQueue.h"
#include "Files/DataStructures/DsStack.h"
#include "tests/Files/Code/CollectorTestSupport.h"
#include "tests/Files/DataStructures/DsTestSupport.h"

namespace {

using DsCollectorTest = DsTest;

// Whether the slot table still holds object (compared by address only, so
// it may be asked after the object was freed).
bool InSlotTable(const QJObjectBase* object) {
  for (int slot = 0; slot < g_slotObjects.capacity(); ++slot) {
    if (g_slotObjects.at(slot) == object) return true;
  }
  return false;
}

QJObjectBase* TaggedStruct(const char* tag) {
  QJObjectBase* object = NewStruct();
  object->Add("tag", tag, MEMBER_DEFAULT);
  return object;
}

std::string TagOf(QJObjectBase* object) {
  const RValue* tag = object->FindValue("tag");
  return tag != nullptr && tag->Kind() == VALUE_STRING ? RValue_StringText(tag) : "";
}

// One structure of each kind that holds values, cleared between cases.
struct Holders {
  int list;
  int map;
  CDS_Stack stack;
  CDS_Queue queue;
  CDS_Priority priority;
  CDS_Grid grid{2, 2};
  void Clear() {
    thelists.At(list)->Clear();
    themaps.At(map)->Clear();
    stack.Clear();
    queue.Clear();
    priority.Clear();
    const QJRValue zero(0.0);
    grid.Clear(&zero);  // the grid keeps its proxy; the cells let go
  }
};

TEST_F(DsCollectorTest, HeldStructsSurviveCollectionsUntilTheStructureLetsGo) {
  struct Case {
    const char* name;
    // Stores object into one of the holders.
    std::function<void(Holders& holders, QJObjectBase* object)> store;
  };
  const Case cases[] = {
      {"list element",
       [](Holders& h, QJObjectBase* object) {
         const RValue value = ObjectValue(object);
         thelists.At(h.list)->Add(&value);
       }},
      {"list element set past the end",
       [](Holders& h, QJObjectBase* object) {
         const RValue value = ObjectValue(object);
         thelists.At(h.list)->Set(3, &value);
       }},
      {"struct inside an array held by a list",
       [](Holders& h, QJObjectBase* object) {
         const QJRValue array = ArrayOf({QJRValue(1.0), QJRValue(ObjectValue(object))});
         thelists.At(h.list)->Add(&array);
       }},
      {"map value",
       [](Holders& h, QJObjectBase* object) {
         const QJRValue key("k");
         const RValue value = ObjectValue(object);
         themaps.At(h.map)->Set(&key, &value);
       }},
      {"map key",
       [](Holders& h, QJObjectBase* object) {
         const RValue key = ObjectValue(object);
         const QJRValue value(1.0);
         themaps.At(h.map)->Add(&key, &value);
       }},
      {"stack element",
       [](Holders& h, QJObjectBase* object) {
         const RValue value = ObjectValue(object);
         h.stack.Push(&value);
       }},
      {"queue element behind the head",
       [](Holders& h, QJObjectBase* object) {
         const QJRValue first(1.0);
         const RValue value = ObjectValue(object);
         h.queue.Enqueue(&first);
         h.queue.Enqueue(&value);
       }},
      {"priority queue value",
       [](Holders& h, QJObjectBase* object) {
         const QJRValue priority(2.0);
         const RValue value = ObjectValue(object);
         h.priority.Add(&value, &priority);
       }},
      {"grid cell",
       [](Holders& h, QJObjectBase* object) {
         const RValue value = ObjectValue(object);
         h.grid.Set(1, 1, &value);
       }},
      {"struct inside an array held by a grid region",
       [](Holders& h, QJObjectBase* object) {
         const QJRValue array = ArrayOf({QJRValue(ObjectValue(object))});
         h.grid.Region_Operation(DS_GRID_SET, 0, 0, 1, 0, &array);
       }},
      {"priority queue priority",
       [](Holders& h, QJObjectBase* object) {
         const QJRValue value(2.0);
         const RValue priority = ObjectValue(object);
         h.priority.Add(&value, &priority);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Holders holders{NewList(), NewMap(), {}, {}, {}};
    QJObjectBase* held = TaggedStruct(c.name);
    c.store(holders, held);

    // A full collection, then a young one after the promotion it caused.
    SweepUnreachableForTest();
    ASSERT_TRUE(InSlotTable(held));
    DoGenerationalGC(0);
    ASSERT_TRUE(InSlotTable(held));
    EXPECT_EQ(TagOf(held), c.name);

    holders.Clear();
    SweepUnreachableForTest();
    EXPECT_FALSE(InSlotTable(held));
  }
}

// Random stores into, deletions from and clearing of lists and maps, each
// round ending with an automatic collection whose freeing runs on the
// collector thread. After every round everything the structures hold is
// read (ASan reports a freed object); at the end, with the structures
// emptied, every object the test made is gone.
class DsCollectorSoak : public DsTest {
 protected:
  void SetUp() override {
    DsTest::SetUp();
    clock.TickPerReading(0);
    Timing_SetClock(&clock);
    Timing_Init();
    ResetGC();
    StartGCThread();
    g_UseMultithreadedGC = g_TargetMultithreadedGC = true;
  }
  void TearDown() override {
    if (g_GCstate != 0) DoGenerationalGC(0);
    FinishThreadBatch();
    ResetGC();
    Timing_SetClock(nullptr);
    Timing_Init();
    DsTest::TearDown();
  }

  int Pick(int n) { return static_cast<int>(random() % static_cast<uint32_t>(n)); }

  QJRValue MakeValue() {
    switch (Pick(4)) {
      case 0: {
        QJObjectBase* inner = TaggedStruct("in array");
        return ArrayOf({QJRValue("element"), QJRValue(ObjectValue(inner))});
      }
      case 1: {
        QJRValue method;
        QJSetScriptRef(&method);
        return method;
      }
      default: {
        QJObjectBase* node = TaggedStruct("node");
        node->Add("inner", TaggedStruct("inner"), MEMBER_DEFAULT);
        return QJRValue(ObjectValue(node));
      }
    }
  }

  QJRValue Key() {
    std::string name = "k";
    name += std::to_string(Pick(24));
    return Str(name.c_str());
  }

  void Change(const std::vector<int>& lists, const std::vector<int>& maps) {
    CDS_List* list = thelists.At(lists[size_t(Pick(int(lists.size())))]);
    CDS_Map* map = themaps.At(maps[size_t(Pick(int(maps.size())))]);
    switch (Pick(9)) {
      case 0: {
        const QJRValue value = MakeValue();
        list->Add(&value);
        break;
      }
      case 1:
        list->Delete(Pick(list->Size() + 1));
        break;
      case 2: {
        const QJRValue value = Pick(3) == 0 ? Num(7) : MakeValue();
        list->Set(Pick(list->Size() + 2), &value);
        break;
      }
      case 3:
      case 4: {
        const QJRValue key = Key();
        const QJRValue value = MakeValue();
        map->Set(&key, &value);
        break;
      }
      case 5: {
        const QJRValue key = Key();
        map->Delete(&key);
        break;
      }
      case 6: {
        // A struct as the key.
        const QJRValue key = QJRValue(ObjectValue(TaggedStruct("key")));
        const QJRValue value = Num(1);
        map->Add(&key, &value);
        break;
      }
      case 7:
        if (Pick(40) == 0) list->Clear();
        if (Pick(40) == 0) map->Clear();
        break;
      default: {
        // A struct a list holds gets a new member.
        const RValue* held = list->GetValue(Pick(list->Size() + 1));
        if (held != nullptr && held->Kind() == VALUE_OBJECT && held->pObj->m_kind == OBJECT_KIND_STRUCT)
          held->pObj->Add("inner", TaggedStruct("later"), MEMBER_DEFAULT);
        break;
      }
    }
  }

  // Every object the structures reach, each checked to be alive.
  void WalkHeld(const std::vector<int>& lists, const std::vector<int>& maps) {
    std::vector<const RValue*> work;
    auto visitObject = [&](QJObjectBase* object) {
      if (object->m_slot < 0 || g_slotObjects.at(object->m_slot) != object) {
        ADD_FAILURE() << "a held object was freed";
        return;
      }
      if (object->m_kind != OBJECT_KIND_STRUCT) return;
      if (const RValue* inner = object->FindValue("inner")) work.push_back(inner);
    };
    for (int index : lists) thelists.At(index)->ForEach([&](const RValue& value) { work.push_back(&value); });
    for (int index : maps) {
      themaps.At(index)->ForEach([&](const MapStore& entry) {
        work.push_back(&entry.m_key);
        work.push_back(&entry.m_value);
      });
    }
    while (!work.empty()) {
      const RValue* value = work.back();
      work.pop_back();
      if (value->Kind() == VALUE_OBJECT && value->pObj != nullptr) visitObject(value->pObj);
      if (value->Kind() == VALUE_ARRAY && value->pRefArray != nullptr) {
        visitObject(value->pRefArray->m_pOwner);
        for (int i = 0; i < value->pRefArray->m_length; ++i) work.push_back(&value->pRefArray->m_Array[i]);
      }
    }
  }

  std::mt19937 random{4242};
  CollectorClock& clock = TestCollectorClock();
};

TEST_F(DsCollectorSoak, WhatListsAndMapsHoldStaysAndTheRestIsFreed) {
  std::vector<int> lists;
  std::vector<int> maps;
  for (int i = 0; i < 3; ++i) {
    lists.push_back(NewList());
    maps.push_back(NewMap(16));
  }
  // The prototypes and caches the first objects of each kind make stay.
  for (int i = 0; i < 40; ++i) Change(lists, maps);
  for (int index : lists) thelists.At(index)->Clear();
  for (int index : maps) themaps.At(index)->Clear();
  SweepUnreachableForTest();
  const int baseline = SlotTable_Stats().liveCount;

  // Marking slices run out now and then, so collections stay open while the
  // structures change.
  clock.TickPerReading(3);
  for (int round = 0; round < 1500; ++round) {
    for (int i = 0; i < 8; ++i) Change(lists, maps);
    DoGenerationalGC(-1);
    WalkHeld(lists, maps);
    if (HasFailure()) return;
  }
  for (int index : lists) thelists.At(index)->Clear();
  for (int index : maps) themaps.At(index)->Clear();
  clock.TickPerReading(0);
  SweepUnreachableForTest();
  EXPECT_EQ(SlotTable_Stats().liveCount, baseline);
}

}  // namespace
