/*
 * Fills the per-event lists by asking each object, for every subtype up to a limit, whether it has
 * the event itself or by inheritance, then scans the objects' own event maps for collision pairs.
 * Create_Object_Lists runs both steps. obj_numb_event says how many entries of the matching list
 * are valid, its capacity only how many fit.
 */
#include "Files/Event/ObjectLists.h"

#include "Files/Base/Console.h"
#include "Files/Base/MemoryManager.h"
#include "Files/GameReader/HeaderFields.h"
#include "Files/Object/ObjectKZ.h"
#include "Files/Object/ObjectTable.h"
#include "Platform/Timing.h"

int32_t obj_numb_event[kEventListTypes][kEventListSubtypes];
SObjectList obj_has_event[kEventListTypes][kEventListSubtypes];
std::unordered_set<uint64_t> g_col_pairs;

namespace {

constexpr int kListGrowth = 5;
constexpr int kPairsWantedBit = 57;

// A full list grows by five places, so the sixth object takes the capacity from 5 to 10. The first
// growth passes a null pointer to the reallocation.
void Append(int type, int subtype, int object) {
  SObjectList& list = obj_has_event[type][subtype];
  int32_t& count = obj_numb_event[type][subtype];
  if (count >= list.capacity) {
    list.capacity += kListGrowth;
    list.objects =
        static_cast<int32_t*>(QJ_MEM_REALLOC(list.objects, sizeof(int32_t) * size_t(list.capacity)));
  }
  list.objects[count++] = object;
}

bool AnyObjectUsesPhysics() {
  for (int j = 0; j < g_ObjectNumber; ++j) {
    CObjectKZ* object = Object_Data(j);
    if (object != nullptr && object->m_UsesPhysics) return true;
  }
  return false;
}

}  // namespace

void CreateList(int type, int max_subtype) {
  if (type < 0 || type >= kEventListTypes) return;
  // Only the counts are reset, so a rebuild reuses the arrays. This comes before the early return,
  // so a max_subtype of -1 leaves the type with empty lists.
  for (int s = 0; s < kEventListSubtypes; ++s) obj_numb_event[type][s] = 0;
  if (max_subtype < 0 || g_ObjectNumber <= 0) return;
  if (max_subtype >= kEventListSubtypes) max_subtype = kEventListSubtypes - 1;
  for (int s = 0; s <= max_subtype; ++s) {
    for (int j = 0; j < g_ObjectNumber; ++j) {
      CObjectKZ* object = Object_Data(j);
      if (object == nullptr) continue;
      CEvent* event = object->GetEventRecursive(type, s);
      // An alarm counts even without code: it still has to be reset.
      if (event != nullptr && (event->m_pCode != nullptr || type == 2)) Append(type, s, j);
    }
  }
}

void CreateColPairs() {
  const int64_t started = Timing_Time();
  const bool wanted = ((g_FunctionClassifications >> kPairsWantedBit) & 1u) != 0 || g_AnyManagedObject ||
                      AnyObjectUsesPhysics();
  int withCollisions = 0;
  for (int j = 0; j < g_ObjectNumber; ++j) {
    CObjectKZ* object = Object_Data(j);
    if (object == nullptr || object->m_pEvents == nullptr) continue;
    bool counted = false;
    for (auto& entry : *object->m_pEvents) {
      if (EventKeyType(entry.key) != 4) continue;
      // The flag is set on both objects whether or not pairs are wanted; wanted governs just the
      // pair set and the logged count.
      object->m_Flags |= OBJECT_COLLISION_EVENTS;
      if (!counted && wanted) ++withCollisions;
      counted = true;
      const int otherIndex = EventKeySubtype(entry.key);
      CObjectKZ* other = Object_Data(otherIndex);
      if (other == nullptr) continue;
      other->m_Flags |= OBJECT_COLLISION_EVENTS;
      // The key ignores order, so objects 3 and 7 that each declare an event for the other share
      // one entry.
      if (wanted) g_col_pairs.insert(CollisionPairKey(j, otherIndex));
    }
  }
  const int64_t elapsed = Timing_Time() - started;
  rel_csol->Output(
      "CreateColPairs took %lfs %lld usecs for %d object types obj_col_numb=%d physobjcount=%d resizes %d "
      "final "
      "size %d\n",
      double(elapsed / 1000) / 1000.0, static_cast<long long>(elapsed), g_ObjectNumber, withCollisions, 0, 0,
      static_cast<int>(g_col_pairs.size()));
}

void Create_Object_Lists() {
  // The second argument is the last subtype included: 12 for type 2 covers alarms 0 to 12.
  CreateList(0, 0);
  CreateList(1, 0);
  CreateList(2, 12);
  CreateList(3, 16);
  CreateList(4, -1);
  CreateList(5, 128);
  CreateList(6, 128);
  CreateList(7, 128);
  CreateList(8, 77);
  CreateList(9, 128);
  CreateList(10, 128);
  CreateList(13, 128);
  CreateList(14, 0);
  CreateColPairs();
}

void FINALIZE_Object_Lists() {
  for (auto& type : obj_has_event) {
    for (SObjectList& list : type) {
      // Pointer and capacity are reset together, so a later Append allocates afresh.
      if (list.capacity > 0) QJ_MEM_FREE(list.objects);
      list.objects = nullptr;
      list.capacity = 0;
    }
  }
  for (auto& type : obj_numb_event)
    for (int32_t& count : type) count = 0;
  g_col_pairs.clear();
}
