/*
 * Turns JSON text into structs, arrays, numbers and strings, and reads strings with an @ mark as
 * handles, int64s or non-finite reals. JsonParse tries the plain reader first when no reviver is
 * set; otherwise, or when that reader declines, a json-c tree is built and json_parse_ext walks
 * it. Contents are converted and revived before their container, so the reviver meets the
 * innermost values first and the whole value last. Reviver, keep-strings flag and last error are
 * globals that must be set before the walk starts or read after it.
 */
#include "Files/Json/JsonDecode.h"

#include <json.h>

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "Files/Code/ArrayAccess.h"
#include "Files/Code/AssetLookup.h"
#include "Files/Code/CodeUnit.h"
#include "Files/Code/HandleValidation.h"
#include "Files/Code/MethodValues.h"
#include "Files/Code/QJObjectBase.h"
#include "Files/Code/QJRValue.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/RefString.h"
#include "Files/Code/RefTypes.h"
#include "Files/Code/SharedPrototypes.h"
#include "Files/Code/StandardObjects.h"
#include "Files/Json/JsonCallbacks.h"
#include "Files/Json/JsonPlainReader.h"

RValue* g_pJSONReviver = nullptr;
bool g_JSONKeepStrings = false;
const char* g_JSONLastError = "";
// On until the game options say otherwise.
bool g_strictJsonHandling = true;

