/*
 * Turns script values, structs, arrays, ds_maps and ds_lists into JSON text. JSON_RValue and
 * JSON_RValueArray use the direct writer when it is usable; otherwise EncodeValue applies the
 * filter, picks an encoder by kind, and the container encoders come back to it for their contents.
 * A container stays on a shared stack while it is being encoded, so one that contains itself ends
 * in null instead of endless recursion. Encoders return a tree the caller owns, with a null
 * pointer for JSON null.
 */
#include "Files/Json/JsonEncode.h"

#include <json.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Files/Code/ArgReaders.h"
#include "Files/Code/ArrayAccess.h"
#include "Files/Code/AssetLookup.h"
#include "Files/Code/MethodValues.h"
#include "Files/Code/QJMemory.h"
#include "Files/Code/QJRValue.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/RefString.h"
#include "Files/Code/RefTypes.h"
#include "Files/Code/StandardObjects.h"
#include "Files/Code/StructVarsMap.h"
#include "Files/Code/TextForm.h"
#include "Files/DataStructures/DsList.h"
#include "Files/DataStructures/DsMap.h"
#include "Files/DataStructures/DsMutex.h"
#include "Files/DataStructures/DsPools.h"
#include "Files/Json/JsonCallbacks.h"
#include "Files/Json/JsonEncoding.h"
#include "Files/Json/JsonStructMembers.h"
#include "Files/Json/JsonWriter.h"
#include "Files/Variable/VariableAccess.h"
#include "Files/Variable/VariableNames.h"

RValue* g_pJSONFilter = nullptr;

namespace {
std::vector<const void*>& InProgress() {
  static std::vector<const void*> containers;
  return containers;
}
}  // namespace

// Push and pop pair up by scope, so the stack also unwinds correctly when a filter raises a script
// error.
JsonEncoding::JsonEncoding(const void* container) { InProgress().push_back(container); }
JsonEncoding::~JsonEncoding() { InProgress().pop_back(); }
// Finds only containers that are open right now. An array that stands twice side by side in a list
// is written twice; one that contains itself gives null inside.
bool JsonEncoding::Active(const void* container) {
  for (const void* c : InProgress()) {
    if (c == container) return true;
  }
  return false;
}

JsonInt64Form JsonInt64FormOf(int64_t number) {
  // The upper bound is one below the largest 32-bit integer, so 2147483647 goes on to the next
  // test and is written as a real.
  if (number >= -2147483647 && number <= 2147483646) return JsonInt64Form::Integer;
  const double asDouble = static_cast<double>(number);
  // The range is tested before casting back, because the largest int64 rounds up to 2^63 as a
  // double, which no int64 can hold. 2^53 survives the round trip and becomes Real; 2^53 + 1 comes
  // back as 2^53 and becomes Text.
  if (asDouble >= -9223372036854775808.0 && asDouble < 9223372036854775808.0 &&
      static_cast<int64_t>(asDouble) == number) {
    return JsonInt64Form::Real;
  }
  return JsonInt64Form::Text;
}

std::string JsonInt64Text(int64_t number) {
  char text[48];
  // The digits are the two's complement bits: -1 gives sixteen f digits and 26 characters in all,
  // which JsonDecodeText reads back.
  std::snprintf(text, sizeof text, "@i64@%llx$i64$", static_cast<unsigned long long>(number));
  return text;
}

std::string JsonHandleText(int64_t payload) {
  const uint32_t tag = RefTypeOf(payload);
  const int32_t index = RefIndexOf(payload);
  std::string text = "@ref ";
  text += RefName(tag);
  // Room for the longest case, "(-2147483648)", and its zero.
  char number[16];
  switch (tag >> 24) {
    case 0x01: {
      // The low 24 bits of the tag hold the resource kind. A negative index or a resource without
      // a name is written as -1.
      const char* name = index >= 0 ? ResourceGetName(index, static_cast<int>(tag & 0xFFFFFF)) : nullptr;
      text += "(";
      text += name != nullptr ? name : "-1";
      text += ")";
      break;
    }
    case 0x02:
    case 0x04:
    case 0x08:
      std::snprintf(number, sizeof number, "(%d)", index);
      text += number;
      break;
    // Other tags get no argument part, and DecodeHandleJSON answers undefined for a text without a
    // parenthesis.
    default:
      break;
  }
  return text;
}

