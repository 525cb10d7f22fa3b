// What lists and maps hold stays alive through collections for as long as
// they hold it, and is freed once they let go.
#include <functional>
#include <string>

#include "Files/Code/Collector.h"
#include "Files/Code/SlotTable.h"
#include "Files/DataStructures/DsGCProxy.h"
#include "Files/DataStructures/DsPriority.h"
#include "Files/DataStructures/DsQueue.h"
#include "Files/DataStructures/DsStack.h"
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
  void Clear() {
    thelists.At(list)->Clear();
    themaps.At(map)->Clear();
    stack.Clear();
    queue.Clear();
    priority.Clear();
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

}  // namespace
