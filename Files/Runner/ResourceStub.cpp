// Replaced when sequences land.
#include "Files/Runner/StartupStubs.h"

bool Sequence_Prepare() { return true; }