int JsonNestedSlot(const RValue* value, uint32_t refType) {
  RValue plain = *value;
  // The nested mark is stripped from the copy, so that QJGetRef sees a plain number.
  plain.kind = value->Kind();
  if (refType == REFTYPE_DS_MAP)
    return QJGetRef(&plain, 0, refType, themaps.count, reinterpret_cast<void**>(themaps.items));
  return QJGetRef(&plain, 0, refType, thelists.count, reinterpret_cast<void**>(thelists.items));
}

std::string JsonMapKeyText(const RValue* key) {
  if (key->Kind() == VALUE_STRING) {
    const char* text = RValue_StringText(key);
    return text != nullptr ? text : "";
  }
  char* start = nullptr;
  char* position = nullptr;
  int capacity = 0;
  STRING_RValue(&position, &start, &capacity, key);
  // The text runs from start to position, so its length does not depend on a terminating zero.
  std::string text = start != nullptr ? std::string(start, position) : std::string();
  QJFree(start);
  return text;
}

namespace {

json_object* EncodeReal(double number) {
  // JSON has no number for these; JsonDecodeText turns the marked strings back into reals unless
  // strings are kept.
  if (std::isnan(number)) return json_object_new_string("@@nan$$");
  if (std::isinf(number)) return json_object_new_string(number < 0 ? "@@-infinity$$" : "@@infinity$$");
  return json_object_new_double(number);
}

json_object* EncodeInt64(int64_t number) {
  switch (JsonInt64FormOf(number)) {
    case JsonInt64Form::Integer:
      return json_object_new_int64(number);
    case JsonInt64Form::Real:
      return json_object_new_double(static_cast<double>(number));
    case JsonInt64Form::Text:
      break;
  }
  return json_object_new_string(JsonInt64Text(number).c_str());
}

json_object* EncodeNestedMap(const RValue* value) {
  return EncodeDSMap(JsonNestedSlot(value, REFTYPE_DS_MAP));
}

json_object* EncodeNestedList(const RValue* value) {
  return EncodeDSList(JsonNestedSlot(value, REFTYPE_DS_LIST));
}

json_object* EncodeUnfiltered(const RValue* value) {
  // The marks come before the kind, since a marked value is a real underneath and would otherwise
  // be written as its slot number.
  if (value->kind & KIND_MARK_NESTED_MAP) return EncodeNestedMap(value);
  if (value->kind & KIND_MARK_NESTED_LIST) return EncodeNestedList(value);
  switch (value->Kind()) {
    case VALUE_REAL:
      return EncodeReal(value->val);
    case VALUE_STRING: {
      const char* text = RValue_StringText(value);
      return json_object_new_string(text != nullptr ? text : "");
    }
    case VALUE_ARRAY:
      return EncodeArray(value->pRefArray);
    case VALUE_PTR: {
      if (value->ptr == nullptr) return nullptr;
      char text[32];
      std::snprintf(text, sizeof text, "%p", value->ptr);
      return json_object_new_string(text);
    }
    case VALUE_OBJECT:
      // Structs are tested for a cycle here, because EncodeObject does not do it; arrays, maps and
      // lists are tested in their own encoders. A null struct pointer passes and gives an empty
      // object.
      if (value->pObj != nullptr && JsonEncoding::Active(value->pObj)) return nullptr;
      return EncodeObject(value->pObj);
    case VALUE_INT32:
      return json_object_new_int(value->v32);
    case VALUE_INT64:
      return EncodeInt64(value->v64);
    case VALUE_BOOL:
      return json_object_new_boolean(value->v64 != 0);
    case VALUE_REF:
      return json_object_new_string(JsonHandleText(value->v64).c_str());
    default:  // undefined, vectors, matrix, accessor, null, iterator
      return nullptr;
  }
}

}  // namespace

json_object* EncodeValue(const char* name, const RValue* value) {
  // Maps and lists met on the way are read under the data-structure lock;
  // nested encodings take it again (it is recursive).
  DS_AutoMutex lock;
  // The filter sees a container before its contents, the reverse of the reviver's order, and what
  // it answers has its own elements filtered in turn.
  if (g_pJSONFilter != nullptr && IsMethodValue(g_pJSONFilter)) {
    // Lives until the encoding below is done, as the encoders read from it.
    QJRValue filtered;
    JsonCallWithKey(*g_pJSONFilter, name, value, &filtered);
    return EncodeUnfiltered(&filtered);
  }
  return EncodeUnfiltered(value);
}

