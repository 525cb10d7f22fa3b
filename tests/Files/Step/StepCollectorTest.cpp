// Steps with the collector on, as a game runs them: the room's instances
// hold what their variables refer to, every step ends with an automatic
// collection, and the collector thread frees in the background.
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "Files/Code/RefString.h"
#include "Files/Code/ScriptRef.h"
#include "Files/Code/StandardObjects.h"
#include "Files/Code/WeakRef.h"
#include "Files/Step/Step.h"
#include "Files/Step/StepHooks.h"
#include "Files/Variable/GlobalVariables.h"
#include "tests/Files/Code/CollectorTestSupport.h"
#include "tests/Files/Step/StepTestSupport.h"

namespace step_test {
namespace {

// Whether the slot table still holds object (compared by address only, so
// it may be asked after the object was freed).
bool InSlotTable(const QJObjectBase* object) {
  for (int slot = 0; slot < g_slotObjects.capacity(); ++slot) {
    if (g_slotObjects.at(slot) == object) return true;
  }
  return false;
}

RValue Undefined() {
  RValue value;
  RValue_SetUndefined(&value);
  return value;
}

// The collector set up as the game data loader leaves it: the global object
// in generation 4 as the root of every collection, holding the container of
// engine-held objects that the room adds its instances to.
class StepCollector : public StepGame {
 protected:
  void SetUp() override {
    StepGame::SetUp();
    if (HasFatalFailure()) return;
    g_fGarbageCollection = true;
    g_fDoGC = true;
    clock.TickPerReading(0);
    Timing_SetClock(&clock);
    Timing_Init();
    ResetGC();
    GC_SetLoadGeneration(true);
    if (g_pGlobal == nullptr) Variable_CreateGlobalObject(nullptr);
    GC_SetLoadGeneration(false);
    g_GCGens[4].AddRoot(g_pGlobal);
    // What earlier tests of this program made while the collector was off
    // (prototypes, static objects) is not this test's garbage.
    for (int slot = 0; slot < g_slotObjects.capacity(); ++slot) {
      QJObjectBase* object = g_slotObjects.at(slot);
      if (object != nullptr && object != g_pGlobal) AddGlobalObject(object);
    }
    StartGCThread();
    g_UseMultithreadedGC = g_TargetMultithreadedGC = true;
  }
  void TearDown() override {
    step_test::Churn() = nullptr;
    if (g_GCstate != 0) DoGenerationalGC(0);
    FinishThreadBatch();
    ResetGC();
    Timing_SetClock(nullptr);
    Timing_Init();
    StepGame::TearDown();
  }

  // Takes every instance out of the room and collects everything they held.
  void ClearRoom() {
    m_room->ClearInstances();
    DoFullGC();
  }

  CollectorClock& clock = TestCollectorClock();
};

TEST_F(StepCollector, AStepEndsWithAnAutomaticCollection) {
  QJObjectBase* lost = QJObjectBase::Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
  const int frame = g_GCframe;
  DoAStep();
  EXPECT_EQ(g_GCframe, frame + 1);
  EXPECT_FALSE(InSlotTable(lost));
}

TEST_F(StepCollector, InstanceVariablesLiveAsLongAsTheInstanceIsInTheRoom) {
  CInstance* instance = Add(kChurner);
  QJObjectBase* held = QJObjectBase::Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
  held->Add("text", "kept", MEMBER_DEFAULT);
  instance->Add("held", held, MEMBER_DEFAULT);

  for (int generation : {0, 4, 0}) {
    SCOPED_TRACE(generation);
    DoGenerationalGC(generation);
    ASSERT_TRUE(InSlotTable(instance));
    ASSERT_TRUE(InSlotTable(held));
    EXPECT_STREQ(RValue_StringText(held->FindValue("text")), "kept");
  }
  m_room->DeleteInstance(instance, true, true, false);
  DoFullGC();
  EXPECT_FALSE(InSlotTable(instance));
  EXPECT_FALSE(InSlotTable(held));
}

// Thousands of steps of churner instances that make structs, arrays,
// methods and weak references, store them in their variables, share them
// with other instances, drop them, spawn new churners and destroy
// themselves. After every step everything the room's instances reach is
// read (ASan reports a freed object), garbage stays bounded, and once the
// room is gone every object the test made is freed.
class StepSoak : public StepCollector {
 public:
  static StepSoak* s_current;

