/*
 * Gives scripts and native extensions the same view of the extension packages. The script
 * functions check the argument count, turn the first argument into a package index through
 * QueriedPackage and let the Extension_ functions fill result; a wrong count and an unknown name
 * both travel on as -1. The C-linkage readers have no count to check and look the names up
 * directly. Those that return text copy it into frame memory, so the caller frees nothing but must
 * not keep the pointer.
 */
#include "Files/Function/Misc/ExtensionQueries.h"

#include <cstring>

#include "Files/Code/ArgReaders.h"
#include "Files/Code/Nursery.h"
#include "Files/Code/RValue.h"
#include "Files/Code/ScriptError.h"
#include "Files/Extension/ExtensionPackage.h"
#include "Files/Function/Common/BuiltinArguments.h"

namespace {

// The package named by the first argument, after the argument count check;
// -1 when no package has that name.
int QueriedPackage(const char* function, int count, int expected, RValue* arguments) {
  // The count must match exactly, so an extra argument is refused as well as a missing one. The -1
  // given back when QJError returns makes the query answer undefined, or 0 in F_ExtensionExists.
  if (count != expected) {
    QJError("%s() - requires %s to be passed in", function, expected == 1 ? "one argument" : "two arguments");
    return -1;
  }
  return Extension_FindName(QJGetString(arguments, 0));
}

// A copy of the text for the caller, valid until the frame ends.
const char* FrameText(const char* text) {
  const size_t length = std::strlen(text);
  char* copy = static_cast<char*>(NurseryAlloc(length + 1));
  std::memcpy(copy, text, length + 1);
  return copy;
}

// Uses up value: the text is copied to frame memory first, since freeing value may release the
// string the text lies in.
const char* ValueText(RValue& value) {
  const char* text = FrameText(QJGetString(&value, 0));
  FREE_RValue(&value);
  return text;
}

}  // namespace

void F_ExtensionExists(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  const int package = QueriedPackage("extension_exists", count, 1, arguments);
  SetRealResult(result, package >= 0 ? 1 : 0);
}

void F_ExtensionGetVersion(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  Extension_GetVersion(QueriedPackage("extension_get_version", count, 1, arguments), result);
}

void F_ExtensionGetOptions(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  Extension_Option_GetOptions(QueriedPackage("extension_get_options", count, 1, arguments), result);
}

void F_ExtensionGetOptionCount(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  Extension_Option_GetCount(QueriedPackage("extension_get_option_count", count, 1, arguments), result);
}

void F_ExtensionGetOptionNames(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  Extension_Option_GetNames(QueriedPackage("extension_get_option_names", count, 1, arguments), result);
}

void F_ExtensionGetOptionValue(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  const int package = QueriedPackage("extension_get_option_value", count, 2, arguments);
  // The option name is read only when the count was right.
  Extension_Option_GetValue(package, package >= 0 ? QJGetString(arguments, 1) : nullptr, result);
}

extern "C" {

void extOptGetRValue(RValue& result, const char* extension, const char* option) {
  Extension_Option_GetValue(Extension_FindName(extension), option, result);
}

const char* extOptGetString(const char* extension, const char* option) {
  RValue value;
  // The local starts as undefined because the query releases what result holds before filling it.
  RValue_SetUndefined(&value);
  extOptGetRValue(value, extension, option);
  return ValueText(value);
}

double extOptGetReal(const char* extension, const char* option) {
  RValue value;
  RValue_SetUndefined(&value);
  extOptGetRValue(value, extension, option);
  // Booleans keep their 1 or 0 in val just as reals keep their number, so one read serves both
  // kinds.
  const double number = value.Kind() == VALUE_REAL || value.Kind() == VALUE_BOOL ? value.val : 0.0;
  FREE_RValue(&value);
  return number;
}

void extGetVersionRValue(RValue& result, const char* extension) {
  Extension_GetVersion(Extension_FindName(extension), result);
}

const char* extGetVersion(const char* extension) {
  RValue value;
  RValue_SetUndefined(&value);
  extGetVersionRValue(value, extension);
  return ValueText(value);
}

}  // extern "C"
