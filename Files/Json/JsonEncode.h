// Script values to JSON (json-c values and text). Values JSON cannot hold
// (not-a-number, infinities, 64-bit integers beyond a double, handles) become
// marked strings that the reader turns back into the same values.
#pragma once

struct RValue;
struct json_object;
struct RefDynamicArrayOfRValue;
class QJObjectBase;

// The JSON of one value (null for JSON null); name is the key the value
// stands under, which only the filter of "json_stringify" sees.
json_object* EncodeValue(const char* name, const RValue* value);
// The members of a struct and its prototypes; a null object gives {}.
json_object* EncodeObject(QJObjectBase* object);
json_object* EncodeArray(RefDynamicArrayOfRValue* array);
// The JSON of the ds_map (an object in the map's iteration order) or ds_list
// (an array) in the slot; null for a free slot or one being encoded further
// up. Both hold the DsMutex.
json_object* EncodeDSMap(int index);
json_object* EncodeDSList(int index);
// New texts (QJAlloc) the caller frees: compact, or pretty with two-space
// indentation.
char* JSON_RValue(const RValue* value, bool pretty);
char* JSON_RValueArray(int count, const RValue* values, bool pretty);

// The filter of "json_stringify" while one runs (null otherwise).
extern RValue* g_pJSONFilter;
