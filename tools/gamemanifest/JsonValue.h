#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace manifest {

// A JSON value that keeps object members in the order they were written, so
// that everything the builder derives from the manifest (file order, output
// files) is the same on every run.
struct JsonValue {
  enum class Kind { Null, Bool, Int, Double, String, Array, Object };

  Kind kind = Kind::Null;
  bool boolean = false;
  int64_t integer = 0;
  double number = 0;
  std::string text;
  std::vector<JsonValue> items;
  std::vector<std::pair<std::string, JsonValue>> members;

  static JsonValue Null() { return {}; }
  static JsonValue Bool(bool v);
  static JsonValue Int(int64_t v);
  static JsonValue Double(double v);
  static JsonValue String(std::string v);
  static JsonValue Array(std::vector<JsonValue> v = {});
  static JsonValue Object();

  bool IsNumber() const { return kind == Kind::Int || kind == Kind::Double; }
  double AsDouble() const { return kind == Kind::Int ? double(integer) : number; }
  // The member named key, or null when absent (or when this is no object).
  const JsonValue* Find(std::string_view key) const;
  // Appends a member (objects) without checking for an earlier one.
  JsonValue& Add(std::string key, JsonValue value);
};

// Parses text; false with a message (line and column where json-c gives them)
// when it is not JSON. Nesting deeper than 64 levels is refused.
bool ParseJson(std::string_view text, JsonValue& out, std::string& error);

// Writes value as JSON. With indent > 0 arrays and objects are spread over
// lines, except arrays that hold only numbers, strings, bools and nulls,
// which stay on one line; indent 0 writes everything on one line.
std::string WriteJson(const JsonValue& value, int indent);

// A short name for a value's kind, for error messages ("a string", "an array").
const char* KindName(JsonValue::Kind kind);

}  // namespace manifest
