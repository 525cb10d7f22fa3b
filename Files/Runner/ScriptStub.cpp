// Replaced when scripts, code chunks and game options land.
#include "Files/Runner/StartupStubs.h"

bool VARI_Load(uint8_t*, uint32_t, uint8_t*) { return true; }
void Script_Init() {}
void Option_Init() {}
bool Script_Prepare() { return true; }
