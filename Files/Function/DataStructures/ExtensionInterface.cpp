/*
 * Turns plain C calls that name structures by integer into work on the script data structures. Map
 * calls, and the list calls that create, clear or look up, run the matching built-in by name
 * through CallByName. Plain list appends skip that and reach the live CDS_List through
 * ExtensionList, while list size and buffers use their own lookup functions. An integer goes in as
 * a number made by Index, and the create functions reduce the new reference to its slot index, so
 * the value they return can be passed to the other calls.
 */
#include "Files/Function/DataStructures/ExtensionInterface.h"

#include <initializer_list>

#include "Files/Buffer/BufferTable.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/ArgReaders.h"
#include "Files/Code/CompiledCalls.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/QJRValue.h"
#include "Files/Code/RefString.h"
#include "Files/Code/RefTypes.h"
#include "Files/DataStructures/DsList.h"
#include "Files/DataStructures/DsMutex.h"
#include "Files/DataStructures/DsPools.h"
#include "Files/DataStructures/DsService.h"

namespace {

// Calls a built-in by name with the arguments given; its result.
QJRValue CallByName(const char* name, std::initializer_list<QJRValue> arguments) {
  QJRValue result;
  const int index = Function_FindBuiltin(name);
  // An unknown name returns the default-constructed result, with nothing raised here.
  if (index < 0) return result;
  // Room for four arguments, with no check in the loop below; the longest call here passes three.
  // A built-in needing more than four needs a larger array first.
  RValue* pointers[4] = {};
  int count = 0;
  // The pointers refer to the caller's temporaries, which live until the end of the full
  // expression holding the call, so they stay valid while the built-in runs.
  for (const QJRValue& argument : arguments) pointers[count++] = const_cast<QJRValue*>(&argument);
  QJKZL_CallLegacyFunction(nullptr, nullptr, result, count, index, pointers);
  return result;
}

// A double holds every 32-bit integer exactly, so no index is changed on the way.
QJRValue Index(int index) { return QJRValue(static_cast<double>(index)); }

void AddToMap(int map, const char* key, const RValue& value) {
  CallByName("ds_map_add", {Index(map), QJRValue(key), QJRValue(value)});
}

// The live list a plain index names, read as the built-ins read handles
// (a bad one is their handle error).
CDS_List* ExtensionList(int list) {
  // Kept in a local because QJGetRef reads from an argument array; the address of this one value
  // stands for an array whose position 0 is the handle.
  QJRValue index = Index(list);
  return thelists.At(
      QJGetRef(&index, 0, REFTYPE_DS_LIST, thelists.count, reinterpret_cast<void**>(thelists.items)));
}

void AppendToList(int list, const RValue& value) {
  // When no live list is found the value is dropped.
  if (CDS_List* target = ExtensionList(list)) target->Add(&value);
}

QJRValue ListElement(int list, int position) {
  return CallByName("ds_list_find_value", {Index(list), Index(position)});
}

}  // namespace

