// The JSON built-ins: the data-structure family ("json_encode",
// "json_decode": ds_maps and ds_lists) and the struct family
// ("json_stringify", "json_parse": structs and arrays).
#pragma once

struct RValue;
class CInstance;

void F_JSON_Encode(RValue& result, CInstance* self, CInstance* other, int argumentCount, RValue* arguments);
void F_JSON_Decode(RValue& result, CInstance* self, CInstance* other, int argumentCount, RValue* arguments);
void F_JSON_Stringify(RValue& result, CInstance* self, CInstance* other, int argumentCount,
                      RValue* arguments);
void F_JSON_Parse(RValue& result, CInstance* self, CInstance* other, int argumentCount, RValue* arguments);

// Registers "json_encode", "json_decode", "json_stringify" and "json_parse",
// in that order.
void InitJsonFunctions();
