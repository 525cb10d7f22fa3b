// Replaced when the built-in function registry lands.
#include "Files/Runner/StartupStubs.h"

int Code_Function_Find(const char* /*name*/) { return -1; }
