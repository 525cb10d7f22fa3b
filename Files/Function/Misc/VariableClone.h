// variable_clone: a deep copy of a script value down to a depth, keeping the
// shape of shared and cyclic containers, with methods bound to a copied
// struct rebound to its copy.
#pragma once

#include "Files/Code/RValue.h"

class CInstance;

void F_VariableClone(RValue& result, CInstance* self, CInstance* other, int argumentCount, RValue* arguments);

// Containers recorded by the clone running now (none between calls, errors
// included).
int VariableClone_RecordedCount();

// Registers "variable_clone" (part of the miscellaneous group's registration).
void AddVariableCloneFunction();
