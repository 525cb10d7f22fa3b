// Replaced when the struct property model lands: no setter runs yet.
#include "Files/Variable/AccessorSetStub.h"

int Call_Accessor_Set(QJObjectBase*, RValue*, RValue*) { return 0; }
