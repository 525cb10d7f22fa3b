// Replaced when variable access and the instance layer land: there are no
// members and no instances yet.
#include "Files/Code/VariableAccessStub.h"

// Code_Variable_Find_Slot_From_Name lives with the member-name stub.

bool Variable_GetValue_Direct(QJObjectBase*, int, int, RValue*, bool, bool) { return false; }

QJObjectBase* QJKZL_FindInstance(int64_t) { return nullptr; }
