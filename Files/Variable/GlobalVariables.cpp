/*
 * Reads, writes, deletes and declares script variables by id. The global routines work on
 * g_pGlobal alone and answer false or return at once until Variable_CreateGlobalObject has made
 * it. The scope routines start at g_pScopeHead and follow m_pPrev outward to find which object
 * holds the variable. Stores from either group end in StoreKeepingFlags, except a scope store that
 * meets an accessor. The declaration flags in globdecl are a separate byte array that neither
 * needs nor touches the global object.
 */
#include "Files/Variable/GlobalVariables.h"

#include <cstring>

#include "Files/Code/ArrayAccess.h"
#include "Files/Code/Collector.h"
#include "Files/Code/ContextStack.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/GCObjectContainer.h"
#include "Files/Code/ObjectConversions.h"
#include "Files/Code/PropertyModel.h"
#include "Files/Code/QJMemory.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/ScriptRef.h"
#include "Files/Code/StandardObjects.h"
#include "Files/Variable/VariableAccess.h"
#include "Files/Variable/VariableAccessInternal.h"
#include "Files/Variable/VariableNames.h"

QJObjectBase* g_pGlobal = nullptr;
QJObjectBase* g_pScopeHead = nullptr;
GlobalDeclarations globdecl;

namespace {

constexpr int kInitialDeclarations = 10000;
constexpr int kDeclarationStep = 1000;

// Ids inside the flat slots are answered without a call. The cast turns a negative id into a huge
// number, so it fails the capacity test instead of indexing before the array.
RValue* GlobalCellForWrite(QJObjectBase* object, int id) {
  if (object->m_qjvars != nullptr && static_cast<uint32_t>(id) < object->m_varsCapacity)
    return &object->m_qjvars[id];
  return object->InternalGetQJVar(id);
}

// Callers pass the answer through IsSet, which counts both a null cell and an unset slot as
// absent.
RValue* ReadOnlyCell(QJObjectBase* object, int id) {
  if (object->m_qjvars != nullptr && static_cast<uint32_t>(id) < object->m_varsCapacity)
    return &object->m_qjvars[id];
  return object->InternalReadQJVar(id);
}

bool IsSet(const RValue* cell) { return cell != nullptr && cell->Kind() != VALUE_UNSET; }

// A store that keeps the variable's flags word, except that a variable that
// was unset becomes an ordinary member (enumerable, configurable, writable).
void StoreKeepingFlags(QJObjectBase* object, RValue* cell, RValue* value, int arrayIndex) {
  // Kind and flags are taken before the store, because afterwards the cell has its new kind and
  // the test for unset would come too late.
  const bool wasUnset = cell->Kind() == VALUE_UNSET;
  const uint32_t flags = cell->flags;
  ContextStackScope scope(object);
  SET_RValue(cell, value, object, arrayIndex);
  cell->flags = wasUnset ? MEMBER_DEFAULT : flags;
}

// A never-assigned global named like a built-in function reads as a method
// of that built-in.
bool ReadAsBuiltInMethod(int id, RValue* result) {
  int function = -1;
  if (!Code_Function_Find(Code_Variable_Find_Name(g_pGlobal, id), &function)) return false;
  if (function < 0 || function >= the_numb) return false;
  // Whatever result held is released before the script reference is put in its place.
  FREE_RValue(result);
  QJSetScriptRef(result);
  auto* method = static_cast<CScriptRef*>(result->pObj);
  method->m_callCpp = the_functions[function].f_routine;
  method->m_pName = the_functions[function].f_name;
  return true;
}

}  // namespace

// Negative ids name no variable (and would break the member map's empty
// marker), so they read and write nothing.
bool Variable_Global_GetVar(int id, int arrayIndex, RValue* result, bool prepareArray, bool partOfSet) {
  if (g_pGlobal == nullptr || g_pGlobal->m_numVars == 0 || id < 0) return false;
  // The lookup for writing serves this read too, since prepareArray may put a new empty array into
  // the cell.
  RValue* cell = GlobalCellForWrite(g_pGlobal, id);
  if (prepareArray && cell->Kind() != VALUE_ARRAY) variable_access::MakeEmptyArray(cell, g_pGlobal);
  // Names the global object as the container only while GET_RValue runs; it is cleared straight
  // after so that later reads do not see it.
  g_pGetRValueContainer = g_pGlobal;
  bool answer = GET_RValue(result, cell, g_pGlobal, arrayIndex, prepareArray, partOfSet);
  g_pGetRValueContainer = nullptr;
  // The built-in function table is tried only when the read left result unset, so an assigned
  // global hides a function of the same name. A match turns the answer to true whatever GET_RValue
  // said.
  if (result->Kind() == VALUE_UNSET && ReadAsBuiltInMethod(id, result)) answer = true;
  return answer;
}

bool Variable_Global_SetVar(int id, int arrayIndex, RValue* value) {
  if (g_pGlobal == nullptr || g_pGlobal->m_numVars == 0 || id < 0) return false;
  StoreKeepingFlags(g_pGlobal, GlobalCellForWrite(g_pGlobal, id), value, arrayIndex);
  return true;
}

void Variable_Global_StoreKeepingFlags(int id, RValue* value) {
  if (g_pGlobal == nullptr || g_pGlobal->m_numVars == 0 || id < 0) return;
  StoreKeepingFlags(g_pGlobal, GlobalCellForWrite(g_pGlobal, id), value, ARRAY_INDEX_NO_INDEX);
}

void Variable_Global_ResizeDeclarations(int32_t count) {
  // The old list goes first, so a count of zero or less leaves an empty list, and no old flag
  // carries over into the new one.
  Variable_Global_ReleaseDeclarations();
  if (count <= 0) return;
  globdecl.flags = static_cast<uint8_t*>(QJAlloc(static_cast<size_t>(count)));
  std::memset(globdecl.flags, 0, static_cast<size_t>(count));
  globdecl.length = count;
}

