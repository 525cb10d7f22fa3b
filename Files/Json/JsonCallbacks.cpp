/*
 * Calls a script callback with a key and a value, for both directions of JSON, and gives json-c
 * trees back when their JsonTree owner goes.
 */
#include "Files/Json/JsonCallbacks.h"

#include <json.h>

#include "Files/Code/QJRValue.h"
#include "Files/Code/StandardObjects.h"
#include "Files/Variable/GlobalVariables.h"

void JsonCallWithKey(RValue& callback, const char* name, const RValue* value, RValue* result) {
  const QJRValue key(name != nullptr ? name : "");
  RValue arguments[2];
  arguments[0] = key;     // the record stays owned by key
  arguments[1] = *value;  // lent
  Call_RValue(g_pGlobal, *result, callback, 2, arguments);
}

void JsonTreeRelease::operator()(json_object* json) const { json_object_put(json); }
