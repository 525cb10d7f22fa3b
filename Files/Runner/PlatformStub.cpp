// Replaced when the profiler, wallpapers and extensions land.
#include "Files/Runner/StartupStubs.h"

void Profiler_ProfileDump() {}
void Wallpaper_InitNetworkManager() {}
void DLL_CallInitFunction(const char*, const char*, const char*) {}