// Flags are indexed from id 100000, so the first list covers ids 100000 to 109999;
// Variable_Global_Declare extends it for higher ones.
void Variable_Global_Init() { Variable_Global_ResizeDeclarations(kInitialDeclarations); }

void Variable_Global_ReleaseDeclarations() {
  QJFree(globdecl.flags);
  // Pointer and length are reset together: with length 0, Variable_Global_Declared answers false
  // before it would touch the pointer.
  globdecl.flags = nullptr;
  globdecl.length = 0;
}

void Variable_Global_Declare(int id) {
  if (id < VARIABLE_ID_FIRST_USER) return;
  const int64_t index = static_cast<int64_t>(id) - VARIABLE_ID_FIRST_USER;
  if (index >= globdecl.length) {
    // Grows in whole steps until the index fits. With length 10000 and id 112345 the index is
    // 12345, so the length goes through 11000 and 12000 to 13000.
    int64_t length = globdecl.length;
    while (index >= length) length += kDeclarationStep;
    globdecl.flags = static_cast<uint8_t*>(QJRealloc(globdecl.flags, static_cast<size_t>(length)));
    // Only the added tail is cleared (3000 bytes in that example), which keeps the declarations
    // already made.
    std::memset(globdecl.flags + globdecl.length, 0, static_cast<size_t>(length - globdecl.length));
    globdecl.length = static_cast<int32_t>(length);
  }
  globdecl.flags[index] = 1;
}

bool Variable_Global_Declared(int id) {
  // The first test rules out a negative index before the subtraction is compared or used.
  if (id < VARIABLE_ID_FIRST_USER || id - VARIABLE_ID_FIRST_USER >= globdecl.length) return false;
  return globdecl.flags[id - VARIABLE_ID_FIRST_USER] != 0;
}

bool Variable_Scope_SetVar(int id, int arrayIndex, RValue* value) {
  if (id < 0) return false;
  QJObjectBase* target = nullptr;
  // The innermost scope where the variable is already set takes the store, so an inner variable
  // hides an outer one of the same id.
  for (QJObjectBase* scope = g_pScopeHead; scope != nullptr; scope = scope->m_pPrev) {
    if (scope->m_numVars != 0 && IsSet(ReadOnlyCell(scope, id))) {
      target = scope;
      break;
    }
  }
  // A variable set in no scope is created in the head scope, not in the global object at the far
  // end of the chain.
  if (target == nullptr) target = g_pScopeHead;
  if (target == nullptr) return false;
  RValue* cell = GlobalCellForWrite(target, id);
  // An accessor stays in its cell and receives the value through its setter; a plain store would
  // replace the accessor itself.
  if (cell->Kind() == VALUE_OBJECT && cell->pObj != nullptr && cell->pObj->m_kind == OBJECT_KIND_ACCESSOR) {
    Call_Accessor_Set(target, value, cell);
    return true;
  }
  StoreKeepingFlags(target, cell, value, arrayIndex);
  return true;
}

// Answers false only when the variable found is not configurable. Having nothing to delete counts
// as success.
bool Variable_Scope_DeleteVar(int id, int arrayIndex) {
  if (id < 0) return true;
  for (QJObjectBase* scope = g_pScopeHead; scope != nullptr; scope = scope->m_pPrev) {
    if (scope->m_numVars == 0) continue;
    RValue* cell = ReadOnlyCell(scope, id);
    if (!IsSet(cell)) continue;
    RValue* victim = cell;
    if (arrayIndex != ARRAY_INDEX_NO_INDEX) {
      if (cell->Kind() != VALUE_ARRAY || cell->pRefArray == nullptr || arrayIndex < 0 ||
          arrayIndex >= cell->pRefArray->m_length || !IsSet(&cell->pRefArray->m_Array[arrayIndex])) {
        // A scope whose variable is no array, or lacks that element, does not end the search; the
        // next scope outward is tried.
        continue;
      }
      victim = &cell->pRefArray->m_Array[arrayIndex];
    }
    // The variable's own flags decide, even when only one element of its array is to go.
    if ((cell->flags & MEMBER_CONFIGURABLE) == 0) return false;
    // The value is released before the cell is marked unset. Deleting an element leaves a gap: the
    // array keeps its length and the later elements keep their indices.
    FREE_RValue(victim);
    victim->v64 = 0;
    victim->kind = VALUE_UNSET;
    return true;
  }
  return true;
}

void Variable_Global_Forget() {
  g_pGlobal = nullptr;
  g_pScopeHead = nullptr;
}

void Variable_CreateGlobalObject(const SLLVMVars*) {
  if (g_pGlobal != nullptr) return;
  const int count = g_nGlobalVariables > g_nInstanceVariables ? g_nGlobalVariables : g_nInstanceVariables;
  g_pGlobal = QJObjectBase::Alloc(static_cast<uint32_t>(count), static_cast<int>(VALUE_UNSET),
                                  OBJECT_KIND_STRUCT, false);
  g_pGlobal->m_pPrototype = Create_StandardBuiltInObjectPrototype();
  g_pGlobal->m_pPrev = nullptr;
  g_pScopeHead = g_pGlobal;
  // Engine-held objects live in the container, which lives through the
  // global object.
  if (g_pGCObjectContainer == nullptr) g_pGCObjectContainer = new GCObjectContainer();
  g_pGlobal->Add("@@ObjectContainer@@", static_cast<QJObjectBase*>(g_pGCObjectContainer), MEMBER_DEFAULT);
}
