// Replaced when extensions land.
#include "Files/Runner/StartupStubs.h"

void DLL_CallInitFunction(const char*, const char*, const char*) {}
