// The variable name tables the variable chunk registers into. Replaced when
// the variable tables land; until then a plain name list hands out ids.
#pragma once

#include <cstdint>

extern int g_nGlobalVariables;
// Member slots every locals object gets.
extern int g_nLocalVariables;

// Empties the tables and sizes them for the counts.
void Code_Variable_Init(int globalCount, int instanceCount, int localCount);
// The id of a variable name, -1 when there is none.
int Code_Variable_Find(const char* name);
// Registers a name of an owner kind under an id word; answers its id.
int Code_Variable_Find_Set(const char* name, int ownerKind, int idWord);

// Seam for tests until the tables land: the owner kind a name was last
// registered with (INT32_MIN when never).
int VariableNamesStub_OwnerKind(const char* name);
