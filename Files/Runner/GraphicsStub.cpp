// Replaced when the graphics device and textures land.
#include "Files/Runner/StartupStubs.h"

void Tileset_InitTextures() {}
void Sprite_InitTextures() {}
void Part_CreateTextures() {}
int GR_Texture_Create(const uint8_t*, uint32_t, bool, bool) { return 0; }