  std::mt19937 random{20261213};
  int Pick(int n) { return static_cast<int>(random() % static_cast<uint32_t>(n)); }

  // The room's instances in order, refilled in place: each churner asks for
  // them in each step, and a fresh vector every time cost about half of
  // this test's time under the sanitizers. Nothing asks again while a caller
  // still reads the list (a churner has no event but its step).
  const std::vector<CInstance*>& Instances() {
    m_instances.clear();
    for (CInstance* i = m_room->m_Active.first(); i != nullptr; i = i->m_pRoomNext) m_instances.push_back(i);
    return m_instances;
  }

  QJObjectBase* NewStruct() { return QJObjectBase::Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false); }

  // A new value object for self to hold.
  QJObjectBase* Make(CInstance* self, const std::vector<CInstance*>& instances) {
    switch (Pick(5)) {
      case 0: {
        RValue array;
        RValue_SetArray(&array, ARRAY_RefAlloc(2));
        QJSetString(&array.pRefArray->m_Array[0], "element");
        QJObjectBase* holder = NewStruct();
        holder->Add("array", array, MEMBER_DEFAULT);
        FREE_RValue(&array);
        RValue* stored = holder->FindValue("array");
        QJObjectBase* inner = NewStruct();
        RValue_SetObject(&stored->pRefArray->m_Array[1], inner);
        DeterminePotentialRoot(stored->pRefArray->m_pOwner, inner);
        return holder;
      }
      case 1: {
        RValue method;
        QJSetScriptRef(&method);
        auto* ref = static_cast<CScriptRef*>(method.pObj);
        RValue_SetObject(&ref->m_boundThis, self);
        DeterminePotentialRoot(ref, self);
        return ref;
      }
      case 2:
        return WeakRef_Create(instances[size_t(Pick(int(instances.size())))]);
      default: {
        QJObjectBase* node = NewStruct();
        node->Add("label", "node text", MEMBER_DEFAULT);
        node->Add("inner", NewStruct(), MEMBER_DEFAULT);
        return node;
      }
    }
  }

  static const char* Slot(int i) {
    static const char* const names[] = {"m0", "m1", "m2"};
    return names[i];
  }

  void Churn(CInstance* self) {
    const std::vector<CInstance*>& instances = Instances();
    const int population = int(instances.size());
    switch (Pick(10)) {
      case 0:
      case 1:
      case 2:
        self->Add(Slot(Pick(3)), Make(self, instances), MEMBER_DEFAULT);
        break;
      case 3: {
        // Share another instance's value, or the instance itself.
        CInstance* other = instances[size_t(Pick(population))];
        const RValue* value = other->FindValue(Slot(Pick(3)));
        if (value != nullptr && Pick(2) == 0) {
          const RValue shared = *value;  // objects only: no count to take
          self->Add(Slot(Pick(3)), shared, MEMBER_DEFAULT);
        } else {
          self->Add(Slot(Pick(3)), other, MEMBER_DEFAULT);
        }
        break;
      }
      case 4:
        self->Add(Slot(Pick(3)), Undefined(), MEMBER_DEFAULT);
        break;
      case 5:
      case 6:
        if (population < 60) {
          CInstance* made = Run_Room->AddInstance(float(Pick(100)), float(Pick(100)), kChurner);
          made->Add("m0", Make(made, instances), MEMBER_DEFAULT);
          ++m_spawned;
        }
        break;
      case 7:
        if (population > 20 && (self->i_flags & INSTANCE_MARKED) == 0) {
          self->i_flags |= INSTANCE_MARKED;
          ++CInstance::ms_markedCount;
          ++m_destroyed;
        }
        break;
      default: {
        // Nest: a struct the instance holds gets a new member.
        const RValue* value = self->FindValue(Slot(Pick(3)));
        if (value != nullptr && value->Kind() == VALUE_OBJECT && value->pObj->m_kind == OBJECT_KIND_STRUCT)
          value->pObj->Add("nested", Make(self, instances), MEMBER_DEFAULT);
        break;
      }
    }
  }

