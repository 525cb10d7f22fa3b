// Replaced when wallpapers and extensions land.
#include "Files/Runner/StartupStubs.h"

void Wallpaper_InitNetworkManager() {}
void DLL_CallInitFunction(const char*, const char*, const char*) {}
