// Replaced when tilesets, sprites and particle systems make their textures.
#include "Files/Runner/StartupStubs.h"

void Tileset_InitTextures() {}
void Sprite_InitTextures() {}
void Part_CreateTextures() {}
