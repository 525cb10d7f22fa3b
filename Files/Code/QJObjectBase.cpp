#include "Files/Code/QJObjectBase.h"

#include <cstring>
#include <typeinfo>

#include "Files/Base/MemoryManager.h"
#include "Files/Code/ArrayAccess.h"
#include "Files/Code/CollectorStub.h"
#include "Files/Code/ContextStack.h"
#include "Files/Code/MemberNamesStub.h"
#include "Files/Code/Nursery.h"
#include "Files/Code/QJMemory.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/RefString.h"
#include "Files/Code/ScriptError.h"
#include "Files/Code/SlotTable.h"
#include "Files/Code/StructVarsMap.h"
#include "Files/Code/VariableAccessStub.h"
#include "Files/Code/WeakRef.h"

QJObjectBase* QJObjectBase::ms_pFreeList[OBJECT_KIND_MAX] = {};
uint32_t QJObjectBase::ms_currentCounter = 1;

namespace {

void ReleaseCell(RValue* cell) {
  FREE_RValue(cell);
  RValue_SetUndefined(cell);
}

void ReleaseFlatMembers(QJObjectBase* object) {
  if (object->m_qjvars != nullptr) {
    for (uint32_t i = 0; i < object->m_varsCapacity; ++i) ReleaseCell(&object->m_qjvars[i]);
    QJFree(object->m_qjvars);
    object->m_qjvars = nullptr;
  }
}

RValue* NewCell(int initKind) {
  RValue* cell = GetRValue();
  cell->v64 = 0;
  cell->flags = 0;
  cell->kind = static_cast<uint32_t>(initKind);
  return cell;
}

int IdOfName(const char* name) {
  int id = Code_Variable_FindAlloc_Slot_From_Name(nullptr, name);
  if (id < 0) QJError("internal error: no member id for \"%s\"", name ? name : "");
  return id;
}

}  // namespace

QJObjectBase::QJObjectBase(int count, int initKind)
    : m_numVars(static_cast<uint32_t>(count)),
      m_varsCapacity(static_cast<uint32_t>(count)),
      m_createCounter(ms_currentCounter),
      m_initKind(initKind) {}

