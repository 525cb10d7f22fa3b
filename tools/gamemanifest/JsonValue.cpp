/*
 * Parses text with json-c into JsonValue trees and writes such trees back as text. Parsing lets
 * json-c build its own objects, copies them recursively into a JsonValue and then releases them,
 * so callers never hold anything of json-c. Writing walks the tree depth first and appends to one
 * string, passing the nesting level down for the indentation.
 */
#include "tools/gamemanifest/JsonValue.h"

#include <json-c/json.h>

#include <charconv>
#include <cmath>
#include <memory>

namespace manifest {

namespace {

constexpr int kMaxDepth = 64;

// Copies the tree below object, which stays the caller's to release. json-c stands for a JSON null
// with a null pointer and reports its type as json_type_null, so null items and members need no
// check before the recursion.
JsonValue Convert(json_object* object) {
  switch (json_object_get_type(object)) {
    case json_type_null:
      return JsonValue::Null();
    case json_type_boolean:
      return JsonValue::Bool(json_object_get_boolean(object) != 0);
    case json_type_int:
      return JsonValue::Int(json_object_get_int64(object));
    case json_type_double:
      return JsonValue::Double(json_object_get_double(object));
    case json_type_string:
      // The length is passed along so that a string with an escaped zero character inside is not
      // cut off there.
      return JsonValue::String(
          std::string(json_object_get_string(object), size_t(json_object_get_string_len(object))));
    case json_type_array: {
      JsonValue array = JsonValue::Array();
      const size_t count = json_object_array_length(object);
      array.items.reserve(count);
      for (size_t i = 0; i < count; ++i) array.items.push_back(Convert(json_object_array_get_idx(object, i)));
      return array;
    }
    case json_type_object: {
      JsonValue result = JsonValue::Object();
      // json-c walks members in the order they were added, which is what keeps the written order.
      // It has already merged repeated keys, so Add cannot create a duplicate here.
      json_object_object_foreach(object, key, member) { result.Add(key, Convert(member)); }
      return result;
    }
  }
  return JsonValue::Null();
}

void WriteString(std::string& out, const std::string& text) {
  out += '"';
  // Unsigned, so that UTF-8 bytes from 0x80 up do not turn negative and pass for control
  // characters; they are copied as they are.
  for (unsigned char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20) {
          static const char kHex[] = "0123456789abcdef";
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 15];
        } else {
          out += char(c);
        }
    }
  }
  out += '"';
}

void WriteNumber(std::string& out, double v) {
  if (!std::isfinite(v)) {  // JSON has no infinities; the reader never makes them
    out += "null";
    return;
  }
  char buffer[32];
  // Without a precision to_chars writes the shortest text that reads back as the same double,
  // which fits in 32 bytes. A whole value loses its point: 100.0 is written as 100 and would be
  // parsed again as an Int.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
  out.append(buffer, result.ptr);
}

// Looks one level down only: any array or object among the items, even an empty one, makes the
// array spread over lines.
bool IsFlat(const JsonValue& v) {
  for (const JsonValue& item : v.items) {
    if (item.kind == JsonValue::Kind::Array || item.kind == JsonValue::Kind::Object) return false;
  }
  return true;
}

void Write(std::string& out, const JsonValue& v, int indent, int level) {
  // Does nothing when indent is 0, so the same code below writes both layouts. With indent 2,
  // members of the outermost object start after 2 spaces and those one level deeper after 4.
  const auto newline = [&](int depth) {
    if (indent <= 0) return;
    out += '\n';
    out.append(size_t(indent * depth), ' ');
  };
  switch (v.kind) {
    case JsonValue::Kind::Null:
      out += "null";
      return;
    case JsonValue::Kind::Bool:
      out += v.boolean ? "true" : "false";
      return;
    case JsonValue::Kind::Int:
      out += std::to_string(v.integer);
      return;
    case JsonValue::Kind::Double:
      WriteNumber(out, v.number);
      return;
    case JsonValue::Kind::String:
      WriteString(out, v.text);
      return;
    case JsonValue::Kind::Array: {
      if (v.items.empty()) {
        out += "[]";
        return;
      }
      const bool flat = IsFlat(v);
      out += '[';
      for (size_t i = 0; i < v.items.size(); ++i) {
        // A space follows the comma only where no line break does: with indent 2 a flat array
        // reads [1, 2], with indent 0 it reads [1,2].
        if (i) out += indent > 0 && flat ? ", " : ",";
        if (!flat) newline(level + 1);
        Write(out, v.items[i], indent, level + 1);
      }
      if (!flat) newline(level);
      out += ']';
      return;
    }
    case JsonValue::Kind::Object: {
      if (v.members.empty()) {
        out += "{}";
        return;
      }
      out += '{';
      for (size_t i = 0; i < v.members.size(); ++i) {
        if (i) out += ',';
        newline(level + 1);
        WriteString(out, v.members[i].first);
        out += indent > 0 ? ": " : ":";
        Write(out, v.members[i].second, indent, level + 1);
      }
      newline(level);
      out += '}';
      return;
    }
  }
}

}  // namespace

