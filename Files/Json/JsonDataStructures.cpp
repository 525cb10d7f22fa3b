/*
 * Moves data between JSON and the pools of ds_maps and ds_lists. On the way in ParseWhole builds a
 * json-c tree, and json_parse and json_parse_array take a free slot and fill it, reaching nested
 * objects and arrays through json_value. A nested structure gets a slot of its own, and its holder
 * stores the index as a marked real. On the way out the direct writer is used when it is usable,
 * otherwise the tree from EncodeDSMap is printed. The lock is taken again at each nested level, so
 * it has to be recursive.
 */
#include "Files/Json/JsonDataStructures.h"

#include <json.h>

#include <cstring>
#include <string>
#include <utility>

#include "Files/Code/Conversions.h"
#include "Files/Code/QJMemory.h"
#include "Files/Code/QJRValue.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RefString.h"
#include "Files/DataStructures/DsList.h"
#include "Files/DataStructures/DsMap.h"
#include "Files/DataStructures/DsMutex.h"
#include "Files/DataStructures/DsPools.h"
#include "Files/Json/JsonCallbacks.h"
#include "Files/Json/JsonDecode.h"
#include "Files/Json/JsonEncode.h"
#include "Files/Json/JsonFirstMembers.h"
#include "Files/Json/JsonWriter.h"

namespace {

constexpr int32_t kLargestPlainInteger = 2147483647;

// A new structure stored in its slot at once: the next slot choice must see
// it taken.
int NewDsMapSlot() {
  const int index = FindFreeDsMapIndex();
  themaps.items[index] = new CDS_Map();
  return index;
}

// As with maps, the slot is taken before an element is read; a nested list would otherwise be
// offered the same index.
int NewDsListSlot() {
  const int index = FindFreeDsListIndex();
  thelists.items[index] = new CDS_List();
  return index;
}

// The mark is added last, on top of the kind that goes with the real. A nested map in slot 3
// becomes the real 3 marked KIND_MARK_NESTED_MAP.
void SetNested(RValue* value, int index, uint32_t mark) {
  RValue_SetReal(value, index);
  value->kind |= mark;
}

// Appends behind what the list already holds. From [5,[6]] it gets the real 5 and then a marked
// index of a second list, which is filled with 6 before it is added here.
void FillDsList(json_object* array, CDS_List* list) {
  const size_t length = json_object_array_length(array);
  for (size_t i = 0; i < length; ++i) {
    RValue element;
    json_value(json_object_array_get_idx(array, i), &element);
    list->Add(&element);
    // The list holds a copy; a nested mark passes its ownership with it.
    if ((element.kind & (KIND_MARK_NESTED_MAP | KIND_MARK_NESTED_LIST)) == 0) FREE_RValue(&element);
  }
}

// The one-shot parse of the ds family: text after the value is ignored. An
// object that names a key twice keeps the first value (json-c keeps the
// last): when the text has more members than the tree, the text is parsed
// again without the repeated ones.
JsonTree ParseWhole(const char* text) {
  if (text == nullptr) return nullptr;
  JsonTree json(json_tokener_parse(text));
  // Equal counts mean that json-c replaced no member, so the second parse is paid for only when
  // keys repeat. {"a":1,"a":2} has two members in the text and one in the tree; the second parse
  // then gives a the value 1.
  if (json == nullptr || JsonTreeMemberCount(json.get()) == JsonTextMemberCount(text)) return json;
  const std::string firsts = JsonDropRepeatedMembers(text);
  if (firsts.empty()) return json;
  JsonTree again(json_tokener_parse(firsts.c_str()));
  // If the shortened text does not parse, the first tree still serves.
  return again != nullptr ? std::move(again) : std::move(json);
}

}  // namespace

void json_value(json_object* json, RValue* value) {
  RValue_SetUndefined(value);
  // json-c hands out JSON null as a null pointer, which is mapped to json_type_null here.
  switch (json != nullptr ? json_object_get_type(json) : json_type_null) {
    case json_type_null:
      break;
    case json_type_boolean:
      RValue_SetReal(value, json_object_get_boolean(json) ? 1.0 : 0.0);
      break;
    case json_type_double:
      RValue_SetReal(value, json_object_get_double(json));
      break;
    case json_type_int: {
      const int64_t number = json_object_get_int64(json);
      // The lower bound is the negated upper one: 2147483647 and -2147483647 become reals,
      // 2147483648 and also -2147483648 become int64s.
      if (number >= -kLargestPlainInteger && number <= kLargestPlainInteger) {
        RValue_SetReal(value, static_cast<double>(number));
      } else {
        RValue_SetInt64(value, number);
      }
      break;
    }
    case json_type_string:
      JsonDecodeText(value, json_object_get_string(json), false);
      break;
    case json_type_object:
      SetNested(value, json_parse(json), KIND_MARK_NESTED_MAP);
      break;
    case json_type_array:
      SetNested(value, json_parse_array(json), KIND_MARK_NESTED_LIST);
      break;
  }
}

