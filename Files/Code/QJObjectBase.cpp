/*
 * Creates or recycles script objects, finds and writes their members, and marks and tears them
 * down for the collector. Members sit either in a flat array indexed by member id or in a map of
 * separately allocated cells, so lookups, marking and freeing handle both forms. Alloc pops a free
 * list or constructs, then takes a slot; that slot number later selects the object's bit in the
 * mark bitmap. Marking compares a per-object counter with the shared collection counter, so no
 * marks need clearing between collections. Before a full free, PreFree must cut the object loose
 * from its weak references.
 */
#include "Files/Code/QJObjectBase.h"

#include <cstddef>
#include <cstring>
#include <typeinfo>

#include "Files/Base/MemoryManager.h"
#include "Files/Code/ArrayAccess.h"
#include "Files/Code/Collector.h"
#include "Files/Code/CollectorInternal.h"
#include "Files/Code/ContextStack.h"
#include "Files/Code/Nursery.h"
#include "Files/Code/ObjectMemberRelease.h"
#include "Files/Code/QJMemory.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/RefString.h"
#include "Files/Code/ScriptError.h"
#include "Files/Code/ScriptRef.h"
#include "Files/Code/SlotTable.h"
#include "Files/Code/StructVarsMap.h"
#include "Files/Code/WeakRef.h"
#include "Files/Variable/VariableAccess.h"
#include "Files/Variable/VariableNames.h"

// The collector's walks read one header line per object (see the header):
// the fields they use must stay in the first 64 bytes.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(offsetof(QJObjectBase, m_kind) + sizeof(int32_t) <= 64 &&
                  offsetof(QJObjectBase, m_slot) + sizeof(int32_t) <= 64 &&
                  offsetof(QJObjectBase, m_numWeakRefs) + sizeof(uint32_t) <= 64,
              "the collector's fields share the header's first cache line");
#pragma GCC diagnostic pop

QJObjectBase* QJObjectBase::ms_pFreeList[OBJECT_KIND_MAX] = {};
// Starts at 1 because new objects carry a mark counter of 0: an object never marked must not look
// marked in the first collection.
uint32_t QJObjectBase::ms_currentCounter = 1;

namespace {

// Every field is written here, since nothing is assumed about the contents of a cell from
// GetRValue. The kind is the owner's initKind, so a member just created reads as that owner's
// notion of an empty value.
RValue* NewCell(int initKind) {
  RValue* cell = GetRValue();
  cell->v64 = 0;
  cell->flags = 0;
  cell->kind = static_cast<uint32_t>(initKind);
  return cell;
}

}  // namespace

int QJObject_MemberIdOfName(const char* name) {
  int id = Code_Variable_FindAlloc_Slot_From_Name(nullptr, name);
  // The negative id is still returned after the error, and callers test for it before using it as
  // a key or an index.
  if (id < 0) QJError("internal error: no member id for \"%s\"", name ? name : "");
  return id;
}

QJObjectBase::QJObjectBase(int count, int initKind)
    : m_numVars(static_cast<uint32_t>(count)),
      m_varsCapacity(static_cast<uint32_t>(count)),
      m_createCounter(ms_currentCounter),
      m_initKind(initKind) {}

QJObjectBase::~QJObjectBase() {
  // Objects deleted outside a sweep (instances at shutdown) leave no address
  // behind in the root sets or the mark queue.
  if ((m_flags & OBJECT_FLAG_IN_ROOT_SET) != 0) RemoveGCRoot(this);
  if ((m_flags & OBJECT_FLAG_IN_MARK_QUEUE) != 0) GC_ForgetQueued(this);
  ReleaseFlatMembers(this);
  if (m_qjvarsMap != nullptr) {
    // Walks the whole capacity, as occupied elements may lie anywhere; hash 0 means an empty
    // element. The cells are blocks of their own, so each value is released and its cell handed
    // back before the map that points to them goes.
    for (int i = 0; i < m_qjvarsMap->capacity(); ++i) {
      StructVarsMap::Element& element = m_qjvarsMap->ElementAt(i);
      if (element.hash == 0) continue;
      ReleaseCell(element.cell);
      FreeRValue(element.cell, nullptr);
    }
    delete m_qjvarsMap;
    m_qjvarsMap = nullptr;
  }
  QJFree(m_pWeakRefs);
  m_pWeakRefs = nullptr;
  m_numWeakRefs = 0;
  m_pPrototype = nullptr;
}

