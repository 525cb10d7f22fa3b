// Surface services the buffers transfer pixels through. Replaced when the
// rendering core's surfaces land: until then no surface exists, so every
// transfer does nothing.
#pragma once

bool GR_Surface_Exists(int surface);
int GR_Surface_Get_Width(int surface);
int GR_Surface_Get_Height(int surface);
// Colour and depth texture ids of a surface (-1 when none).
int GR_Surface_Get_Texture(int surface);
int GR_Surface_Get_DepthTexture(int surface);

namespace Graphics {
// New memory-manager blocks with the pixels (rows of w * bytes-per-pixel), or null.
unsigned char* Surface_GrabRect(int texture, int x, int y, int w, int h);
unsigned char* Surface_GrabDepth(int texture);
void Surface_SetRect(const unsigned char* bytes, int texture, int x, int y, int w, int h);
bool Surface_SetDepth(const unsigned char* bytes, int texture);
}  // namespace Graphics
