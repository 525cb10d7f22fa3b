/*
 * Answers built-in reads with undefined and accepts writes unheeded, both reporting success.
 */
#include "Files/Variable/BuiltInPlaceholders.h"

#include "Files/Code/RValue.h"

bool GV_Placeholder(CInstance*, int, RValue* value) {
  RValue_SetUndefined(value);
  return true;
}

bool SV_Placeholder(CInstance*, int, RValue*) { return true; }