void* QJObjectBase::operator new(size_t size) { return QJ_MEM_ALLOC_ZERO(size); }

void QJObjectBase::operator delete(void* block) { QJ_MEM_FREE(block); }

void QJObjectBase::TakeSlot() {
  m_slot = g_slotObjects.allocSlot(this, g_GCrangestart, g_GCrangeend);
  m_GCgen = GetNewObjGCGen();
  m_createCounter = ms_currentCounter;
  // Comes last, when the slot, generation and creation counter are already set.
  GC_NoteNewObject(this);
}

QJObjectBase* QJObjectBase::Alloc(uint32_t count, int initKind, int kind, bool withFlatArray) {
  QJObjectBase* object = nullptr;
  // The range test must precede the list access, because kind is used directly as an index; a kind
  // outside the range just gets a newly constructed object.
  if (kind >= 0 && kind < OBJECT_KIND_MAX && ms_pFreeList[kind] != nullptr) {
    object = ms_pFreeList[kind];
    ms_pFreeList[kind] = object->m_pNext;
    if (ms_pFreeList[kind] != nullptr) ms_pFreeList[kind]->m_pPrev = nullptr;
    if (object->m_varsCapacity < count) {
      if (withFlatArray && object->m_qjvars != nullptr) {
        object->m_qjvars = static_cast<RValue*>(QJRealloc(object->m_qjvars, sizeof(RValue) * count));
        // Clears only the added tail and keeps the old entries. Growing from capacity 2 to count 5
        // zeroes entries 2 to 4. It has to run before m_varsCapacity is raised, which still holds
        // the old size here.
        std::memset(&object->m_qjvars[object->m_varsCapacity], 0,
                    sizeof(RValue) * (count - object->m_varsCapacity));
      }
      object->m_varsCapacity = count;
    }
    // A recycled object skips the constructor, so the count, initial kind, links and prototype
    // left from its former life are overwritten by hand.
    object->m_numVars = count;
    object->m_initKind = initKind;
    object->m_kind = kind;
    object->m_pNext = nullptr;
    object->m_pPrev = nullptr;
    object->m_pPrototype = nullptr;
    if (initKind != VALUE_UNDEFINED && object->m_qjvars != nullptr) {
      for (uint32_t i = 0; i < count; ++i) object->m_qjvars[i].kind = static_cast<uint32_t>(initKind);
    }
  } else {
    object = new QJObjectBase(static_cast<int>(count), initKind);
    object->m_kind = kind;
  }
  if (withFlatArray && object->m_qjvars == nullptr && count > 0) {
    object->m_qjvars = static_cast<RValue*>(QJAlloc(sizeof(RValue) * count));
    std::memset(object->m_qjvars, 0, sizeof(RValue) * count);
    object->m_varsCapacity = count;
    // The zero fill leaves each kind at 0, so any initKind other than VALUE_UNDEFINED is stamped
    // on every entry.
    if (initKind != VALUE_UNDEFINED) {
      for (uint32_t i = 0; i < count; ++i) object->m_qjvars[i].kind = static_cast<uint32_t>(initKind);
    }
  }
  // Both paths meet here: a recycled object needs a new slot just as a constructed one does, and
  // its creation counter is renewed too.
  object->TakeSlot();
  object->m_flags = OBJECT_FLAG_EXTENSIBLE;
  return object;
}

void QJObjectBase::AllocVars() {
  if (m_qjvarsMap == nullptr) m_qjvarsMap = new StructVarsMap();
}

