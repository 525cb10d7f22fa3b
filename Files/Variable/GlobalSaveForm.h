// The saved form of the global variables inside a saved game state, written
// and read through the typed buffer contract of the value saved form
// (RValueSavedForm.h). Every count is a signed 32-bit integer:
//   N, then the global object's variables keyed 0 to N - 1;
//   M, then M declaration flags (1 or 0);
//   K, then K pairs (variable id, value) in the variable map's element order.
#pragma once

#include <cstdint>

#include "Files/Code/QJObjectBase.h"
#include "Files/Code/RValueSavedForm.h"
#include "Files/Code/ScriptError.h"
#include "Files/Code/StructVarsMap.h"
#include "Files/Variable/GlobalVariables.h"
#include "Files/Variable/VariableAccess.h"
#include "Files/Variable/VariableNames.h"

namespace global_save_form {

inline RValue Int32Value(int32_t number) {
  RValue value;
  RValue_SetInt32(&value, number);
  return value;
}

template <typename Buffer>
void WriteInt(Buffer* buffer, int32_t number) {
  RValue value = Int32Value(number);
  buffer->Write(saved_form::kS32, &value);
}

template <typename Buffer>
bool ReadInt(Buffer* buffer, int32_t* number) {
  int64_t wide = 0;
  if (!saved_form::ReadInteger(buffer, saved_form::kS32, &wide)) return false;
  *number = static_cast<int32_t>(wide);
  return true;
}

// Cell of a global variable, created unset when missing.
inline RValue* GlobalCell(int id) {
  if (g_pGlobal->m_qjvars != nullptr && static_cast<uint32_t>(id) < g_pGlobal->m_varsCapacity) {
    return &g_pGlobal->m_qjvars[id];
  }
  return g_pGlobal->InternalGetQJVar(id);
}

// The saved form keeps only the kind word of a struct or method: reading one
// back would put a null object where a live one is (the object container
// among them), so such a variable keeps what it holds.
inline bool CarriesItsValue(const RValue& value) {
  return value.Kind() != VALUE_OBJECT && value.Kind() != VALUE_ACCESSOR;
}

inline int32_t MapCount() { return g_pGlobal->m_qjvarsMap != nullptr ? g_pGlobal->m_qjvarsMap->count() : 0; }

}  // namespace global_save_form

// Writing the variables keyed 0 to N - 1 creates those that were missing, so
// the save adds unset members to the global object; the map section below
// counts them.
template <typename Buffer>
void Variable_Global_Serialise(Buffer* buffer) {
  using namespace global_save_form;
  const int32_t count = g_pGlobal != nullptr ? g_nGlobalVariables : 0;
  WriteInt(buffer, count);
  for (int32_t id = 0; id < count; ++id) GlobalCell(id)->Serialise(buffer);
  WriteInt(buffer, globdecl.length);
  for (int32_t i = 0; i < globdecl.length; ++i) WriteInt(buffer, globdecl.flags[i] ? 1 : 0);
  if (g_pGlobal == nullptr || g_pGlobal->m_qjvarsMap == nullptr) {
    WriteInt(buffer, 0);
    return;
  }
  StructVarsMap* map = g_pGlobal->m_qjvarsMap;
  WriteInt(buffer, map->count());
  for (int index = 0; index < map->capacity(); ++index) {
    StructVarsMap::Element& element = map->ElementAt(index);
    if (element.hash == 0) continue;
    WriteInt(buffer, element.id);
    // Read into itself: a never-assigned global named like a built-in
    // function is saved as that method.
    Variable_Global_GetVar(element.id, ARRAY_INDEX_NO_INDEX, element.cell);
    element.cell->Serialise(buffer);
  }
}

// False when the saved count of globals differs (nothing is read then) or
// the data is short or damaged.
template <typename Buffer>
bool Variable_Global_DeSerialise(Buffer* buffer) {
  using namespace global_save_form;
  int32_t count = 0;
  if (!ReadInt(buffer, &count)) return false;
  if (count != g_nGlobalVariables) {
    QJError("Save game format has changed");
    return false;
  }
  if (count > 0 && g_pGlobal == nullptr) return false;
  for (int32_t id = 0; id < count; ++id) {
    RValue value;
    if (!value.DeSerialise(buffer)) return false;
    RValue* cell = GlobalCell(id);
    if (CarriesItsValue(value)) {
      FREE_RValue(cell);
      *cell = value;
    }
  }
  int32_t declarations = 0;
  if (!ReadInt(buffer, &declarations)) return false;
  // Each flag takes four bytes: a count beyond the data is damage, not a
  // reason to allocate.
  if (declarations < 0 || declarations > buffer->BytesLeft() / 4) return false;
  Variable_Global_ResizeDeclarations(declarations);
  for (int32_t i = 0; i < declarations; ++i) {
    RValue flag;
    if (!saved_form::ReadField(buffer, saved_form::kS32, &flag)) return false;
    globdecl.flags[i] = REAL_RValue_Ex(&flag) > 0.5 ? 1 : 0;
    FREE_RValue(&flag);
  }
  int32_t pairs = 0;
  if (!ReadInt(buffer, &pairs)) return false;
  if (g_pGlobal == nullptr || pairs != MapCount()) QJError("Save game format has changed");
  if (pairs < 0 || pairs > buffer->BytesLeft() / 8) return false;
  for (int32_t i = 0; i < pairs; ++i) {
    int32_t id = 0;
    RValue value;
    if (!ReadInt(buffer, &id) || !value.DeSerialise(buffer)) return false;
    // Negative ids and INT32_MAX name no variable (and would collide with
    // the member map's empty marker).
    if (!CarriesItsValue(value)) continue;  // holds nothing to release
    if (id >= 0 && id != INT32_MAX && g_pGlobal != nullptr) Variable_Global_StoreKeepingFlags(id, &value);
    FREE_RValue(&value);
  }
  return true;
}
