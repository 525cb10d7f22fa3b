// Colour words of the drawing code.
//
// A script colour holds red in bits 0-7, green 8-15 and blue 16-23. The vertex
// colour word (the "D3D colour" of the function names) adds alpha 0-255 in
// bits 24-31; in memory its bytes are red, green, blue, alpha, which is what
// the back end feeds the shaders.
#pragma once

#include <cstdint>

// Alpha 0-1 as 0-255: clamped, scaled and truncated (not a number gives 0).
int ConvertAlpha(float alpha);
// (alpha << 24) + the colour's low 24 bits.
uint32_t GR_Color_To_D3DColor(uint32_t colour, uint32_t alpha);
// The word's top byte replaced by alpha.
uint32_t GR_D3DColor_Change_Alpha(uint32_t word, uint32_t alpha);
uint32_t GR_D3DColor_To_Color(uint32_t word);
// Red lands in bits 16-23 and blue in bits 0-7: the reverse of the script
// layout. Callers that pass script channels rely on the swap.
uint32_t GR_RGBA_To_D3DColor(int red, int green, int blue, uint32_t alpha);
// Each of the three channels c1 x (1 - t) + c2 x t, rounded to the nearest
// (halves to even), low 8 bits kept; the top byte of the result is 0.
uint32_t GR_Color_Merge(uint32_t c1, uint32_t c2, float t);