  // Every object the room's instances reach, each checked to be alive.
  int WalkReachable() {
    std::vector<QJObjectBase*> work;
    std::vector<char> seen(size_t(g_slotObjects.capacity()), 0);
    int count = 0;
    auto visit = [&](QJObjectBase* object) {
      if (object == nullptr) return;
      EXPECT_GE(object->m_slot, 0);
      if (object->m_slot < 0 || g_slotObjects.at(object->m_slot) != object) {
        ADD_FAILURE() << "a reachable object was freed";
        return;
      }
      if (seen[size_t(object->m_slot)]) return;
      seen[size_t(object->m_slot)] = 1;
      ++count;
      work.push_back(object);
    };
    auto visitValue = [&](const RValue* value) {
      if (value == nullptr) return;
      if (value->Kind() == VALUE_OBJECT) visit(value->pObj);
      if (value->Kind() == VALUE_ARRAY && value->pRefArray != nullptr) {
        visit(value->pRefArray->m_pOwner);
        for (int i = 0; i < value->pRefArray->m_length; ++i) {
          if (value->pRefArray->m_Array[i].Kind() == VALUE_OBJECT) visit(value->pRefArray->m_Array[i].pObj);
        }
      }
    };
    for (CInstance* instance : Instances()) visit(instance);
    while (!work.empty()) {
      QJObjectBase* object = work.back();
      work.pop_back();
      if (object->m_kind == OBJECT_KIND_SCRIPTREF) visitValue(&static_cast<CScriptRef*>(object)->m_boundThis);
      if (object->m_kind == OBJECT_KIND_WEAKREF) {
        // Not followed, but a weak reference never names a freed object.
        QJObjectBase* target = static_cast<CWeakRef*>(object)->m_pRef;
        if (target != nullptr) {
          EXPECT_EQ(g_slotObjects.at(target->m_slot), target);
        }
      }
      if (object->m_qjvarsMap == nullptr) continue;
      for (const char* name : {"m0", "m1", "m2", "array", "inner", "nested"})
        visitValue(object->FindValue(name));
    }
    return count;
  }

  int m_spawned = 0;
  int m_destroyed = 0;
  std::vector<CInstance*> m_instances;
};

StepSoak* StepSoak::s_current = nullptr;

void ChurnThroughTheFixture(CInstance* self) { StepSoak::s_current->Churn(self); }

TEST_F(StepSoak, RandomStepsKeepWhatInstancesReachAndFreeTheRest) {
  s_current = this;
  step_test::Churn() = ChurnThroughTheFixture;
  // The prototypes and caches the first objects of each kind make stay.
  for (int i = 0; i < 5; ++i) Add(kChurner, float(i), float(i));
  for (int step = 0; step < 20; ++step) DoAStep();
  ClearRoom();
  const int baseline = SlotTable_Stats().liveCount;

  // Marking slices run out now and then, so collections stay open across
  // steps while instances come and go.
  clock.TickPerReading(3);
  for (int i = 0; i < 30; ++i) Add(kChurner, float(i), float(i));

  int largestGarbage = 0;
  int largestLive = 0;
  for (int step = 0; step < 2000; ++step) {
    DoAStep();
    const int reachable = WalkReachable();
    if (HasFailure()) return;
    const int live = SlotTable_Stats().liveCount - baseline;
    largestLive = std::max(largestLive, live);
    largestGarbage = std::max(largestGarbage, live - reachable);
  }
  EXPECT_GT(m_spawned, 100);
  EXPECT_GT(m_destroyed, 100);
  // The bound catches a collector that stops freeing, not its policy.
  EXPECT_LT(largestGarbage, 20000) << "largest live count " << largestLive;

  ClearRoom();
  EXPECT_EQ(SlotTable_Stats().liveCount, baseline);
}

}  // namespace
}  // namespace step_test
