// Replaced when tilesets, fonts, audio and sequences land.
#include "Files/Runner/StartupStubs.h"

void Tileset_Init() {}
void Font_Init() {}
void Audio_Init() {}
void Audio_EngineReportStatus() {}
bool Sequence_Prepare() { return true; }
void Font_Setup_SDF_Shader() {}