int json_parse(json_object* json) {
  DS_AutoMutex lock;
  const int index = NewDsMapSlot();
  json_parse_to_map(json, index);
  return index;
}

void json_parse_to_map(json_object* json, int map) {
  DS_AutoMutex lock;
  json_object_object_foreach(json, key, child) {
    RValue value;
    json_value(child, &value);
    // Looked up after json_value has run, because converting a nested object puts new maps into
    // the pool.
    CDS_Map* target = themaps.At(map);
    const QJRValue name(key);
    const bool added = target != nullptr && target->Add(&name, &value);
    // A value the map did not take still owns its nested structure.
    if (!added) {
      DS_ReleaseOwned(&value);
    } else if ((value.kind & (KIND_MARK_NESTED_MAP | KIND_MARK_NESTED_LIST)) == 0) {
      FREE_RValue(&value);
    }
  }
}

int json_parse_array(json_object* array) {
  DS_AutoMutex lock;
  const int index = NewDsListSlot();
  FillDsList(array, thelists.items[index]);
  return index;
}

void DSMapToJSON(int map, char** text) {
  if (JsonWriter_Usable()) {
    // A null answer leaves *text alone; the old text is freed only once its replacement exists.
    if (char* written = JsonWriter_DsMap(map, JsonLayout::Spaced)) {
      QJFree(*text);
      *text = written;
    }
    return;
  }
  JsonTree json(EncodeDSMap(map));
  if (json == nullptr) return;
  QJFree(*text);
  *text = QJStrDup(json_object_to_json_string_ext(json.get(), JSON_C_TO_STRING_SPACED));
}

int JSONToDSMap(const char* text, int map) {
  const JsonTree json = ParseWhole(text);
  if (json == nullptr || json_object_get_type(json.get()) != json_type_object) return -1;
  DS_AutoMutex lock;
  // With a given slot the answer is -1 after a successful fill too, so a caller cannot tell that
  // from a refused text.
  if (map >= 0) {
    json_parse_to_map(json.get(), map);
    return -1;
  }
  return json_parse(json.get());
}

int JSONToDSList(const char* text, const char* key, int list) {
  const JsonTree json = ParseWhole(text);
  if (json == nullptr || json_object_get_type(json.get()) != json_type_object) return -1;
  json_object* array = nullptr;
  // array is borrowed from json, which has to live until the list is filled.
  if (!json_object_object_get_ex(json.get(), key, &array) || json_object_get_type(array) != json_type_array ||
      json_object_array_length(array) == 0) {
    return -1;
  }
  DS_AutoMutex lock;
  if (list < 0) return json_parse_array(array);
  if (CDS_List* target = thelists.At(list)) FillDsList(array, target);
  return -1;
}

int JsonDecodeToDsMap(const RValue* argument) {
  const char* text = argument->Kind() == VALUE_STRING ? RValue_StringText(argument) : nullptr;
  RValue wrapped;
  RValue_SetUndefined(&wrapped);
  if (text != nullptr) {
    const JsonTree json = ParseWhole(text);
    if (json != nullptr && json_object_get_type(json.get()) == json_type_object)
      return json_parse(json.get());
    // "null" and text that does not parse are kept as the text itself.
    if (json != nullptr) {
      // A text such as [1,2] becomes a new list here, and its marked index is what goes under
      // "default".
      json_value(json.get(), &wrapped);
    } else {
      QJCreateString(&wrapped, text);
    }
  } else {
    RValue_SetReal(&wrapped, REAL_RValue_Ex(argument));
  }
  DS_AutoMutex lock;
  // The map takes its slot after the argument is converted, so a conversion that raises leaves no
  // empty map behind.
  const int index = NewDsMapSlot();
  const QJRValue key("default");
  themaps.items[index]->Add(&key, &wrapped);
  if ((wrapped.kind & (KIND_MARK_NESTED_MAP | KIND_MARK_NESTED_LIST)) == 0) FREE_RValue(&wrapped);
  return index;
}

char* JsonEncodeDsMap(int map, bool pretty) {
  if (JsonWriter_Usable()) return JsonWriter_DsMap(map, pretty ? JsonLayout::Pretty : JsonLayout::Plain);
  JsonTree json(EncodeDSMap(map));
  if (json == nullptr) return nullptr;
  // The printed text belongs to the json-c tree and goes with it, hence the copy.
  return QJStrDup(
      json_object_to_json_string_ext(json.get(), pretty ? JSON_C_TO_STRING_PRETTY : JSON_C_TO_STRING_PLAIN));
}
