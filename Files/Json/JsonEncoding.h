// Pieces the tree encoder and the text writer share, so both write one value
// the same way.
#pragma once

#include <cstdint>
#include <string>

struct RValue;

// Containers (arrays, structs, ds_maps, ds_lists) being written further up:
// meeting one again is a cycle, written as null. One stack for both writers,
// so a write started inside another sees its cycles.
class JsonEncoding {
 public:
  explicit JsonEncoding(const void* container);
  ~JsonEncoding();
  JsonEncoding(const JsonEncoding&) = delete;
  JsonEncoding& operator=(const JsonEncoding&) = delete;
  static bool Active(const void* container);
};

// How an int64 is written: an integer between -2147483647 and 2147483646, a
// real when it survives the round trip through a double, else the marked
// text "@i64@<hex>$i64$".
enum class JsonInt64Form { Integer, Real, Text };
JsonInt64Form JsonInt64FormOf(int64_t number);
std::string JsonInt64Text(int64_t number);
// "@ref <type name>", then "(asset name)" for assets, "(index)" for data
// structures, instances and buffer-like handles.
std::string JsonHandleText(int64_t payload);
// The ds_map or ds_list slot a nested mark names; a bad one is the
// reference reader's error (and a slot nothing lives in).
int JsonNestedSlot(const RValue* value, uint32_t refType);
// The text a map key is written under: a string's own text, any other key
// the runtime's text form (1 gives "1", 1.5 gives "1.50").
std::string JsonMapKeyText(const RValue* key);