json_object* EncodeArray(RefDynamicArrayOfRValue* array) {
  // An array already being encoded gives null, a missing one an empty JSON array.
  if (array != nullptr && JsonEncoding::Active(array)) return nullptr;
  JsonTree json(json_object_new_array());
  if (array == nullptr) return json.release();
  JsonEncoding encoding(array);
  char key[16];
  // The length is read again at each step, so a filter that shortens the array ends the loop
  // early.
  for (int32_t i = 0; i < array->m_length; ++i) {
    std::snprintf(key, sizeof key, "%d", i);
    // json-c takes over the element, and json still owns the whole if a later callback raises.
    json_object_array_add(json.get(), EncodeValue(key, &array->m_Array[i]));
  }
  return json.release();
}

json_object* EncodeDSMap(int index) {
  DS_AutoMutex lock;
  const CDS_Map* map = themaps.At(index);
  if (map == nullptr || JsonEncoding::Active(map)) return nullptr;
  JsonTree json(json_object_new_object());
  JsonEncoding encoding(map);
  map->ForEach([&json](const MapStore& entry) {
    const std::string key = JsonMapKeyText(&entry.m_key);
    // Two keys with one text: the later value takes the earlier position.
    json_object_object_add(json.get(), key.c_str(), EncodeValue(key.c_str(), &entry.m_value));
  });
  return json.release();
}

json_object* EncodeDSList(int index) {
  DS_AutoMutex lock;
  const CDS_List* list = thelists.At(index);
  // A free slot and a map or list already being encoded look alike in the output: both give null.
  if (list == nullptr || JsonEncoding::Active(list)) return nullptr;
  JsonTree json(json_object_new_array());
  JsonEncoding encoding(list);
  char key[16];
  for (int i = 0; i < list->Size(); ++i) {
    std::snprintf(key, sizeof key, "%d", i);
    json_object_array_add(json.get(), EncodeValue(key, list->GetValue(i)));
  }
  return json.release();
}

// Callers must have ruled out that object is already being encoded.
json_object* EncodeObject(QJObjectBase* object) {
  JsonTree json(json_object_new_object());
  if (object == nullptr) return json.release();
  JsonEncoding encoding(object);
  ForEachJsonMember(object, [&](const char* name, RValue* cell) {
    // The null third argument asks only whether the name is there.
    if (json_object_object_get_ex(json.get(), name, nullptr)) return;  // a nearer struct gave it
    QJRValue value;
    GET_RValue(&value, cell, object, ARRAY_INDEX_NO_INDEX, false, false);
    json_object_object_add(json.get(), name, EncodeValue(name, &value));
  });
  return json.release();
}

namespace {
// Consumes json. The printed text belongs to the tree, so it is copied before the tree is dropped;
// json_object_put accepts null.
char* TextOf(json_object* json, bool pretty) {
  const char* text = json != nullptr ? json_object_to_json_string_ext(
                                           json, pretty ? JSON_C_TO_STRING_PRETTY : JSON_C_TO_STRING_PLAIN)
                                     : "null";
  char* copy = QJStrDup(text);
  json_object_put(json);
  return copy;
}
}  // namespace

char* JSON_RValue(const RValue* value, bool pretty) {
  if (JsonWriter_Usable()) return JsonWriter_Value(value, pretty ? JsonLayout::Pretty : JsonLayout::Plain);
  // The outermost value has the empty name, under which a filter first sees it.
  return TextOf(EncodeValue("", value), pretty);
}

char* JSON_RValueArray(int count, const RValue* values, bool pretty) {
  if (JsonWriter_Usable())
    return JsonWriter_Values(count, values, pretty ? JsonLayout::Pretty : JsonLayout::Plain);
  // The values stand in no array of their own, so nothing goes on the stack, and on this path a
  // filter is called for the elements but not for the whole. A count of zero gives an empty array.
  JsonTree json(json_object_new_array());
  char key[16];
  for (int i = 0; i < count; ++i) {
    std::snprintf(key, sizeof key, "%d", i);
    json_object_array_add(json.get(), EncodeValue(key, &values[i]));
  }
  return TextOf(json.release(), pretty);
}