RValue* QJObjectBase::InternalGetQJVar(int id) {
  AllocVars();
  RValue* cell = m_qjvarsMap->Find(id);
  if (cell != nullptr) return cell;
  // The new cell goes into the map before it is returned, so the map owns it and a second call
  // with the same id yields the same cell.
  cell = NewCell(m_initKind);
  m_qjvarsMap->Insert(id, cell);
  return cell;
}

RValue* QJObjectBase::InternalReadQJVar(int id) const {
  return m_qjvarsMap != nullptr ? m_qjvarsMap->Find(id) : nullptr;
}

// The nearest object that has a cell for id wins, even if the value in that cell is unset. When
// the whole chain has none, the cell is created on the starting object, so reading an absent
// member adds it to the own map.
RValue* QJObjectBase::InternalGetQJVarRef(int id) {
  for (QJObjectBase* object = this; object != nullptr; object = object->m_pPrototype) {
    RValue* cell = object->InternalReadQJVar(id);
    if (cell == nullptr) continue;
    if (IsPropertyValue(cell)) {
      // Reads see the property's value, not the property object.
      RValue* copy = static_cast<RValue*>(NurseryAlloc(sizeof(RValue)));
      RValue_SetUndefined(copy);
      // Passes the object the read began on, not the prototype that holds the property, so an
      // inherited getter works on the receiver.
      GET_RValue(copy, cell, this, ARRAY_INDEX_NO_INDEX, false, false);
      return copy;
    }
    return cell;
  }
  return InternalGetQJVar(id);
}

RValue* QJObjectBase::InternalGetQJVarRefL(int id) { return InternalGetQJVar(id); }

bool QJObjectBase::MarkThisOnly4GC(uint32_t* bitmap, int slotCount) {
  if (m_markCounter == ms_currentCounter) return false;
  m_markCounter = ms_currentCounter;
  // One bit per slot, 32 to a word: slot 37 sets bit 5 of word 1. Slots outside the bitmap,
  // including the -1 of an object without a slot, are skipped.
  if (bitmap != nullptr && m_slot >= 0 && m_slot < slotCount) bitmap[m_slot >> 5] |= 1u << (m_slot & 31);
  return true;
}

bool QJObjectBase::Mark4GC(uint32_t* bitmap, int slotCount) {
  // Objects of a generation above g_MaxGen are left out of a partial collection unless g_IgnoreGen
  // is set. That override lasts for one object: it is cleared just below, before the references
  // are queued.
  if (!g_IgnoreGen && m_GCgen > g_MaxGen) return false;
  g_IgnoreGen = false;
  if (m_markCounter == ms_currentCounter) return false;
  // Set before any reference is queued, so an object that is reached again through a cycle returns
  // at the test above.
  m_markCounter = ms_currentCounter;
  ++g_objectstouched;
  // A survivor whose dispose ran may be disposed again once unreachable.
  m_flags &= ~OBJECT_FLAG_DISPOSED;
  // A method object holds these three references in fields of its own, outside the member storage
  // walked below.
  if (m_kind == OBJECT_KIND_SCRIPTREF) {
    auto* method = static_cast<CScriptRef*>(this);
    AddGCRefRValue(&method->m_tag, this);
    AddGCRefRValue(&method->m_boundThis, this);
    AddGCRefObj(method->m_pStaticObject, false, this);
  }
  if (bitmap != nullptr && m_slot >= 0 && m_slot < slotCount) bitmap[m_slot >> 5] |= 1u << (m_slot & 31);
  AddGCRefObj(m_pPrototype, false, this);
  if (m_qjvarsMap != nullptr) {
    // Stops at the last occupied element: a small struct's members sit in
    // the first of its element lines, and the marker waits on every line it
    // reads.
    int left = m_qjvarsMap->count();
    for (int i = 0; left > 0 && i < m_qjvarsMap->capacity(); ++i) {
      const StructVarsMap::Element& element = m_qjvarsMap->ElementAt(i);
      if (element.hash == 0) continue;
      --left;
      AddGCRefRValue(element.cell, this);
    }
  }
  if (m_qjvars != nullptr) {
    // Bounded by m_numVars rather than the capacity: a recycled array can be longer than the count
    // in use.
    for (uint32_t i = 0; i < m_numVars; ++i) AddGCRefRValue(&m_qjvars[i], this);
  }
  // A weak reference lives at least as long as its target.
  for (uint32_t i = 0; i < m_numWeakRefs; ++i) AddGCRefObj(m_pWeakRefs[i], false, this);
  return true;
}

