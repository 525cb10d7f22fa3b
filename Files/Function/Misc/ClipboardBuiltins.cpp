/*
 * Connects three script functions to the platform clipboard object that Clipboard_Get returns;
 * each handler fetches that object on every call, so no clipboard state is kept here.
 */
#include "Files/Function/Misc/ClipboardBuiltins.h"

#include <string>

#include "Files/Code/ArgReaders.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Function/Common/BuiltinArguments.h"
#include "Files/IO/Clipboard.h"

namespace {

void F_ClipboardHasText(RValue& result, CInstance*, CInstance*, int, RValue*) {
  SetBoolResult(result, Clipboard_Get()->HasText());
}

// With no text on the clipboard the result is left as it was.
void F_ClipboardGetText(RValue& result, CInstance*, CInstance*, int, RValue*) {
  std::string text;
  if (Clipboard_Get()->GetText(text)) SetStringResult(result, text);
}

void F_ClipboardSetText(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  Clipboard_Get()->SetText(QJGetString(arguments, 0));
  // The answer is 0 whatever SetText did, so a script learns nothing here about whether the text
  // arrived.
  SetRealResult(result, 0);
}

}  // namespace

void AddClipboardFunctions() {
  Function_Add("clipboard_has_text", F_ClipboardHasText, 0, true);
  Function_Add("clipboard_set_text", F_ClipboardSetText, 1, true);
  Function_Add("clipboard_get_text", F_ClipboardGetText, 0, true);
}
