// Reading and writing one variable of one object.
#include "Files/Code/ArrayAccess.h"
#include "Files/Code/Collector.h"
#include "Files/Code/ContextStack.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/ScriptError.h"
#include "Files/Variable/BuiltInVariables.h"
#include "Files/Variable/VariableAccess.h"
#include "Files/Variable/VariableAccessInternal.h"
#include "Files/Variable/VariableNames.h"

// Reads or writes one variable of one object whose owner is already resolved. Instance built-ins
// are split off first and go to their own getters and setters; other ids are cells of the object
// or of its prototypes. A read that finds no cell gives unset and false, unless prepareArray asks
// for an empty array to be created, while a write creates the cell. Writes through
// Variable_SetValue_Direct first pass the managed guard, which is steered by the globals below.
bool g_enableManagedObjects = false;
// A count rather than a switch: writes to managed objects are refused while it is above zero.
int g_nManagedObjectGuard = 0;
const char* g_managedObjectGuardError = "No error";

using namespace variable_access;

namespace variable_access {

RValue* OwnCellForWrite(QJObjectBase* object, int id) {
  // The unsigned cast turns a negative id into a very large one, so a single comparison rejects
  // both ends before indexing. Other ids go through InternalGetQJVar.
  if (object->m_qjvars != nullptr && static_cast<uint32_t>(id) < object->m_varsCapacity)
    return &object->m_qjvars[id];
  return object->InternalGetQJVar(id);
}

void MakeEmptyArray(RValue* cell, QJObjectBase* holder) {
  FREE_RValue(cell);
  RefDynamicArrayOfRValue* array = ARRAY_RefAlloc();
  // The new array takes the current owner token at once, the same token that Variable_PeekMember
  // gives to an array whose token is still 0.
  array->m_Owner = g_CurrentArrayOwner;
  RValue_SetArray(cell, array);
  DeterminePotentialRoot(holder, array->m_pOwner);
}

}  // namespace variable_access

namespace {

bool ReadCell(RValue* result, RValue* cell, QJObjectBase* container, QJObjectBase* object, int arrayIndex,
              bool prepareArray, bool partOfSet) {
  // GET_RValue receives the container through a global. Restoring the saved one keeps an outer
  // read correct when this read happens inside it.
  QJObjectBase* saved = g_pGetRValueContainer;
  g_pGetRValueContainer = container;
  const bool answer = GET_RValue(result, cell, object, arrayIndex, prepareArray, partOfSet);
  g_pGetRValueContainer = saved;
  return answer;
}

// True means that an error was raised and the store must not happen. Two cases are refused in a
// managed object: a write while the guard count is above zero, and a reference to a live instance
// that is not managed.
bool ManagedGuardRefuses(QJObjectBase* object, int id, RValue* value) {
  if (!g_enableManagedObjects || !IsInstance(object)) return false;
  const int objectIndex = World().ObjectIndex(object);
  if (!World().ObjectManaged(objectIndex)) return false;
  if (g_nManagedObjectGuard > 0) {
    QJError("Writing to variable '%s' in managed object '%s' which is read-only. %s",
            Code_Variable_Find_Name(object, id), ObjectNameOrNull(objectIndex), g_managedObjectGuardError);
    return true;
  }
  if (value->Kind() == VALUE_REF) {
    QJObjectBase* referenced = LiveInstanceById(value->v32);
    if (referenced != nullptr && (World().Flags(referenced) & INSTANCE_FLAG_MANAGED) == 0) {
      QJError("Writing reference to unmanaged object '%s' to variable '%s' in managed object '%s'.",
              ObjectNameOrNull(World().ObjectIndex(referenced)), Code_Variable_Find_Name(object, id),
              ObjectNameOrNull(objectIndex));
      return true;
    }
  }
  return false;
}

}  // namespace

bool Variable_GetValue_Direct(QJObjectBase* object, int id, int arrayIndex, RValue* result, bool prepareArray,
                              bool partOfSet) {
  // -1 is what a failed name lookup gives: it names no variable.
  if (object == nullptr || id < 0) {
    FREE_RValue(result);
    RValue_SetUnset(result);
    return false;
  }
  // Built-ins are tested before members, so a built-in id does not reach the cells of an instance.
  if (IsInstanceBuiltIn(object, id))
    return Variable_GetBuiltIn_Direct(AsInstance(object), id, arrayIndex, result);
  return ReadMemberVariable(object, id, arrayIndex, result, prepareArray, partOfSet);
}

