// Replaced when wallpapers land.
#include "Files/Runner/StartupStubs.h"

void Wallpaper_InitNetworkManager() {}
