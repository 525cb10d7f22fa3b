// Variable reads by owner code (self, other, all, an object index or an
// instance id), as the error-reporting read uses them.
#pragma once

struct RValue;

// Set by Variable_GetValue when no instance answers the owner code.
extern bool g_fInstanceNotFound;
bool Variable_GetValue(int target, int variableId, int arrayIndex, RValue* result, bool prepareArray,
                       bool partOfSet);
