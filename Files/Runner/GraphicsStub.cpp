// Replaced when the graphics device and textures land.
#include "Files/Runner/StartupStubs.h"

void Tileset_InitTextures() {}
void Sprite_InitTextures() {}
void Part_CreateTextures() {}