QJObjectBase::~QJObjectBase() {
  ReleaseFlatMembers(this);
  if (m_qjvarsMap != nullptr) {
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
  int start = 0;
  int end = 0;
  GC_GetCollectionRange(&start, &end);
  m_slot = g_slotObjects.allocSlot(this, start, end);
  m_GCgen = GC_NewObjectGeneration();
  m_createCounter = ms_currentCounter;
  GC_UpdateGenerationRange(m_GCgen, m_slot);
}

QJObjectBase* QJObjectBase::Alloc(uint32_t count, int initKind, int kind, bool withFlatArray) {
  QJObjectBase* object = nullptr;
  if (kind >= 0 && kind < OBJECT_KIND_MAX && ms_pFreeList[kind] != nullptr) {
    object = ms_pFreeList[kind];
    ms_pFreeList[kind] = object->m_pNext;
    if (ms_pFreeList[kind] != nullptr) ms_pFreeList[kind]->m_pPrev = nullptr;
    if (object->m_varsCapacity < count) {
      if (withFlatArray && object->m_qjvars != nullptr) {
        object->m_qjvars = static_cast<RValue*>(QJRealloc(object->m_qjvars, sizeof(RValue) * count));
        std::memset(&object->m_qjvars[object->m_varsCapacity], 0, sizeof(RValue) * (count - object->m_varsCapacity));
      }
      object->m_varsCapacity = count;
    }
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
    if (initKind != VALUE_UNDEFINED) {
      for (uint32_t i = 0; i < count; ++i) object->m_qjvars[i].kind = static_cast<uint32_t>(initKind);
    }
  }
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
  cell = NewCell(m_initKind);
  m_qjvarsMap->Insert(id, cell);
  return cell;
}

RValue* QJObjectBase::InternalReadQJVar(int id) const {
  return m_qjvarsMap != nullptr ? m_qjvarsMap->Find(id) : nullptr;
}

RValue* QJObjectBase::InternalGetQJVarRef(int id) {
  for (QJObjectBase* object = this; object != nullptr; object = object->m_pPrototype) {
    RValue* cell = object->InternalReadQJVar(id);
    if (cell == nullptr) continue;
    if (IsPropertyValue(cell)) {
      // Reads see the property's value, not the property object.
      RValue* copy = static_cast<RValue*>(NurseryAlloc(sizeof(RValue)));
      RValue_SetUndefined(copy);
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
  if (bitmap != nullptr && m_slot >= 0 && m_slot < slotCount) bitmap[m_slot >> 5] |= 1u << (m_slot & 31);
  return true;
}

bool QJObjectBase::Mark4GC(uint32_t* bitmap, int slotCount) {
  // Queuing what the object refers to comes with the collector's mark queue.
  return MarkThisOnly4GC(bitmap, slotCount);
}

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
  PreFree();
  FreeVars(this, keepMap, nullptr);
}

void QJObjectBase::ThreadFree(bool keepMap, GCContext* context) { FreeVars(this, keepMap, context); }

void QJObjectBase::PreFree() {
  for (uint32_t i = 0; i < m_numWeakRefs; ++i) m_pWeakRefs[i]->DetachReference(this);
  QJFree(m_pWeakRefs);
  m_pWeakRefs = nullptr;
  m_numWeakRefs = 0;
}

QJObjectBase* QJObjectBase::GetDispose() {
  const int id = Code_Variable_Find_Slot_From_Name(this, "@@Dispose@@");
  if (id < 0) return nullptr;
  const RValue* cell = nullptr;
  if (m_qjvars != nullptr) {
    cell = static_cast<uint32_t>(id) < m_varsCapacity ? &m_qjvars[id] : nullptr;
  } else {
    cell = InternalReadQJVar(id);
  }
  return cell != nullptr && cell->Kind() == VALUE_OBJECT ? cell->pObj : nullptr;
}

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
  if (m_qjvars != nullptr) return static_cast<uint32_t>(id) < m_varsCapacity ? &m_qjvars[id] : nullptr;
  return InternalReadQJVar(id);
}

RValue* QJObjectBase::FindOrAllocValue(const char* name) {
  const int id = IdOfName(name);
  if (id < 0) return nullptr;
  if (m_qjvars != nullptr && static_cast<uint32_t>(id) < m_varsCapacity) return &m_qjvars[id];
  return InternalGetQJVar(id);
}

void QJObjectBase::SetProperty(const char* name, bool unowned, TRoutine getter, TRoutine setter, int flags) {
  if (!IsExtensible()) return;
  const int id = IdOfName(name);
  if (id < 0) return;
  QJObjectBase* property = CreateProperty(unowned ? nullptr : this, getter, setter);
  RValue* cell = InternalGetQJVar(id);
  FREE_RValue(cell);
  RValue_SetObject(cell, property);
  cell->flags = static_cast<uint32_t>(flags);
  DeterminePotentialRoot(this, property);
}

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
    if (m_pWeakRefs[i] == weakRef) return;
  }
  m_pWeakRefs = static_cast<CWeakRef**>(QJRealloc(m_pWeakRefs, sizeof(CWeakRef*) * (m_numWeakRefs + 1)));
  m_pWeakRefs[m_numWeakRefs++] = weakRef;
  DeterminePotentialRoot(this, weakRef);
}

void QJObjectBase::DetachWeakReference(CWeakRef* weakRef) {
  for (uint32_t i = 0; i < m_numWeakRefs; ++i) {
    if (m_pWeakRefs[i] != weakRef) continue;
    m_pWeakRefs[i] = m_pWeakRefs[m_numWeakRefs - 1];
    --m_numWeakRefs;
    return;
  }
}

// ---- member writers ----

RValue* QJObjectBase::AddCell(int id) {
  if (!IsExtensible() || id < 0) return nullptr;
  RValue* cell = (m_qjvars != nullptr && static_cast<uint32_t>(id) < m_varsCapacity) ? &m_qjvars[id]
                                                                                       : InternalGetQJVar(id);
  FREE_RValue(cell);
  return cell;
}

