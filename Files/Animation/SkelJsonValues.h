/*
 * Member does the lookup the other readers build on, and it accepts a null or non-object parent,
 * so nested reads over absent members end in the fallback without checks by the caller. Nodes and
 * strings come back borrowed: they belong to the parent tree and last only as long as it does.
 */
#pragma once

// Typed reads of json-c members with defaults, shared by the skeleton reader's
// files. A member of the wrong type reads as missing.

#include <json.h>

#include <string>

#include "Files/Animation/SkelData.h"

namespace skel::json {

// json-c holds a JSON null as a null pointer, so a key present with null reads like an absent one.
inline json_object* Member(json_object* object, const char* key) {
  json_object* value = nullptr;
  if (object == nullptr || !json_object_is_type(object, json_type_object)) return nullptr;
  return json_object_object_get_ex(object, key, &value) ? value : nullptr;
}

// JSON text may write the same quantity as 1 or 1.0, which json-c types differently, so both
// count.
inline bool IsNumber(json_object* v) {
  return v != nullptr && (json_object_is_type(v, json_type_double) || json_object_is_type(v, json_type_int));
}

inline float Float(json_object* object, const char* key, float fallback) {
  json_object* v = Member(object, key);
  return IsNumber(v) ? float(json_object_get_double(v)) : fallback;
}

// A double loses its fraction: 2.9 reads as 2.
inline int Int(json_object* object, const char* key, int fallback) {
  json_object* v = Member(object, key);
  return IsNumber(v) ? json_object_get_int(v) : fallback;
}

inline bool Bool(json_object* object, const char* key, bool fallback) {
  json_object* v = Member(object, key);
  return v != nullptr && json_object_is_type(v, json_type_boolean) ? json_object_get_boolean(v) != 0
                                                                   : fallback;
}

// Null when missing or not a string.
inline const char* String(json_object* object, const char* key) {
  json_object* v = Member(object, key);
  return v != nullptr && json_object_is_type(v, json_type_string) ? json_object_get_string(v) : nullptr;
}

// Copies the text, so the result may outlive the JSON tree.
inline std::string StringOr(json_object* object, const char* key, const std::string& fallback) {
  const char* s = String(object, key);
  return s != nullptr ? std::string(s) : fallback;
}

inline json_object* Array(json_object* object, const char* key) {
  json_object* v = Member(object, key);
  return v != nullptr && json_object_is_type(v, json_type_array) ? v : nullptr;
}

inline json_object* Object(json_object* object, const char* key) {
  json_object* v = Member(object, key);
  return v != nullptr && json_object_is_type(v, json_type_object) ? v : nullptr;
}

// "RRGGBBAA" or "RRGGBB" (alpha 1); anything else gives fallback.
Color ParseColor(const char* text, Color fallback);

}  // namespace skel::json