JsonValue JsonValue::Bool(bool v) {
  JsonValue j;
  j.kind = Kind::Bool;
  j.boolean = v;
  return j;
}
JsonValue JsonValue::Int(int64_t v) {
  JsonValue j;
  j.kind = Kind::Int;
  j.integer = v;
  return j;
}
JsonValue JsonValue::Double(double v) {
  JsonValue j;
  j.kind = Kind::Double;
  j.number = v;
  return j;
}
JsonValue JsonValue::String(std::string v) {
  JsonValue j;
  j.kind = Kind::String;
  j.text = std::move(v);
  return j;
}
JsonValue JsonValue::Array(std::vector<JsonValue> v) {
  JsonValue j;
  j.kind = Kind::Array;
  j.items = std::move(v);
  return j;
}
JsonValue JsonValue::Object() {
  JsonValue j;
  j.kind = Kind::Object;
  return j;
}

// Searches from the front, so the first of several members with the same name wins. The pointer
// leads into members and holds only until that list changes.
const JsonValue* JsonValue::Find(std::string_view key) const {
  if (kind != Kind::Object) return nullptr;
  for (const auto& [name, value] : members) {
    if (name == key) return &value;
  }
  return nullptr;
}

// The returned reference leads into members too; a later Add may move the elements and leave it
// dangling.
JsonValue& JsonValue::Add(std::string key, JsonValue value) {
  members.emplace_back(std::move(key), std::move(value));
  return members.back().second;
}

bool ParseJson(std::string_view text, JsonValue& out, std::string& error) {
  // The pointer releases the tokener on every return below. The depth limit also bounds the
  // recursion of Convert, which follows the parsed tree.
  std::unique_ptr<json_tokener, decltype(&json_tokener_free)> tokener(json_tokener_new_ex(kMaxDepth),
                                                                      &json_tokener_free);
  if (!tokener) {
    error = "out of memory";
    return false;
  }
  json_tokener_set_flags(tokener.get(), JSON_TOKENER_STRICT);
  // json-c takes the length as an int, so a longer text could not be passed whole.
  if (text.size() > size_t(INT32_MAX)) {
    error = "file too large";
    return false;
  }
  json_object* root = json_tokener_parse_ex(tokener.get(), text.data(), int(text.size()));
  const json_tokener_error status = json_tokener_get_error(tokener.get());
  // json-c is still waiting for input, as with "[1, 2" or an empty text.
  if (status == json_tokener_continue) {
    json_object_put(root);
    error = "not JSON: the text ends inside a value";
    return false;
  }
  if (status != json_tokener_success) {
    error = std::string("not JSON: ") + json_tokener_error_desc(status) + " at byte " +
            std::to_string(json_tokener_get_parse_end(tokener.get()));
    return false;
  }
  const size_t end = json_tokener_get_parse_end(tokener.get());
  // Only JSON whitespace may follow the value. A return from this loop must release root itself,
  // since the release after Convert is not reached.
  for (size_t i = end; i < text.size(); ++i) {
    const char c = text[i];
    if (c != ' ' && c != '\n' && c != '\r' && c != '\t') {
      json_object_put(root);
      error = "not JSON: text after the value at byte " + std::to_string(i);
      return false;
    }
  }
  // The only place that writes out, so a failed parse leaves the caller's value as it was.
  out = Convert(root);
  json_object_put(root);
  return true;
}

std::string WriteJson(const JsonValue& value, int indent) {
  std::string out;
  Write(out, value, indent, 0);
  // Indented text ends with a line break like a text file; compact text does not, so it can be put
  // inside a message.
  if (indent > 0) out += '\n';
  return out;
}

const char* KindName(JsonValue::Kind kind) {
  switch (kind) {
    case JsonValue::Kind::Null:
      return "null";
    case JsonValue::Kind::Bool:
      return "a bool";
    case JsonValue::Kind::Int:
      return "a whole number";
    case JsonValue::Kind::Double:
      return "a number";
    case JsonValue::Kind::String:
      return "a string";
    case JsonValue::Kind::Array:
      return "an array";
    case JsonValue::Kind::Object:
      return "an object";
  }
  return "a value";
}

}  // namespace manifest
