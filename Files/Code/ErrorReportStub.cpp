// Replaced when the error report lands: it adds the place of the error, the
// stack trace and the exception struct. Until then the exception carries the
// message as a string.
#include "Files/Code/RefString.h"
#include "Files/Code/ScriptError.h"
#include "Files/Code/ScriptException.h"

void Error_Show_Action(const char* message, bool, bool doNotThrow) {
  if (doNotThrow) return;
  RValue text;
  text.flags = 0;
  QJSetString(&text, message ? message : "");
  QJKZLException exception(text);
  FREE_RValue(&text);
  throw exception;
}
