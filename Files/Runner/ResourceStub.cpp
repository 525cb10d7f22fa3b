// Replaced when audio and sequences land.
#include "Files/Runner/StartupStubs.h"

void Audio_Init() {}
void Audio_EngineReportStatus() {}
bool Sequence_Prepare() { return true; }
