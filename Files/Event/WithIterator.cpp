/*
 * Resolves the target of a with statement into a private list of instances and steps through it.
 * QJKZL_NewWithIterator saves the caller's self and other, sets the first self and answers how
 * many runs there are; QJKZL_WithIteratorNext supplies each further self, and
 * QJKZL_DeleteWithIterator frees the list and puts the saved values back. For an object index the
 * instances are first gathered in the shared g_Handled container, which removes duplicates, and
 * then drained into the list. Since the container is emptied before the block starts, nested with
 * statements do not disturb each other.
 */
#include "Files/Event/WithIterator.h"

#include <cstddef>

#include "Files/Base/Console.h"
#include "Files/Base/MemoryManager.h"
#include "Files/Code/ErrorReport.h"
#include "Files/Code/QJRValue.h"
#include "Files/Code/ScriptError.h"
#include "Files/Instance/Instance.h"
#include "Files/Instance/Room.h"
#include "Files/Object/ObjectKZ.h"
#include "Files/Object/ObjectTable.h"

namespace {

// Comparing the masked flags with INSTANCE_CREATED asks for that flag to be set and the other
// three to be clear in one test.
constexpr uint32_t kWithMask = INSTANCE_MARKED | INSTANCE_DEACTIVATED | INSTANCE_CREATED | INSTANCE_DESTROYED;

// The container's head; an empty list links to itself.
InstanceListLink g_Handled = {&g_Handled, &g_Handled, nullptr};
int g_HandledCount = 0;

// Where the handled node sits inside an instance (the same for every
// instance, so taken from the first one seen).
ptrdiff_t g_NodeOffset = -1;

InstanceListLink* NodeOf(CInstance* instance) {
  if (g_NodeOffset < 0)
    g_NodeOffset = reinterpret_cast<char*>(&instance->m_HandledNode) - reinterpret_cast<char*>(instance);
  return &instance->m_HandledNode;
}

// Relies on g_NodeOffset being set: a node gets into the container only through InstanceHandled,
// which calls NodeOf first.
CInstance* InstanceOf(InstanceListLink* node) {
  return reinterpret_cast<CInstance*>(reinterpret_cast<char*>(node) - g_NodeOffset);
}

// The head is a node too, so the first and last entries need no special case.
void Unlink(InstanceListLink* node) {
  node->prev->next = node->next;
  node->next->prev = node->prev;
  node->MakeFree();
  --g_HandledCount;
}

QJObjectBase** AllocList(int entries) {
  return static_cast<QJObjectBase**>(QJ_MEM_ALLOC(sizeof(QJObjectBase*) * size_t(entries)));
}

// A list of one null entry: the block runs once, with the self set up by the caller.
int Single(SWithIterator* it) {
  it->pList = AllocList(1);
  it->pList[0] = nullptr;
  it->pCursor = it->pList + 1;
  return 1;
}

// The list is filled for reading backwards: with A, B and C eligible it becomes null, A, B, self
// starts as C, and the later steps give B, then A. The null takes the place of the instance handed
// out directly, so count entries are enough.
int AllInstances(SWithIterator* it, QJObjectBase** self, QJObjectBase** other) {
  if (Run_Room == nullptr) return 0;
  int count = 0;
  for (CInstance* i = Run_Room->m_Active.first(); i != nullptr; i = i->m_pRoomNext)
    if (WithEligible(i)) ++count;
  if (count == 0) return 0;
  it->pList = AllocList(count);
  QJObjectBase** write = it->pList;
  *write++ = nullptr;
  int seen = 0;
  for (CInstance* i = Run_Room->m_Active.first(); i != nullptr; i = i->m_pRoomNext) {
    if (!WithEligible(i)) continue;
    if (++seen == count)
      *self = i;
    else
      *write++ = i;
  }
  it->pCursor = write;
  *other = it->pOriginalSelf;
  return count;
}

int InstanceById(SWithIterator* it, QJObjectBase** self, QJObjectBase** other, int id) {
  CInstance* instance = CInstance::Find(id);
  if (instance == nullptr || !WithEligible(instance)) return 0;
  Single(it);
  *self = instance;
  *other = it->pOriginalSelf;
  return 1;
}

void AddMatching(const InstancePendingArray& pending, CObjectKZ* object) {
  for (int i = 0; i < pending.count; ++i) {
    CInstance* instance = pending.items[i];
    if (instance != nullptr && WithEligible(instance) && InstanceBelongsTo(instance, object->m_Index))
      HandleInstance(instance);
  }
}

}  // namespace

bool WithEligible(const CInstance* instance) { return (instance->i_flags & kWithMask) == INSTANCE_CREATED; }

bool InstanceBelongsTo(const CInstance* instance, int object_index) {
  for (const CObjectKZ* object = instance->m_pObject; object != nullptr; object = object->m_pParent)
    if (object->m_Index == object_index) return true;
  return false;
}

