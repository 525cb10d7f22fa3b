// Replaced when tilesets and sequences land.
#include "Files/Runner/StartupStubs.h"

void Tileset_Init() {}
bool Sequence_Prepare() { return true; }
