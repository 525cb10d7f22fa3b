// Replaced when the window, graphics device and textures land.
#include "Files/Runner/StartupStubs.h"

bool GR_D3D_Init(int32_t, int32_t, int32_t) { return true; }
void Tileset_InitTextures() {}
void Sprite_InitTextures() {}
void Graphics_EndInit() {}
void GR_D3D_Start_Frame() {}
void Part_CreateTextures() {}
int GR_Texture_Create(const uint8_t*, uint32_t, bool, bool) { return 0; }
void RenderStateManager_SaveStates() {}
