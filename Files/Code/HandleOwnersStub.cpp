// Replaced when the debug references land: until then none exists.
#include "Files/Code/HandleOwnersStub.h"

int HandleOwner_DebugRefCapacity() { return 0; }