namespace {

// The tokener reports deeper texts as an error, which also bounds the recursion of json_parse_ext.
constexpr int kNestingLimit = 128;

// Form feed and vertical tab count as well, although JSON itself does not allow them between
// tokens.
bool IsJsonSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

void JsonDecodeText(RValue* value, const char* text, bool keepStrings) {
  if (keepStrings || text[0] != '@') {
    QJCreateString(value, text);
    return;
  }
  if (std::strncmp(text, "@ref ", 5) == 0) {
    DecodeHandleJSON(value, text);
    return;
  }
  if (std::strcmp(text, "@@nan$$") == 0)
    return RValue_SetReal(value, std::numeric_limits<double>::quiet_NaN());
  if (std::strcmp(text, "@@infinity$$") == 0)
    return RValue_SetReal(value, std::numeric_limits<double>::infinity());
  if (std::strcmp(text, "@@-infinity$$") == 0)
    return RValue_SetReal(value, -std::numeric_limits<double>::infinity());
  const size_t length = std::strlen(text);
  unsigned long long bits = 0;
  // Eleven characters are the two five-character marks and at least one digit. "@i64@ff$i64$" has
  // twelve and gives 255; sixteen f digits give -1, as the bits are taken over unchanged.
  if (std::strncmp(text, "@i64@", 5) == 0 && length >= 11 && std::strcmp(text + length - 5, "$i64$") == 0 &&
      std::sscanf(text, "@i64@%llx", &bits) == 1) {
    RValue_SetInt64(value, static_cast<int64_t>(bits));
    return;
  }
  // A text that starts with @ but fits none of the forms stays an ordinary string.
  QJCreateString(value, text);
}

namespace {

// A reviver that is not a method is ignored rather than reported.
bool ReviverSet() { return g_pJSONReviver != nullptr && IsMethodValue(g_pJSONReviver); }

void Revive(RValue* value, const char* name) {
  if (!ReviverSet()) return;
  QJRValue revived;
  JsonCallWithKey(*g_pJSONReviver, name, value, &revived);
  // The callback was lent the old value, so it can be freed only now that the answer is there.
  FREE_RValue(value);
  *value = revived;
  RValue_SetUndefined(&revived);  // handed over to value
}

void DecodeObject(RValue* value, json_object* json) {
  QJSetInstance(value);
  value->flags = 0;
  JS_GenericObjectConstructor(*value, nullptr, nullptr, 0, nullptr);
  QJObjectBase* object = value->pObj;
  json_object_object_foreach(json, key, child) {
    RValue member;
    RValue_SetUndefined(&member);
    json_parse_ext(&member, key, child);
    // The member is added whatever the reviver answered, undefined included.
    object->Add(key, member, MEMBER_DEFAULT);
    FREE_RValue(&member);
  }
}

void DecodeArray(RValue* value, json_object* json) {
  RefDynamicArrayOfRValue* array = ARRAY_RefAlloc();
  // The one reference is the one value holds.
  array->m_refCount = 1;
  RValue_SetArray(value, array);
  const size_t length = json_object_array_length(json);
  char key[24];
  // From the last element down, so the array is sized once by its first store.
  for (size_t i = length; i-- > 0;) {
    // A reviver sees the keys in falling order too: "2", "1", "0" for three elements. An empty
    // array never enters the loop.
    std::snprintf(key, sizeof key, "%zu", i);
    RValue element;
    RValue_SetUndefined(&element);
    json_parse_ext(&element, key, json_object_array_get_idx(json, i));
    SET_RValue_Array(value, &element, nullptr, static_cast<int>(i));
    FREE_RValue(&element);
  }
}

}  // namespace

void json_parse_ext(RValue* value, const char* name, json_object* json) {
  RValue_SetUndefined(value);
  switch (json != nullptr ? json_object_get_type(json) : json_type_null) {
    case json_type_null:
      break;
    case json_type_boolean:
      RValue_SetBool(value, json_object_get_boolean(json) != 0);
      break;
    case json_type_double:
      RValue_SetReal(value, json_object_get_double(json));
      break;
    case json_type_int: {
      const int64_t number = json_object_get_int64(json);
      if (number >= -2147483647 && number <= 2147483647) {
        RValue_SetReal(value, static_cast<double>(number));
      } else {
        RValue_SetInt64(value, number);
      }
      break;
    }
    case json_type_object:
      DecodeObject(value, json);
      break;
    case json_type_array:
      DecodeArray(value, json);
      break;
    case json_type_string:
      JsonDecodeText(value, json_object_get_string(json), g_JSONKeepStrings);
      break;
  }
  // Runs for null and for containers as well, after their contents. For {"a":[7]} the reviver gets
  // "0", then "a", then the empty name of the whole value.
  Revive(value, name);
}

bool JsonParse(RValue* value, const char* text) {
  RValue_SetUndefined(value);
  if (text == nullptr) return true;
  // A text the plain reader declines is read again from its start through the tree.
  if (!ReviverSet() && JsonReadPlain(value, text, std::strlen(text))) return true;
  return JsonParseTree(value, text);
}

bool JsonParseTree(RValue* value, const char* text) {
  RValue_SetUndefined(value);
  if (text == nullptr) return true;
  // The owner frees the tokener on each return and also when a reviver raises during the walk.
  std::unique_ptr<json_tokener, void (*)(json_tokener*)> tokener(json_tokener_new_ex(kNestingLimit),
                                                                 json_tokener_free);
  if (tokener == nullptr) {
    g_JSONLastError = "out of memory";
    return false;
  }
  // The terminating zero is part of the input, so that a number at the very
  // end is known to be complete and a cut-off text reports its end.
  const size_t length = std::strlen(text);
  const JsonTree json(json_tokener_parse_ex(tokener.get(), text, static_cast<int>(length + 1)));
  bool ok = true;
  if (json != nullptr) {
    // The tokener may count the terminating zero as read (after a comment
    // that runs to the end of the text).
    size_t end = json_tokener_get_parse_end(tokener.get());
    if (end > length) end = length;
    const char* rest = findfirstnonspace(text + end, 1, static_cast<int>(length - end));
    // With nothing but white space left, rest stands on the terminating zero. In "[1] x" it stops
    // at the x, which is an error in strict mode and ignored otherwise.
    if (g_strictJsonHandling && rest != nullptr && *rest != '\0') {
      g_JSONLastError = "extra characters at the end of JSON";
      ok = false;
    } else {
      json_parse_ext(value, "", json.get());
    }
  } else {
    const json_tokener_error error = json_tokener_get_error(tokener.get());
    // No tree and no error means the text was JSON null: value stays undefined and the parse
    // counts as good.
    if (error != json_tokener_success) {
      g_JSONLastError = json_tokener_error_desc(error);
      ok = false;
    }
  }
  return ok;
}

// When count runs out or the zero is reached, that position is returned and not null, so callers
// have to test the character.
const char* findfirstnonspace(const char* text, int step, int count) {
  if (text == nullptr) return nullptr;
  while (count > 0 && *text != '\0' && IsJsonSpace(*text)) {
    text += step;
    --count;
  }
  return text;
}

void DecodeHandleJSON(RValue* value, const char* text) {
  RValue_SetUndefined(value);
  // The caller must have checked the five-character prefix.
  const char* start = text + 5;  // after "@ref "
  const char* open = std::strchr(start, '(');
  if (open == nullptr) return;
  const char* close = std::strchr(open + 1, ')');
  const std::string typeName(start, open);
  // Without a closing parenthesis the rest of the text is the argument.
  const std::string argument = close != nullptr ? std::string(open + 1, close) : std::string(open + 1);
  const uint32_t tag = Name2Ref(typeName.c_str());
  // An unknown type name gives undefined, whereas a known type with a bad argument gives a handle
  // with a negative index.
  if (tag == 0xFFFFFFFFu) return;
  int32_t index = -1;
  // The top byte of the tag says how to read the argument: as a resource name for 0x01, as a
  // decimal number for 0x02, 0x04 and 0x08.
  switch (tag >> 24) {
    case 0x01: {
      int kind = -1;
      const int found = ResourceGetTypeIndex(argument.c_str(), &kind);
      // The low 24 bits hold the resource kind. A resource of that name but of another kind leaves
      // index at -1.
      if (found >= 0 && kind == static_cast<int>(tag & 0xFFFFFF) && ValidateHandle(tag, found)) index = found;
      break;
    }
    case 0x02:
    case 0x04:
    case 0x08: {
      const long number = std::strtol(argument.c_str(), nullptr, 10);
      // Checked before the casts below, which would cut a larger number down to some other index.
      const bool fits = number >= INT32_MIN && number <= INT32_MAX;
      if (fits && ValidateHandle(tag, static_cast<int>(number))) {
        index = static_cast<int32_t>(number);
      } else {
        index = tag == REFTYPE_INSTANCE ? -4 : -1;
      }
      break;
    }
    default:
      return;
  }
  RValue_SetRef(value, tag, index);
}
