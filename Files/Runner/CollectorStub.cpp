// Replaced when the collector and the standard objects land.
#include "Files/Runner/StartupStubs.h"

void GC_SetLoadGeneration(bool) {}
void GC_StartCollectorThread() {}
void Object_CreateStandardPrototype() {}
