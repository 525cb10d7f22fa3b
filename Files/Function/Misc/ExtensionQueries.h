// Script queries about the game's extension packages, and the option readers
// native extensions call. The readers are exported by the executable under
// these plain names (C linkage).
#pragma once

struct RValue;
class CInstance;

#define EXTENSION_QUERY_BUILTIN(name) \
  void name(RValue& result, CInstance* self, CInstance* other, int argumentCount, RValue* arguments)
EXTENSION_QUERY_BUILTIN(F_ExtensionExists);
EXTENSION_QUERY_BUILTIN(F_ExtensionGetVersion);
EXTENSION_QUERY_BUILTIN(F_ExtensionGetOptions);
EXTENSION_QUERY_BUILTIN(F_ExtensionGetOptionCount);
EXTENSION_QUERY_BUILTIN(F_ExtensionGetOptionNames);
EXTENSION_QUERY_BUILTIN(F_ExtensionGetOptionValue);
#undef EXTENSION_QUERY_BUILTIN

extern "C" {
// The option's typed value; undefined for an unknown package or option.
void extOptGetRValue(RValue& result, const char* extension, const char* option);
// The value's text (the text of undefined when missing), valid this frame.
const char* extOptGetString(const char* extension, const char* option);
// Numbers as themselves, booleans 1 or 0; anything else (a missing or a
// string option) 0.
double extOptGetReal(const char* extension, const char* option);
void extGetVersionRValue(RValue& result, const char* extension);
const char* extGetVersion(const char* extension);
}
