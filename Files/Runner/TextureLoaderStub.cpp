// Replaced when the texture loader lands.
#include "Files/Runner/StartupStubs.h"

void TextureLoadManager_CreateInit() {}
