// Weak, so the instance module's definition takes over wherever instances are
// linked in; without them no instance exists and no id is known.
#include "Files/Code/InstanceStub.h"

__attribute__((weak)) int Instance_GetId(QJObjectBase*) { return -1; }
