// The parts of the texture back end that this folder calls before that module
// exists. Replaced when the OpenGL texture module lands.
#pragma once

// Pixel formats of textures and decoded images; decoded images are 6.
enum eTextureFormat : int {
  eTextureFormat_None = 0,
  eTextureFormat_DXT5 = 5,
  eTextureFormat_RGBA8 = 6,
  eTextureFormat_RGBA4 = 11,
  eTextureFormat_BC7 = 16,
  eTextureFormat_DDSCustom = 17,
};

struct Texture;
struct ImageInfo;

namespace Graphics {

// Stub: makes no texture and returns null. Replaced when the OpenGL texture
// module lands.
Texture* CreateTextureFromFile(unsigned char* data, unsigned size, ImageInfo* info, eTextureFormat format,
                               bool allowScale);

}  // namespace Graphics

// The texture table as graphics start-up and shutdown use it. Stubs: no
// table exists, so nothing is created (-1) or found (null). Replaced when the
// texture table lands.
void GR_Texture_Init();
int GR_Texture_Create_And_Fill(int width, int height, const unsigned char* pixels, int bytes, int format,
                               int flags);
Texture* GR_Texture_Get(int id, bool, bool, bool, bool loadSynchronously);
void GR_Texture_Free(int id);
