// JSON of ds_maps and ds_lists: objects become maps, arrays become lists
// (nested ones stored as marked numbers, owned by their holder), and maps
// are written back in their own iteration order. Every conversion holds the
// DsMutex.
#pragma once

struct RValue;
struct json_object;

// value becomes the ds-family conversion of one json-c value: null as
// undefined, true and false as the reals 1 and 0, an integer beyond 32 bits
// as an int64, the marked texts as their values, an object or array as a new
// map or list whose index is stored as a marked real.
void json_value(json_object* json, RValue* value);
// A new ds_map filled from a json-c object; its index.
int json_parse(json_object* json);
// Adds the object's entries to the map in the slot, key by key in the
// object's order (a key already present keeps its value).
void json_parse_to_map(json_object* json, int map);
// A new ds_list of the converted elements of a json-c array; its index.
int json_parse_array(json_object* array);

// text (a memory-manager text, freed and replaced; may start null) becomes
// the spaced JSON of the map in the slot; unchanged for a free slot.
void DSMapToJSON(int map, char** text);
// A JSON object text as a new map (map < 0: its index) or added to the map
// in the slot (answers -1). Any other text answers -1 and creates nothing.
int JSONToDSMap(const char* text, int map);
// The array under key of a JSON object text as a new list (list < 0: its
// index) or appended to the list in the slot (answers -1). A text that is not
// an object, or a missing or empty array, answers -1 and creates nothing.
int JSONToDSList(const char* text, const char* key, int list);

// "json_decode" of one argument: a JSON object text as a new map; any other
// value (a text that is no object, that does not parse, a number) wrapped in
// a new map under "default". The new map's index.
int JsonDecodeToDsMap(const RValue* argument);
// The JSON text of the map in the slot, compact or pretty; a new
// memory-manager text, or null for a free slot.
char* JsonEncodeDsMap(int map, bool pretty);
