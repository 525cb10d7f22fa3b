// Reading back one pixel of the current render target as a script value,
// for the pixel built-ins.
#pragma once

#include <cstdint>

struct RValue;

// One pixel of a texture format as the script colour value: format 6 a real
// (red + green x 256 + blue x 65536 + alpha x 16777216), 11 (4 bits a
// channel) the same packing, 12 the byte, 13 the 16-bit word, 9/10 an array
// [red, 0, 0, 0] of half/full floats, 14/15 [red, green, blue, alpha]. Answers
// 1; 0 with the real 0 for null pixels; -1 with the real 0 for another format.
int ConvertSurfColToRValue(RValue* result, const uint8_t* pixel, int format);

// The colour without its alpha: a real keeps its low 24 bits, an array its
// first three channels.
void DropPixelAlpha(RValue& pixel);

// The pixel at (x, y) of the current target (read back asking for format 6);
// a real result is made a whole unsigned 32-bit number. False with the real 0
// when nothing could be read.
bool GR_D3D_GetPixel(int x, int y, RValue& result);