extern "C" {

// The built-in answers with a reference packed into v64; RefIndexOf takes the slot index out of
// it.
int dsMapCreate() { return RefIndexOf(CallByName("ds_map_create", {}).v64); }

void dsMapClear(int map) { CallByName("ds_map_clear", {Index(map)}); }

void dsMapAddInt(int map, const char* key, int value) {
  AddToMap(map, key, QJRValue(static_cast<double>(value)));
}

void dsMapAddDouble(int map, const char* key, double value) { AddToMap(map, key, QJRValue(value)); }

void dsMapAddInt64(int map, const char* key, int64_t value) {
  RValue number;
  // Stored as a 64-bit integer and not as a double, which is exact only up to 2 to the power 53:
  // 9007199254740993 would turn into 9007199254740992.
  RValue_SetInt64(&number, value);
  AddToMap(map, key, number);
}

void dsMapAddString(int map, const char* key, const char* value) { AddToMap(map, key, QJRValue(value)); }

void dsMapAddPtr(int map, const char* key, void* value) {
  RValue pointer;
  RValue_SetPtr(&pointer, value);
  AddToMap(map, key, pointer);
}

void dsMapAddList(int map, const char* key, int list) {
  CallByName("ds_map_add_list", {Index(map), QJRValue(key), Index(list)});
}

void dsMapAddRValue(int map, const char* key, RValue* value) {
  const QJRValue copy(*value);
  AddToMap(map, key, copy);
}

int dsListCreate() { return RefIndexOf(CallByName("ds_list_create", {}).v64); }

void dsListClear(int list) { CallByName("ds_list_clear", {Index(list)}); }

void dsListAddInt(int list, int value) { AppendToList(list, QJRValue(static_cast<double>(value))); }

void dsListAddInt64(int list, int64_t value) {
  RValue number;
  RValue_SetInt64(&number, value);
  AppendToList(list, number);
}

void dsListAddDouble(int list, double value) { AppendToList(list, QJRValue(value)); }

void dsListAddString(int list, const char* value) { AppendToList(list, QJRValue(value)); }

void dsListAddMap(int list, int map) {
  // Held across both the append and the marking. An append by another thread in between would make
  // Size() - 1 point at the wrong element. With three elements before the call, the map lands at
  // position 3 and position 3 is marked.
  DS_AutoMutex lock;
  CDS_List* target = ExtensionList(list);
  if (target == nullptr) return;
  const QJRValue index = Index(map);
  target->Add(&index);
  CallByName("ds_list_mark_as_map", {Index(list), Index(target->Size() - 1)});
}

const char* dsListGetValueString(int list, int position) {
  // ListElement returns a value of its own, which is released when this function ends.
  const QJRValue element = ListElement(list, position);
  // The list keeps its own reference, so the text outlives this copy.
  return element.Kind() == VALUE_STRING ? RValue_StringText(&element) : nullptr;
}

double dsListGetValueDouble(int list, int position) {
  const QJRValue element = ListElement(list, position);
  // Nothing is parsed or converted from other kinds, so the text "12" gives 0. A 64-bit integer
  // beyond 2 to the power 53 may be rounded by the cast.
  switch (element.Kind()) {
    case VALUE_REAL:
      return element.val;
    case VALUE_INT32:
      return element.v32;
    case VALUE_INT64:
      return static_cast<double>(element.v64);
    default:
      return 0;
  }
}

int dsListGetSize(int list) { return F_DsListSize_Internal(list); }

bool bufferGetContents(int buffer, void*, int* size) {
  IBuffer* found = GetIBuffer(buffer);
  if (found == nullptr) return false;
  *size = found->Size();
  return true;
}

bool bufferResize(int buffer, int newSize) {
  IBuffer* found = GetIBuffer(buffer);
  // The type is tested before Resize is called, so a buffer of another type keeps its size and
  // contents.
  if (found == nullptr || found->Type() != eBuffer_Format_Grow) return false;
  found->Resize(newSize);
  // Success is judged by the size the buffer really has afterwards, not by the call having been
  // made.
  return found->Size() == newSize;
}

}  // extern "C"

void ExtensionInterface_Keep() {
  // Taking the address of each function makes this object refer to it, and volatile keeps the
  // compiler from treating the table as unused. A newly exported function belongs in this table
  // too.
  static void* volatile exports[] = {
      reinterpret_cast<void*>(dsMapCreate),          reinterpret_cast<void*>(dsMapClear),
      reinterpret_cast<void*>(dsMapAddInt),          reinterpret_cast<void*>(dsMapAddDouble),
      reinterpret_cast<void*>(dsMapAddInt64),        reinterpret_cast<void*>(dsMapAddString),
      reinterpret_cast<void*>(dsMapAddPtr),          reinterpret_cast<void*>(dsMapAddList),
      reinterpret_cast<void*>(dsMapAddRValue),       reinterpret_cast<void*>(dsListCreate),
      reinterpret_cast<void*>(dsListClear),          reinterpret_cast<void*>(dsListAddInt),
      reinterpret_cast<void*>(dsListAddInt64),       reinterpret_cast<void*>(dsListAddDouble),
      reinterpret_cast<void*>(dsListAddString),      reinterpret_cast<void*>(dsListAddMap),
      reinterpret_cast<void*>(dsListGetValueString), reinterpret_cast<void*>(dsListGetValueDouble),
      reinterpret_cast<void*>(dsListGetSize),        reinterpret_cast<void*>(bufferGetContents),
      reinterpret_cast<void*>(bufferResize),
  };
  (void)exports;
}
