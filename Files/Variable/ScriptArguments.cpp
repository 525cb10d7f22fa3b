/*
 * Keeps the argument values with their count, and resets the slots to undefined.
 */
#include "Files/Variable/ScriptArguments.h"

RValue Argument[kScriptArgumentCount];
int g_ArgumentCount = 0;

void ScriptArguments_Clear() {
  for (RValue& argument : Argument) {
    FREE_RValue(&argument);
    RValue_SetUndefined(&argument);
  }
  g_ArgumentCount = 0;
}