// A shortcut for simple values. False does not mean that the variable is missing: built-ins,
// inherited members and values needing a full read are refused too, so the caller must fall back
// to that.
bool Variable_ReadPlainMember(QJObjectBase* object, int id, RValue* result) {
  if (object == nullptr || id < 0 || IsInstanceBuiltIn(object, id)) return false;
  RValue* cell = OwnCell(object, id);
  if (cell == nullptr || !IsPlainRead(cell, ARRAY_INDEX_NO_INDEX)) return false;
  // The result is overwritten without being freed, unlike in Variable_GetValue_Direct, so it must
  // not hold a value that still needs releasing.
  RValue_SetUnset(result);
  RValue_Assign(result, cell);
  return true;
}

// Returns the cell itself, not a copy, so the pointer is good only while the object's storage
// stays as it is. Null covers every case that needs the full read, not just an absent member.
const RValue* Variable_PeekMember(QJObjectBase* object, int id) {
  if (object == nullptr || id < 0 || IsInstanceBuiltIn(object, id)) return nullptr;
  const RValue* cell = OwnCell(object, id);
  if (cell == nullptr) return nullptr;
  if (IsPlainRead(cell, ARRAY_INDEX_NO_INDEX)) return cell;
  if (cell->Kind() != VALUE_ARRAY) return nullptr;
  // The token a whole read (and the copy it makes) gives an array.
  RefDynamicArrayOfRValue* array = cell->pRefArray;
  if (array != nullptr && g_fCopyOnWriteEnabled && array->m_Owner == 0) array->m_Owner = g_CurrentArrayOwner;
  return cell;
}

namespace variable_access {

bool ReadFoundCell(QJObjectBase* object, RValue* cell, int id, int arrayIndex, RValue* result,
                   bool prepareArray, bool partOfSet) {
  if (cell != nullptr) return ReadCell(result, cell, object, object, arrayIndex, prepareArray, partOfSet);
  // The prototype chain. (The interpreter's static object of the running code
  // unit would follow an object without a prototype; compiled code has none.)
  for (QJObjectBase* holder = object->m_pPrototype; holder != nullptr; holder = holder->m_pPrototype) {
    cell = OwnCell(holder, id);
    // The holder is the container of the cell, but the read still runs for the object that was
    // asked.
    if (cell != nullptr) return ReadCell(result, cell, holder, object, arrayIndex, prepareArray, partOfSet);
  }
  if (!prepareArray) {
    FREE_RValue(result);
    RValue_SetUnset(result);
    return false;
  }
  // The array is created on the object itself, never on a prototype, so other objects sharing that
  // prototype do not see it.
  cell = OwnCellForWrite(object, id);
  MakeEmptyArray(cell, object);
  return ReadCell(result, cell, object, object, arrayIndex, prepareArray, partOfSet);
}

}  // namespace variable_access

bool Variable_SetValue_Direct(QJObjectBase* object, int id, int arrayIndex, RValue* value) {
  if (object == nullptr || id < 0) return false;
  // The guard has already raised its error, so the refused write is reported as handled.
  if (ManagedGuardRefuses(object, id, value)) return true;
  if (IsInstanceBuiltIn(object, id)) {
    if (builtin_variables[id].f_set != nullptr) {
      return Variable_SetBuiltIn_Direct(AsInstance(object), id, arrayIndex, value);
    }
    QJError("unable to set built in variable %s\n", Variable_BuiltIn_Find_Name(id));
    return false;
  }
  ContextStackScope scope(object);
  RValue* cell = OwnCell(object, id);
  // Only the nearest prototype is looked at. An inherited value that is not a property stays as it
  // is, and the object gets a cell of its own that hides it.
  if (cell == nullptr && object->m_pPrototype != nullptr) {
    // A property on the prototype takes the write, so its setter applies.
    RValue* inherited = OwnCell(object->m_pPrototype, id);
    if (inherited != nullptr && inherited->Kind() == VALUE_OBJECT && inherited->pObj != nullptr &&
        inherited->pObj->m_kind == OBJECT_KIND_PROPERTY) {
      cell = inherited;
    }
  }
  if (cell == nullptr) cell = OwnCellForWrite(object, id);
  SET_RValue(cell, value, object, arrayIndex);
  return true;
}
