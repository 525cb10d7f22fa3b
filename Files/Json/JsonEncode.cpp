#include "Files/Json/JsonEncode.h"

#include <json.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Files/Code/ArrayAccess.h"
#include "Files/Code/MethodValues.h"
#include "Files/Variable/VariableNames.h"
#include "Files/Code/QJMemory.h"
#include "Files/Code/QJRValue.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/RefString.h"
#include "Files/Code/RefTypes.h"
#include "Files/Code/ResourceStub.h"
#include "Files/Code/StandardObjects.h"
#include "Files/Code/StructVarsMap.h"
#include "Files/Variable/VariableAccess.h"
#include "Files/DataStructures/DsMutex.h"
#include "Files/Json/DataStructuresStub.h"
#include "Files/Json/JsonCallbacks.h"

RValue* g_pJSONFilter = nullptr;

namespace {

// Containers being encoded further up: meeting one again is a cycle.
std::vector<const void*>& InProgress() {
  static std::vector<const void*> containers;
  return containers;
}

class Encoding {
 public:
  explicit Encoding(const void* container) { InProgress().push_back(container); }
  ~Encoding() { InProgress().pop_back(); }
  Encoding(const Encoding&) = delete;
  Encoding& operator=(const Encoding&) = delete;
  static bool Active(const void* container) {
    for (const void* c : InProgress()) {
      if (c == container) return true;
    }
    return false;
  }
};

json_object* EncodeReal(double number) {
  if (std::isnan(number)) return json_object_new_string("@@nan$$");
  if (std::isinf(number)) return json_object_new_string(number < 0 ? "@@-infinity$$" : "@@infinity$$");
  return json_object_new_double(number);
}

json_object* EncodeInt64(int64_t number) {
  if (number >= -2147483647 && number <= 2147483646) return json_object_new_int64(number);
  const double asDouble = static_cast<double>(number);
  if (asDouble >= -9223372036854775808.0 && asDouble < 9223372036854775808.0 &&
      static_cast<int64_t>(asDouble) == number) {
    return json_object_new_double(asDouble);
  }
  char text[48];
  std::snprintf(text, sizeof text, "@i64@%llx$i64$", static_cast<unsigned long long>(number));
  return json_object_new_string(text);
}

json_object* EncodeHandle(int64_t payload) {
  const uint32_t tag = RefTypeOf(payload);
  const int32_t index = RefIndexOf(payload);
  std::string text = "@ref ";
  text += RefName(tag);
  char number[16];
  switch (tag >> 24) {
    case 0x01: {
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
    default:
      break;
  }
  return json_object_new_string(text.c_str());
}

json_object* EncodeDSListOf(const RValue* value) {
  // Nested lists are written by the data-structure module.
  return EncodeDSList(static_cast<int>(value->val));
}

json_object* EncodeUnfiltered(const RValue* value) {
  if (value->kind & KIND_MARK_NESTED_MAP) return EncodeDSMap(static_cast<int>(value->val));
  if (value->kind & KIND_MARK_NESTED_LIST) return EncodeDSListOf(value);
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
      if (value->pObj != nullptr && Encoding::Active(value->pObj)) return nullptr;
      return EncodeObject(value->pObj);
    case VALUE_INT32:
      return json_object_new_int(value->v32);
    case VALUE_INT64:
      return EncodeInt64(value->v64);
    case VALUE_BOOL:
      return json_object_new_boolean(value->v64 != 0);
    case VALUE_REF:
      return EncodeHandle(value->v64);
    default:  // undefined, vectors, matrix, accessor, null, iterator
      return nullptr;
  }
}

}  // namespace

json_object* EncodeValue(const char* name, const RValue* value) {
  // Maps and lists met on the way are read under the data-structure lock;
  // nested encodings take it again (it is recursive).
  DS_AutoMutex lock;
  if (g_pJSONFilter != nullptr && IsMethodValue(g_pJSONFilter)) {
    QJRValue filtered;
    JsonCallWithKey(*g_pJSONFilter, name, value, &filtered);
    return EncodeUnfiltered(&filtered);
  }
  return EncodeUnfiltered(value);
}

json_object* EncodeArray(RefDynamicArrayOfRValue* array) {
  if (array != nullptr && Encoding::Active(array)) return nullptr;
  JsonTree json(json_object_new_array());
  if (array == nullptr) return json.release();
  Encoding encoding(array);
  char key[16];
  for (int32_t i = 0; i < array->m_length; ++i) {
    std::snprintf(key, sizeof key, "%d", i);
    json_object_array_add(json.get(), EncodeValue(key, &array->m_Array[i]));
  }
  return json.release();
}

json_object* EncodeObject(QJObjectBase* object) {
  JsonTree json(json_object_new_object());
  if (object == nullptr) return json.release();
  Encoding encoding(object);
  for (QJObjectBase* o = object; o != nullptr; o = o->m_pPrototype) {
    StructVarsMap* map = o->m_qjvarsMap;
    if (map == nullptr) continue;
    for (int i = 0; i < map->capacity(); ++i) {
      const StructVarsMap::Element& element = map->ElementAt(i);
      if (element.hash == 0) continue;
      RValue* cell = element.cell;
      if (cell->Kind() == VALUE_UNSET || IsMethodValue(cell) || element.id == g_staticSlotIndex) continue;
      const char* name = Code_Variable_Find_Name(o, element.id);
      if (json_object_object_get_ex(json.get(), name, nullptr)) continue;  // a nearer struct gave it
      QJRValue value;
      GET_RValue(&value, cell, object, ARRAY_INDEX_NO_INDEX, false, false);
      json_object_object_add(json.get(), name, EncodeValue(name, &value));
    }
  }
  return json.release();
}

namespace {
char* TextOf(json_object* json, bool pretty) {
  const char* text =
      json != nullptr ? json_object_to_json_string_ext(json, pretty ? JSON_C_TO_STRING_PRETTY : JSON_C_TO_STRING_PLAIN)
                      : "null";
  char* copy = QJStrDup(text);
  json_object_put(json);
  return copy;
}
}  // namespace

char* JSON_RValue(const RValue* value, bool pretty) { return TextOf(EncodeValue("", value), pretty); }

char* JSON_RValueArray(int count, const RValue* values, bool pretty) {
  JsonTree json(json_object_new_array());
  char key[16];
  for (int i = 0; i < count; ++i) {
    std::snprintf(key, sizeof key, "%d", i);
    json_object_array_add(json.get(), EncodeValue(key, &values[i]));
  }
  return TextOf(json.release(), pretty);
}
