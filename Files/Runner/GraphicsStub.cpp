// Replaced when tilesets and particle systems make their textures.
#include "Files/Runner/StartupStubs.h"

void Tileset_InitTextures() {}
void Part_CreateTextures() {}