RValue* QJObjectBase::AddCellNamed(const char* name) {
  if (!IsExtensible()) return nullptr;
  return AddCell(IdOfName(name));
}

namespace {
RValue* Store(RValue* cell, uint32_t kind, int64_t payload, int flags) {
  if (cell == nullptr) return nullptr;
  cell->v64 = payload;
  cell->kind = kind;
  cell->flags = static_cast<uint32_t>(flags);
  return cell;
}
int64_t Bits(double number) {
  int64_t bits;
  std::memcpy(&bits, &number, sizeof bits);
  return bits;
}
}  // namespace

RValue* QJObjectBase::Add(int id, QJObjectBase* object, int flags) {
  RValue* cell = Store(AddCell(id), VALUE_OBJECT, reinterpret_cast<intptr_t>(object), flags);
  if (cell != nullptr && object != nullptr) DeterminePotentialRoot(this, object);
  return cell;
}
RValue* QJObjectBase::Add(int id, bool truth, int flags) {
  return Store(AddCell(id), VALUE_BOOL, Bits(truth ? 1.0 : 0.0), flags);
}
RValue* QJObjectBase::Add(int id, int number, int flags) {
  return Store(AddCell(id), VALUE_REAL, Bits(static_cast<double>(number)), flags);
}
RValue* QJObjectBase::Add(int id, double number, int flags) { return Store(AddCell(id), VALUE_REAL, Bits(number), flags); }
RValue* QJObjectBase::Add(int id, long long number, int flags) { return Store(AddCell(id), VALUE_INT64, number, flags); }
RValue* QJObjectBase::Add(int id, const char* text, int flags) {
  RValue* cell = AddCell(id);
  if (cell == nullptr) return nullptr;
  QJSetString(cell, text);
  cell->flags = static_cast<uint32_t>(flags);
  return cell;
}
RValue* QJObjectBase::Add(int id, void* pointer, int flags) {
  return Store(AddCell(id), VALUE_PTR, reinterpret_cast<intptr_t>(pointer), flags);
}
RValue* QJObjectBase::Add(int id, const RValue& value, int flags) {
  if (!IsExtensible() || id < 0) return nullptr;
  RValue* cell = (m_qjvars != nullptr && static_cast<uint32_t>(id) < m_varsCapacity) ? &m_qjvars[id]
                                                                                       : InternalGetQJVar(id);
  {
    ContextStackScope scope(this);
    RValue_Assign(cell, &value);  // releases the old value after reading the new one
  }
  cell->flags = static_cast<uint32_t>(flags);
  return cell;
}
RValue* QJObjectBase::AddNull(int id, int flags) { return Store(AddCell(id), VALUE_NULL, 0, flags); }
RValue* QJObjectBase::AddRef(int id, long long reference, int flags) {
  return Store(AddCell(id), VALUE_REF, reference, flags);
}

RValue* QJObjectBase::Add(const char* name, QJObjectBase* object, int flags) {
  return IsExtensible() ? Add(IdOfName(name), object, flags) : nullptr;
}
RValue* QJObjectBase::Add(const char* name, bool truth, int flags) {
  return IsExtensible() ? Add(IdOfName(name), truth, flags) : nullptr;
}
RValue* QJObjectBase::Add(const char* name, int number, int flags) {
  return IsExtensible() ? Add(IdOfName(name), number, flags) : nullptr;
}
RValue* QJObjectBase::Add(const char* name, double number, int flags) {
  return IsExtensible() ? Add(IdOfName(name), number, flags) : nullptr;
}
RValue* QJObjectBase::Add(const char* name, long long number, int flags) {
  return IsExtensible() ? Add(IdOfName(name), number, flags) : nullptr;
}
RValue* QJObjectBase::Add(const char* name, const char* text, int flags) {
  return IsExtensible() ? Add(IdOfName(name), text, flags) : nullptr;
}
RValue* QJObjectBase::Add(const char* name, void* pointer, int flags) {
  return IsExtensible() ? Add(IdOfName(name), pointer, flags) : nullptr;
}
RValue* QJObjectBase::Add(const char* name, const RValue& value, int flags) {
  return IsExtensible() ? Add(IdOfName(name), value, flags) : nullptr;
}
RValue* QJObjectBase::AddNull(const char* name, int flags) {
  return IsExtensible() ? AddNull(IdOfName(name), flags) : nullptr;
}
RValue* QJObjectBase::AddRef(const char* name, long long reference, int flags) {
  return IsExtensible() ? AddRef(IdOfName(name), reference, flags) : nullptr;
}