// Marks one level down and goes no further: the children are neither queued nor searched. Null
// object pointers are passed over, and other kinds of value hold nothing to mark here.
void QJObjectBase::MarkOnlyChildren4GC(uint32_t* bitmap, int slotCount) {
  if (m_pPrototype != nullptr) m_pPrototype->MarkThisOnly4GC(bitmap, slotCount);
  auto markValue = [&](const RValue* value) {
    const uint32_t k = value->Kind();
    if ((k == VALUE_OBJECT || k == VALUE_ACCESSOR) && value->pObj != nullptr) {
      value->pObj->MarkThisOnly4GC(bitmap, slotCount);
    }
  };
  if (m_qjvarsMap != nullptr) {
    for (int i = 0; i < m_qjvarsMap->capacity(); ++i) {
      const StructVarsMap::Element& element = m_qjvarsMap->ElementAt(i);
      if (element.hash != 0) markValue(element.cell);
    }
  }
  if (m_qjvars != nullptr) {
    for (uint32_t i = 0; i < m_numVars; ++i) markValue(&m_qjvars[i]);
  }
}

void QJObjectBase::Free(bool keepMap) {
  // Must come before FreeVars, so that weak references drop this object while it is still whole.
  PreFree();
  FreeVars(this, keepMap, nullptr);
}

// Does not run PreFree, unlike Free; detaching the weak references is a separate call.
void QJObjectBase::ThreadFree(bool keepMap, GCContext* context) { FreeVars(this, keepMap, context); }

void QJObjectBase::PreFree() {
  for (uint32_t i = 0; i < m_numWeakRefs; ++i) m_pWeakRefs[i]->DetachReference(this);
  QJFree(m_pWeakRefs);
  // Pointer and count are reset together, so a later PreFree or the destructor finds nothing left
  // to walk or free.
  m_pWeakRefs = nullptr;
  m_numWeakRefs = 0;
}

QJObjectBase* QJObjectBase::GetDispose() {
  // Asked of every unreachable object (array holders, most of them, have no
  // members at all): no name look-up for an object with nowhere to hold one.
  if (m_qjvars == nullptr && m_qjvarsMap == nullptr) return nullptr;
  const int id = Code_Variable_Find_Slot_From_Name(this, "@@Dispose@@");
  if (id < 0) return nullptr;
  const RValue* cell = nullptr;
  if (m_qjvars != nullptr) {
    // The member id doubles as the index into the flat array, so an id at or past the capacity
    // means the member is absent. Prototypes are not consulted for a dispose method.
    cell = static_cast<uint32_t>(id) < m_varsCapacity ? &m_qjvars[id] : nullptr;
  } else {
    cell = InternalReadQJVar(id);
  }
  return cell != nullptr && cell->Kind() == VALUE_OBJECT ? cell->pObj : nullptr;
}

// Looks at the own map alone: neither flat members nor prototypes count, and a cell whose value is
// unset counts as absent.
bool QJObjectBase::HasValue(const char* name) const {
  if (m_qjvarsMap == nullptr) return false;
  const int id = Code_Variable_Find_Slot_From_Name(const_cast<QJObjectBase*>(this), name);
  if (id < 0) return false;
  const RValue* cell = m_qjvarsMap->Find(id);
  return cell != nullptr && cell->Kind() != VALUE_UNSET;
}

