// The reviver of "json_parse" and the filter of "json_stringify": both are
// called with a key and a value and answer the value to use instead.
#pragma once

#include <memory>

struct RValue;
struct json_object;

// Calls callback(name, value) with the global object as self; result
// receives the answer. The key's string is released on every exit, also when
// the callback raises; value is only lent for the call.
void JsonCallWithKey(RValue& callback, const char* name, const RValue* value, RValue* result);

// Owns a json-c tree, so that a script error passing through a reader or a
// writer drops the part built so far.
struct JsonTreeRelease {
  void operator()(json_object* json) const;
};
using JsonTree = std::unique_ptr<json_object, JsonTreeRelease>;