int QJKZL_NewWithIterator(SWithIterator* it, QJObjectBase** self, QJObjectBase** other,
                          const QJRValue& target) {
  // Saved before anything can return, because QJKZL_DeleteWithIterator restores from these
  // whatever the answer was.
  it->pOriginalSelf = *self;
  it->pOriginalOther = *other;
  it->pList = nullptr;
  it->pCursor = nullptr;
  switch (target.Kind()) {
    case VALUE_REAL:
    case VALUE_STRING:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL:
    case VALUE_REF: {
      const int v = target.asInt32();
      if (v == -1 || v == -6) {
        *other = it->pOriginalSelf;
        return Single(it);
      }
      // Self and other trade places for the single run.
      if (v == -2) {
        *self = it->pOriginalOther;
        *other = it->pOriginalSelf;
        return Single(it);
      }
      if (v == -3) return AllInstances(it, self, other);
      // No list is made for a negative answer, so stepping on gives false and deleting just
      // restores self and other.
      if (v == -4 || v == -5 || v == -7) return -1;
      if (v < 0) return 0;
      // Values below 100000 are object indices; from there on they are instance ids.
      if (v < 100000) return QJKZL_NewWithIteratorEx(it, self, other, v);
      return InstanceById(it, self, other, v);
    }
    case VALUE_UNDEFINED:
      return -1;
    case VALUE_OBJECT:
      *self = target.ptr != nullptr ? static_cast<QJObjectBase*>(target.ptr) : nullptr;
      *other = it->pOriginalSelf;
      return Single(it);
    default:
      QJError("invalid with reference");
      return 0;
  }
}

QJObjectBase* QJKZL_GetObject(CInstance* self, CInstance* other, int target) {
  SWithIterator it;
  QJObjectBase* first = reinterpret_cast<QJObjectBase*>(self);
  QJObjectBase* second = reinterpret_cast<QJObjectBase*>(other);
  const int count = QJKZL_NewWithIterator(&it, &first, &second, QJRValue(target));
  // Read before the delete below, which sets first back to the original self.
  QJObjectBase* found = count > 0 ? first : nullptr;
  QJKZL_DeleteWithIterator(&it, &first, &second);
  return found;
}

// Expects it to have been prepared by QJKZL_NewWithIterator, as it reads pOriginalSelf and leaves
// pList untouched when nothing matches.
int QJKZL_NewWithIteratorEx(SWithIterator* it, QJObjectBase** self, QJObjectBase** other, int object_index) {
  CObjectKZ* object = Object_Data(object_index);
  if (object == nullptr) return 0;
  // Leftovers from an earlier use would otherwise be counted and visited too.
  ClearHandledContainer();
  AddActiveInstances(object);
  AddChangingInstances(object);
  AddDeactivatingInstances(object);
  // Taken before draining, which brings the counter back to zero.
  const int count = g_HandledCount;
  if (count == 0) return 0;
  it->pList = AllocList(count);
  *other = it->pOriginalSelf;
  it->pCursor = DrainHandledInstances(it->pList, self);
  return count;
}

bool QJKZL_WithIteratorNext(SWithIterator* it, QJObjectBase** self, QJObjectBase**) {
  if (it->pList == nullptr) return false;
  // The cursor stands one past the next entry, so it moves down before reading; the null at the
  // bottom ends the walk.
  --it->pCursor;
  QJObjectBase* next = *it->pCursor;
  if (next == nullptr) {
    // Stay on the null entry so that a further call still answers false.
    ++it->pCursor;
    return false;
  }
  *self = next;
  return true;
}

void QJKZL_DeleteWithIterator(SWithIterator* it, QJObjectBase** self, QJObjectBase** other) {
  if (it->pList != nullptr) QJ_MEM_FREE(it->pList);
  it->pList = nullptr;
  it->pCursor = nullptr;
  *self = it->pOriginalSelf;
  *other = it->pOriginalOther;
}

// Nothing to set up: g_Handled links to itself from its static initialiser.
void InitialiseHandledContainer() {}

void ClearHandledContainer() {
  while (g_Handled.next != &g_Handled) Unlink(g_Handled.next);
  g_HandledCount = 0;
}

bool InstanceHandled(CInstance* instance) {
  InstanceListLink* node = NodeOf(instance);
  const bool wasIn = node->owner == &g_Handled;
  // An instance already present moves to the end instead of being entered twice, and the counter
  // stays right. Adding A, B and then A again leaves B, A with a count of 2.
  if (wasIn) Unlink(node);
  node->prev = g_Handled.prev;
  node->next = &g_Handled;
  g_Handled.prev->next = node;
  g_Handled.prev = node;
  node->owner = &g_Handled;
  ++g_HandledCount;
  return wasIn;
}

void HandleInstance(CInstance* instance) { InstanceHandled(instance); }

int CountInstances() {
  // Walks the links rather than trusting g_HandledCount, so the two can be compared.
  int count = 0;
  for (InstanceListLink* node = g_Handled.next; node != &g_Handled; node = node->next) ++count;
  return count;
}

void CheckInstances(int expected) {
  if (CountInstances() == expected) {
    dbg_csol->Output("CheckInstances %d is okay\n", expected);
    return;
  }
  dbg_csol->Output("CheckInstances %d is bad!!\n", expected);
  QJ_ASSERT(!"handled-instance container holds an unexpected number of instances");
}

// out needs room for as many entries as the container holds, or one if it is empty, in which case
// last is not written.
QJObjectBase** DrainHandledInstances(QJObjectBase** out, QJObjectBase** last) {
  *out++ = nullptr;
  while (g_Handled.next != &g_Handled) {
    InstanceListLink* node = g_Handled.next;
    CInstance* instance = InstanceOf(node);
    Unlink(node);
    // Tested after unlinking: an empty container now means this instance was the final one, which
    // goes to last instead of the list.
    if (g_Handled.next == &g_Handled)
      *last = instance;
    else
      *out++ = instance;
  }
  return out;
}

void AddActiveInstances(CObjectKZ* object) {
  for (InstanceListNode* node = object->m_AllInstances.head(); node != nullptr; node = node->next)
    if (node->item != nullptr && WithEligible(node->item)) HandleInstance(node->item);
}

void AddChangingInstances(CObjectKZ* object) { AddMatching(g_InstanceChangeArray, object); }
void AddDeactivatingInstances(CObjectKZ* object) { AddMatching(g_InstanceActivateDeactive, object); }
