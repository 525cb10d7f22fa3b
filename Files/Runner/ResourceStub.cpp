// Replaced when sprites, fonts, rooms, audio and sequences land.
#include "Files/Runner/StartupStubs.h"

void Sprite_Init() {}
void Tileset_Init() {}
void Font_Init() {}
void Room_Init() {}
void Room_Set_maxtileid(int32_t) {}
void Room_LoadOrder(const uint8_t*, int) {}
bool Room_Prepare() { return true; }
void Audio_Init() {}
void Audio_EngineReportStatus() {}
bool Sequence_Prepare() { return true; }
void Game_Prepare() {}
void SetupFallbackTexture() {}
void Font_Setup_SDF_Shader() {}