RValue* QJObjectBase::FindValue(const char* name) const {
  const int id = Code_Variable_Find_Slot_From_Name(const_cast<QJObjectBase*>(this), name);
  if (id < 0) return nullptr;
  // An object with a flat array never falls back to its map here: with capacity 4, id 4 gives
  // null.
  if (m_qjvars != nullptr) return static_cast<uint32_t>(id) < m_varsCapacity ? &m_qjvars[id] : nullptr;
  return InternalReadQJVar(id);
}

RValue* QJObjectBase::FindOrAllocValue(const char* name) {
  const int id = QJObject_MemberIdOfName(name);
  if (id < 0) return nullptr;
  // An id beyond the flat array goes to the map instead, where the cell is created if needed.
  if (m_qjvars != nullptr && static_cast<uint32_t>(id) < m_varsCapacity) return &m_qjvars[id];
  return InternalGetQJVar(id);
}

void QJObjectBase::SetProperty(const char* name, bool unowned, TRoutine getter, TRoutine setter, int flags) {
  if (!IsExtensible()) return;
  const int id = QJObject_MemberIdOfName(name);
  if (id < 0) return;
  QJObjectBase* property = CreateProperty(unowned ? nullptr : this, getter, setter);
  RValue* cell = InternalGetQJVar(id);
  // The cell may already hold a value, which has to be released before the property object
  // overwrites it.
  FREE_RValue(cell);
  RValue_SetObject(cell, property);
  // Has to follow RValue_SetObject, which resets the flags to 0.
  cell->flags = static_cast<uint32_t>(flags);
  DeterminePotentialRoot(this, property);
}

// Copies the source's own mapped members; prototypes and flat members are not copied. With merge,
// members found only in the target stay and shared ids take the source's value: {1:a, 2:b} merged
// with {2:c} gives {1:a, 2:c}. Without merge, a target that already has members is an error and
// stays unchanged.
void QJObjectBase::AssignVars(QJObjectBase* source, bool merge) {
  if (source->m_qjvarsMap == nullptr) return;
  if (!merge && m_qjvarsMap != nullptr && m_qjvarsMap->count() != 0) {
    QJError("internal error: m_qjvarsMap == NULL");
    return;
  }
  // A recycled struct may bring back its emptied small map: it is reused.
  AllocVars();
  ContextStackScope scope(this);
  for (int i = 0; i < source->m_qjvarsMap->count(); ++i) {
    const StructVarsMap::Element* element = source->m_qjvarsMap->NthOccupied(i);
    if (element == nullptr) break;
    RValue* cell = GetRValue();
    COPY_RValue(cell, element->cell);
    // The copy is complete before the old value is released. The old key is then deleted ahead of
    // the insert, so that the id keeps a single element and nothing points to the freed cell.
    RValue* old = m_qjvarsMap->Find(element->id);
    if (old != nullptr) {
      ReleaseCell(old);
      FreeRValue(old, nullptr);
    }
    m_qjvarsMap->DeleteCheckKey(element->id);
    m_qjvarsMap->Insert(element->id, cell);
  }
}

void QJObjectBase::AddWeakReference(CWeakRef* weakRef) {
  for (uint32_t i = 0; i < m_numWeakRefs; ++i) {
    // Each weak reference is listed once, which lets DetachWeakReference stop at its first match.
    if (m_pWeakRefs[i] == weakRef) return;
  }
  m_pWeakRefs = static_cast<CWeakRef**>(QJRealloc(m_pWeakRefs, sizeof(CWeakRef*) * (m_numWeakRefs + 1)));
  m_pWeakRefs[m_numWeakRefs++] = weakRef;
  DeterminePotentialRoot(this, weakRef);
}

void QJObjectBase::DetachWeakReference(CWeakRef* weakRef) {
  for (uint32_t i = 0; i < m_numWeakRefs; ++i) {
    if (m_pWeakRefs[i] != weakRef) continue;
    // The last entry fills the gap, so order is not kept: removing A from [A, B, C] leaves [C, B].
    // The block keeps its size until the next add reallocates it or the object is freed.
    m_pWeakRefs[i] = m_pWeakRefs[m_numWeakRefs - 1];
    --m_numWeakRefs;
    return;
  }
}