// ---- freeing ----

void QJObjectBase::Free(QJObjectBase* object, bool keepMap) {
  if (object == nullptr) return;
  if (object->m_kind == OBJECT_KIND_SCRIPTREF) {
    g_slotObjects.releaseSlot(object->m_slot);
    object->m_slot = -1;
    object->PreFree();
    delete object;
    return;
  }
  if (object->m_slot != -1) {
    g_slotObjects.releaseSlot(object->m_slot);
    object->m_slot = -1;
    object->m_GCgen = 0;
  }
  object->m_pPrototype = nullptr;
  object->m_class = nullptr;
  object->m_flags = OBJECT_FLAG_EXTENSIBLE;
  const int kind = object->m_kind;
  if (kind == OBJECT_KIND_STRUCT || kind == OBJECT_KIND_ACCESSOR || kind == OBJECT_KIND_PROPERTY) {
    object->Free(keepMap);
    object->m_pNext = ms_pFreeList[kind];
    object->m_pPrev = nullptr;
    if (ms_pFreeList[kind] != nullptr) ms_pFreeList[kind]->m_pPrev = object;
    ms_pFreeList[kind] = object;
    return;
  }
  // Subclasses delete themselves in their Free; a plain object made by Alloc
  // for another kind (a built-in prototype) is deleted here.
  const bool plain = typeid(*object) == typeid(QJObjectBase);
  object->Free(keepMap);
  if (plain) delete object;
}

void QJObjectBase::ThreadFree(QJObjectBase* object, bool keepMap, GCContext* context) {
  // The collector's own free lists come with the collector thread; without
  // one the object is finished here as on the main thread.
  const int kind = object->m_kind;
  if (kind == OBJECT_KIND_STRUCT || kind == OBJECT_KIND_ACCESSOR || kind == OBJECT_KIND_PROPERTY) {
    object->ThreadFree(keepMap, context);
    object->m_pNext = ms_pFreeList[kind];
    object->m_pPrev = nullptr;
    if (ms_pFreeList[kind] != nullptr) ms_pFreeList[kind]->m_pPrev = object;
    ms_pFreeList[kind] = object;
    return;
  }
  const bool plain = typeid(*object) == typeid(QJObjectBase);
  object->ThreadFree(keepMap, context);
  if (plain) delete object;
}

void QJObjectBase::FreeVars(QJObjectBase* object, bool keepMap, GCContext* context) {
  ReleaseFlatMembers(object);
  object->m_varsCapacity = 0;
  object->m_numVars = 0;
  StructVarsMap* map = object->m_qjvarsMap;
  if (map != nullptr) {
    for (int i = 0; i < map->capacity(); ++i) {
      StructVarsMap::Element& element = map->ElementAt(i);
      if (element.hash == 0) continue;
      // Strings and arrays go back on the main thread once the collector
      // thread hands them over; until then they are released here.
      ReleaseCell(element.cell);
      FreeRValue(element.cell, context);
    }
    if (keepMap && map->capacity() <= 8) {
      map->Clear();
    } else {
      delete map;
      object->m_qjvarsMap = nullptr;
    }
  }
  object->m_pPrototype = nullptr;
}

void QJObjectBase::FreeAll() {
  for (int kind = 0; kind < OBJECT_KIND_MAX; ++kind) {
    QJObjectBase* object = ms_pFreeList[kind];
    ms_pFreeList[kind] = nullptr;
    while (object != nullptr) {
      QJObjectBase* next = object->m_pNext;
      delete object;
      object = next;
    }
  }
}
