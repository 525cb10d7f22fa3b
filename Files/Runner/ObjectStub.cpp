// Replaced when timelines land. Object_Init and Object_Prepare come from the
// object module (Files/Object/ObjectTable.h).
#include "Files/Runner/StartupStubs.h"

void TimeLine_Init() {}
bool TimeLine_Prepare() { return true; }
