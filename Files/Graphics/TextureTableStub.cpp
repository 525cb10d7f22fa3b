/*
 * Ignores its arguments and keeps no state: creation fails and lookups find nothing.
 */
#include "Files/Graphics/TextureTableStub.h"

void GR_Texture_Init() {}
int GR_Texture_Create_And_Fill(int, int, const unsigned char*, int, int, int) { return -1; }
Texture* GR_Texture_Get(int, bool, bool, bool, bool) { return nullptr; }
void GR_Texture_Free(int) {}
