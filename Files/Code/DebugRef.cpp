/*
 * Resolves debug-view references afresh on each access. Get and Set either start from a weakly
 * held owner's variable slot or first read the parent reference, recursively, and then pick an
 * element or member of that value. Nothing read is cached, so a reference follows its variable as
 * it changes, and a broken link anywhere in the parent chain comes back as false. The create
 * functions turn table indices into pointers, compose a display name and enter the new reference
 * into the table, which owns it until DebugRef_Reset.
 */
#include "Files/Code/DebugRef.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "Files/Code/ArrayAccess.h"
#include "Files/Code/GCObjectContainer.h"
#include "Files/Code/QJMemory.h"
#include "Files/Code/QJRValue.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/RefTypes.h"
#include "Files/Code/WeakRef.h"
#include "Files/Variable/VariableAccess.h"

DBGRef** g_ppDbgRefs = nullptr;
int g_numDbgRefs = 0;
int g_capacityDbgRefs = 0;

namespace {

char* CopyText(const std::string& text) {
  char* copy = new char[text.size() + 1];
  std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

// "hp" with index 3 becomes "hp@3"; a negative index, kDbgRefNoIndex included, leaves the name as
// it is.
std::string WithIndex(const char* name, int index) {
  std::string text = name != nullptr ? name : "";
  if (index >= 0) {
    text += '@';
    text += std::to_string(index);
  }
  return text;
}

std::string WithIndexRef(const char* name, const DBGRef* indexRef) {
  std::string text = name != nullptr ? name : "";
  text += "@";
  if (indexRef != nullptr && indexRef->m_pName != nullptr) text += indexRef->m_pName;
  return text;
}

// The object a parent's value holds: a struct, or an instance by reference.
QJObjectBase* ObjectOf(const RValue& value) {
  if (value.Kind() == VALUE_OBJECT) return value.pObj;
  if (value.Kind() == VALUE_REF && RefTypeOf(value.v64) == REFTYPE_INSTANCE) return value.asObject();
  return nullptr;
}

// An index reference's value as an element index; false when it is no number.
bool IndexOf(const RValue& value, int* index) {
  // Fractions are dropped, so 2.9 selects element 2.
  double number;
  if (!DebugRef_NumberOf(value, &number)) return false;
  *index = DebugRef_ToInt32(number);
  return true;
}

// Elements outside the array fail instead of reaching the runtime's
// out-of-range report: a control drawn every frame must not raise errors.
bool ReadElement(const RValue& array, int index, RValue* out) {
  // Without an index the reference means the array as a whole.
  if (index == kDbgRefNoIndex) {
    RValue_Assign(out, &array);
    return true;
  }
  const RefDynamicArrayOfRValue* record = array.pRefArray;
  if (record == nullptr || index < 0 || index >= record->m_length || record->m_Array == nullptr) return false;
  RValue_Assign(out, &record->m_Array[index]);
  return true;
}

// Stores into an element of the array parent reads; when the store had to
// take a private copy (the array is shared), the copy goes back through the
// parent so the write is not lost.
bool WriteElement(const DBGRef* parent, RValue* array, int index, RValue* value) {
  if (index == kDbgRefNoIndex) return parent->Set(value);
  RefDynamicArrayOfRValue* record = array->pRefArray;
  if (record == nullptr || index < 0 || index >= record->m_length ||
      (record->m_flags & ARRAY_FLAG_IMMUTABLE) != 0)
    return false;
  SET_RValue(array, value, record->m_pOwner, index);
  // The parent's Set may itself come back through WriteElement. For nested arrays, a new copy of
  // an inner row is stored into the outer array, and if that was shared too, its copy goes on up
  // towards the owner's variable.
  if (array->pRefArray != record) return parent->Set(array);
  return true;
}

}  // namespace

DBGRef::DBGRef(const char* name, QJObjectBase* owner, int slot, DBGRef* indexRef)
    : m_pIndexRef(indexRef), m_slot(slot), m_pName(CopyText(name != nullptr ? name : "")) {
  // With a null owner m_pOwner stays null, and Get and Set then return false.
  if (owner != nullptr) {
    m_pOwner = WeakRef_Create(owner);
    // The weak reference object itself must outlive every collection.
    AddGlobalObject(m_pOwner);
  }
}

DBGRef::DBGRef(const char* name, DBGRef* parent, DBGRef* indexRef, int slot, int arrayIndex)
    : m_pParent(parent),
      m_pIndexRef(indexRef),
      m_slot(slot),
      m_arrayIndex(arrayIndex),
      m_pName(CopyText(name != nullptr ? name : "")) {}

// The parent and index reference are only borrowed and are not touched here, so DebugRef_Reset may
// delete references in any order.
DBGRef::~DBGRef() {
  // The weak reference goes back to the collector, which frees it.
  if (m_pOwner != nullptr) RemoveGlobalObject(m_pOwner);
  delete[] m_pName;
}

bool DBGRef::Get(RValue* out) const {
  if (m_pParent != nullptr) {
    QJRValue parent;
    if (!m_pParent->Get(&parent)) return false;
    if (m_pIndexRef != nullptr) {
      if (parent.Kind() != VALUE_ARRAY) return false;
      QJRValue read;
      int index;
      // Under a parent, an unreadable or non-numeric index fails the whole read; the owner path
      // below falls back to m_arrayIndex instead.
      if (!m_pIndexRef->Get(&read) || !IndexOf(read, &index)) return false;
      return ReadElement(parent, index, out);
    }
    // An array parent is indexed and m_slot ignored; the slot matters only when the parent holds a
    // struct or instance.
    if (parent.Kind() == VALUE_ARRAY) return ReadElement(parent, m_arrayIndex, out);
    QJObjectBase* object = ObjectOf(parent);
    if (object == nullptr || m_slot < 0) return false;
    return Variable_GetValue_Direct(object, m_slot, m_arrayIndex, out, false, false);
  }
  int index = m_arrayIndex;
  if (m_pIndexRef != nullptr) {
    QJRValue value;
    int read;
    if (m_pIndexRef->Get(&value) && IndexOf(value, &read)) index = read;
  }
  QJObjectBase* object = m_pOwner != nullptr ? m_pOwner->Target() : nullptr;
  if (object == nullptr || m_slot < 0) return false;
  // kDbgRefNoIndex is itself negative, so it has to be let through before other negative indices
  // are refused.
  if (index != kDbgRefNoIndex && index < 0) return false;
  return Variable_GetValue_Direct(object, m_slot, index, out, false, false);
}

bool DBGRef::Set(RValue* value) const {
  if (m_pParent != nullptr) {
    QJRValue parent;
    if (!m_pParent->Get(&parent)) return false;
    if (m_pIndexRef != nullptr) {
      if (parent.Kind() != VALUE_ARRAY) return false;
      QJRValue read;
      int index;
      if (!m_pIndexRef->Get(&read) || !IndexOf(read, &index)) return false;
      // Passes the parent reference along with the value read from it, since a private copy made
      // by the store has to be written back through that reference.
      return WriteElement(m_pParent, &parent, index, value);
    }
    if (parent.Kind() == VALUE_ARRAY) return WriteElement(m_pParent, &parent, m_arrayIndex, value);
    QJObjectBase* object = ObjectOf(parent);
    if (object == nullptr || m_slot < 0) return false;
    return Variable_SetValue_Direct(object, m_slot, m_arrayIndex, value);
  }
  int index = m_arrayIndex;
  if (m_pIndexRef != nullptr) {
    QJRValue read;
    int number;
    if (m_pIndexRef->Get(&read) && IndexOf(read, &number)) index = number;
  }
  // Target is looked up on each call, as the owner may have been collected since the last one.
  QJObjectBase* object = m_pOwner != nullptr ? m_pOwner->Target() : nullptr;
  if (object == nullptr || m_slot < 0) return false;
  if (index != kDbgRefNoIndex && index < 0) return false;
  return Variable_SetValue_Direct(object, m_slot, index, value);
}

bool DebugRef_NumberOf(const RValue& value, double* out) {
  switch (value.Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL:
      *out = value.val;
      return true;
    case VALUE_INT32:
      *out = value.v32;
      return true;
    case VALUE_INT64:
      *out = double(value.v64);
      return true;
    default:
      return false;
  }
}

int32_t DebugRef_ToInt32(double number) {
  // NaN goes first because it fails both comparisons below. The bounds are tested before the cast
  // since converting an out-of-range double is undefined; 3e9 gives 2147483647.
  if (std::isnan(number)) return 0;
  if (number <= double(INT32_MIN)) return INT32_MIN;
  if (number >= double(INT32_MAX)) return INT32_MAX;
  return int32_t(number);
}

int SetDbgRefSlot(DBGRef* ref) {
  for (int i = 0; i < g_numDbgRefs; ++i) {
    if (g_ppDbgRefs[i] == nullptr) {
      g_ppDbgRefs[i] = ref;
      return i;
    }
  }
  if (g_numDbgRefs >= g_capacityDbgRefs) {
    // Grows by half, with a floor of 10 entries in the sum: the first allocation holds 15, then
    // 22, then 33.
    const int capacity = (g_numDbgRefs > 10 ? g_numDbgRefs : 10) * 3 / 2;
    g_ppDbgRefs = static_cast<DBGRef**>(QJRealloc(g_ppDbgRefs, sizeof(DBGRef*) * size_t(capacity)));
    // Reallocation leaves the new tail uninitialised; clearing it keeps unused entries null.
    for (int i = g_capacityDbgRefs; i < capacity; ++i) g_ppDbgRefs[i] = nullptr;
    g_capacityDbgRefs = capacity;
  }
  g_ppDbgRefs[g_numDbgRefs] = ref;
  return g_numDbgRefs++;
}

DBGRef* DebugRef_Find(int index) {
  if (index < 0 || index >= g_numDbgRefs) return nullptr;
  return g_ppDbgRefs[index];
}

int Debug_CreateRef(const char* name, QJObjectBase* owner, int slot, int arrayIndex) {
  auto* ref = new DBGRef(WithIndex(name, arrayIndex).c_str(), owner, slot, nullptr);
  // The owner constructor takes no element index, so it is set here, before the reference enters
  // the table.
  ref->m_arrayIndex = arrayIndex;
  return SetDbgRefSlot(ref);
}

int Debug_CreateRefDBIndex(const char* name, QJObjectBase* owner, int slot, int indexRef) {
  // An index that names no reference gives null, and the result then reads the variable without an
  // element index.
  DBGRef* index = DebugRef_Find(indexRef);
  return SetDbgRefSlot(new DBGRef(WithIndexRef(name, index).c_str(), owner, slot, index));
}

// Slot -1 means this form can only reach into an array; if the parent holds a struct, Get and Set
// return false.
int Debug_CreateRef(int parent, int arrayIndex) { return Debug_CreateRef(parent, -1, arrayIndex); }

int Debug_CreateRef(int parent, int slot, int arrayIndex) {
  DBGRef* from = DebugRef_Find(parent);
  const std::string name = WithIndex(from != nullptr ? from->m_pName : "", arrayIndex);
  // If parent names no reference, from is null and the new entry has neither parent nor owner. It
  // still gets a handle, but reads and writes through it return false.
  return SetDbgRefSlot(new DBGRef(name.c_str(), from, nullptr, slot, arrayIndex));
}

int Debug_CreateRef2(int parent, int indexRef) {
  DBGRef* from = DebugRef_Find(parent);
  DBGRef* index = DebugRef_Find(indexRef);
  const std::string name = WithIndexRef(from != nullptr ? from->m_pName : "", index);
  return SetDbgRefSlot(new DBGRef(name.c_str(), from, index, -1, kDbgRefNoIndex));
}

int HandleOwner_DebugRefCapacity() { return g_capacityDbgRefs; }

void DebugRef_Reset() {
  for (int i = 0; i < g_numDbgRefs; ++i) delete g_ppDbgRefs[i];
  QJFree(g_ppDbgRefs);
  g_ppDbgRefs = nullptr;
  // Clearing the counts with the pointer lets the next SetDbgRefSlot start a new table at index 0,
  // so handles from before the reset must not be kept.
  g_numDbgRefs = g_capacityDbgRefs = 0;
}
