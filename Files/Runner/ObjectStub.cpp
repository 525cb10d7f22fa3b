// Replaced when objects and timelines land.
#include "Files/Runner/StartupStubs.h"

void Object_Init() {}
bool Object_Prepare() { return true; }
void TimeLine_Init() {}
bool TimeLine_Prepare() { return true; }
