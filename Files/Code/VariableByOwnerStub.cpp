// Replaced when variable access by owner lands: no instance exists yet, so
// every owner code is missing.
#include "Files/Code/VariableByOwnerStub.h"

bool g_fInstanceNotFound = false;

bool Variable_GetValue(int, int, int, RValue*, bool, bool) {
  g_fInstanceNotFound = true;
  return false;
}
