// Replaced when particle systems make their textures.
#include "Files/Runner/StartupStubs.h"

void Part_CreateTextures() {}
