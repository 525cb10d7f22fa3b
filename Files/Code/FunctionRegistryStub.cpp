// Replaced when the built-in registry lands.
#include "Files/Code/FunctionRegistryStub.h"

RFunction* g_pFunction = nullptr;
