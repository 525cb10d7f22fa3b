// The struct family of the JSON built-ins. The data-structure family
// ("json_encode", "json_decode") comes with the ds_map and ds_list module.
#pragma once

struct RValue;
class CInstance;

void F_JSON_Stringify(RValue& result, CInstance* self, CInstance* other, int argumentCount, RValue* arguments);
void F_JSON_Parse(RValue& result, CInstance* self, CInstance* other, int argumentCount, RValue* arguments);

// Registers "json_stringify" and "json_parse".
void InitJsonFunctions();
