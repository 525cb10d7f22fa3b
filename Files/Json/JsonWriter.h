// Script values straight to JSON text, without building json-c's tree: the
// text is the one json-c prints for the tree EncodeValue builds (the same
// escapes, "%.17g" numbers with ".0" on integral ones, member order and
// layouts), in a fraction of the time. The filter of "json_stringify" runs
// only on the tree path: callers use the writer while JsonWriter_Usable().
#pragma once

struct RValue;

enum class JsonLayout {
  Plain,   // no spaces
  Spaced,  // a space after ':' and ',' and inside brackets ("{ }" when empty)
  Pretty,  // one member per line, two spaces per level
};

// No filter function is set: the writer gives the tree's text.
bool JsonWriter_Usable();

// New texts (QJAlloc) the caller frees. A value JSON cannot hold is "null".
char* JsonWriter_Value(const RValue* value, JsonLayout layout);
// count values as one array, each under its decimal index.
char* JsonWriter_Values(int count, const RValue* values, JsonLayout layout);
// The ds_map in the slot as an object; null for a free slot.
char* JsonWriter_DsMap(int index, JsonLayout layout);
