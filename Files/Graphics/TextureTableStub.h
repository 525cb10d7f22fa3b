// The texture table as graphics start-up and shutdown use it. Stubs: no
// table exists, so nothing is created (-1) or found (null). Replaced when the
// texture table lands.
#pragma once

struct Texture;

void GR_Texture_Init();
int GR_Texture_Create_And_Fill(int width, int height, const unsigned char* pixels, int bytes, int format,
                               int flags);
Texture* GR_Texture_Get(int id, bool, bool, bool, bool loadSynchronously);
void GR_Texture_Free(int id);
