// JSON text to script values: objects become structs, arrays become arrays,
// marked strings become the values they stand for.
#pragma once

struct RValue;
struct json_object;

// value (which must hold nothing counted) becomes the conversion of text;
// false with g_JSONLastError set when the text is not JSON. An absent text
// gives undefined.
bool JsonParse(RValue* value, const char* text);
// JsonParse with every text read through json-c's tree, plain or not (the
// reference the plain reader is checked against).
bool JsonParseTree(RValue* value, const char* text);
// The conversion of one json-c value standing under name (the reviver sees
// the name).
void json_parse_ext(RValue* value, const char* name, json_object* json);
// A JSON string as a value: the marked texts give the values they stand for
// unless keepStrings, any other text is a string.
void JsonDecodeText(RValue* value, const char* text, bool keepStrings);
// A "@ref type(argument)" text as a handle; undefined when it names none.
void DecodeHandleJSON(RValue* value, const char* text);
// The first position from text, moving by step at most count times, whose
// character is not white space.
const char* findfirstnonspace(const char* text, int step, int count);

// Settings of the call that runs: the reviver of "json_parse", its flag that
// keeps strings unconverted, and the text of the last parse error.
extern RValue* g_pJSONReviver;
extern bool g_JSONKeepStrings;
extern const char* g_JSONLastError;
// Text after the JSON value is an error while this is on (a game option).
extern bool g_strictJsonHandling;
