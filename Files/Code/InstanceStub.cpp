// Replaced when instances land: no instance exists yet, so no id is known.
#include "Files/Code/InstanceStub.h"

int Instance_GetId(QJObjectBase*) { return -1; }
