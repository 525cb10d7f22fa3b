/*
 * Script entry points that turn values into JSON text and JSON text into values. The functions
 * read their arguments, pass the work to the encoders and decoders and put the answer into result;
 * filter, reviver and the keep-strings flag reach those through globals held in scoped Setting
 * objects. The struct pair raises a script error when its first argument is missing, while the ds
 * pair works on undefined instead.
 */
#include "Files/Json/JsonBuiltins.h"

#include "Files/Base/Setting.h"
#include "Files/Code/ArgReaders.h"
#include "Files/Code/Conversions.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/QJMemory.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RefString.h"
#include "Files/Code/RefTypes.h"
#include "Files/Code/ScriptError.h"
#include "Files/Json/JsonDataStructures.h"
#include "Files/Json/JsonDecode.h"
#include "Files/Json/JsonEncode.h"

void F_JSON_Stringify(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  if (argumentCount < 1) {
    QJError("json_stringify expects a parameter");
    return;
  }
  const bool pretty = argumentCount >= 2 && BOOL_RValue(&arguments[1]);
  // Without a third argument the filter is set to what it already is, so a json_stringify that
  // runs inside a filter callback goes on with the outer filter.
  Setting<RValue*> filter(g_pJSONFilter, argumentCount >= 3 ? &arguments[2] : g_pJSONFilter);
  char* text = JSON_RValue(&arguments[0], pretty);
  QJScopedBlock owner(&text);
  QJCreateString(&result, text);
}

void F_JSON_Parse(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  const char* text = argumentCount >= 1 ? RValue_StringText(&arguments[0]) : nullptr;
  if (argumentCount < 1 || arguments[0].Kind() != VALUE_STRING) {
    QJError("json_parse : expects a string argument");
    return;
  }
  // An undefined second argument counts as no reviver, so the third argument can be given without
  // one.
  RValue* reviver = argumentCount >= 2 && arguments[1].Kind() != VALUE_UNDEFINED ? &arguments[1] : nullptr;
  const bool keepStrings = argumentCount >= 3 ? BOOL_RValue(&arguments[2]) : false;
  RValue parsed;
  bool ok = false;
  {
    // The block closes both settings before result is written and before QJError can raise.
    Setting<RValue*> revive(g_pJSONReviver, reviver);
    Setting<bool> keep(g_JSONKeepStrings, keepStrings);
    ok = JsonParse(&parsed, text);
  }
  FREE_RValue(&result);
  // The plain copy hands what parsed holds to result, so parsed is not freed here. After a failed
  // parse this is undefined, stored before the error is raised.
  result = parsed;
  if (!ok) QJError("JSON parse error : %s", g_JSONLastError);
}

void F_JSON_Encode(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  RValue missing;  // a call without arguments reads undefined
  RValue_SetUndefined(&missing);
  const int map = QJGetInt32(argumentCount >= 1 ? arguments : &missing, 0);
  const bool pretty = argumentCount >= 2 && BOOL_RValue(&arguments[1]);
  char* text = JsonEncodeDsMap(map, pretty);
  QJScopedBlock owner(&text);
  FREE_RValue(&result);
  QJCreateString(&result, text != nullptr ? text : "");
}

void F_JSON_Decode(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  RValue missing;  // a call without arguments reads undefined
  RValue_SetUndefined(&missing);
  const int map = JsonDecodeToDsMap(argumentCount >= 1 ? &arguments[0] : &missing);
  FREE_RValue(&result);
  // The index goes out as a typed ds_map reference, not as a bare number.
  RValue_SetRef(&result, REFTYPE_DS_MAP, map);
}

void InitJsonFunctions() {
  Function_Add("json_encode", F_JSON_Encode, -1, true);
  Function_Add("json_decode", F_JSON_Decode, 1, true);
  Function_Add("json_stringify", F_JSON_Stringify, -1, true);
  Function_Add("json_parse", F_JSON_Parse, 1, true);
}
