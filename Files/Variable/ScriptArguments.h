// The arguments of the script call the interpreter runs, which the argument
// built-in variables (argument, argument0 to argument15, argument_count)
// read and write. Compiled functions receive their arguments directly and
// leave these alone.
#pragma once

#include "Files/Code/RValue.h"

constexpr int kScriptArgumentCount = 16;

extern RValue Argument[kScriptArgumentCount];
extern int g_ArgumentCount;

// Releases every argument and sets the count to 0.
void ScriptArguments_Clear();
