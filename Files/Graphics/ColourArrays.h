// The four corner colour words of a quad, and the corner marks shaders can
// tell the corners apart by. Colour words hold red in the low byte and alpha
// in the top byte.
// Main thread only.
#pragma once

#include <cmath>
#include <cstdint>

// While set, each quad corner's colour carries a mark in bits 0 and 16:
// top-left neither, top-right bit 0, bottom-right bit 16, bottom-left both.
extern bool g_MarkVerts;
// The current draw alpha, 0-255.
extern int Draw_Alpha;
float GR_Draw_Get_Alpha();

namespace Graphics {
// Corner words top-left, top-right, bottom-right, bottom-left for a colour
// (-1 or any 0xFFFFFF: white) and an alpha of 0-1; overwritten by the next call.
const uint32_t* GetColourArray(uint32_t colour, float alpha);

// GetColourArray's white words and the alpha they were made for.
extern uint32_t g_unmarkedWhite[4];
extern uint32_t g_markedWhite[4];
extern float g_whiteAlpha;

// GetColourArray's answer for white at the alpha of the last white draw
// (what nearly every sprite draw asks for), without the call; null for any
// other colour or alpha.
inline const uint32_t* CachedWhite(uint32_t colour, float alpha) {
  // Within 0.0001 either way (a NaN change included, as GetColourArray's own
  // two comparisons let it through), in one comparison.
  const float change = alpha - g_whiteAlpha;
  if ((colour & 0xFFFFFFu) != 0xFFFFFFu || std::fabs(change) > 0.0001f) return nullptr;
  return g_MarkVerts ? g_markedWhite : g_unmarkedWhite;
}

// GetColourArray's answer, inline where CachedWhite has it, else from the call.
inline const uint32_t* ColourWords(uint32_t colour, float alpha) {
  const uint32_t* white = CachedWhite(colour, alpha);
  return white != nullptr ? white : GetColourArray(colour, alpha);
}
}  // namespace Graphics

// The alpha byte of an alpha of 0-1: truncated, or rounded to nearest, and
// clamped to 0-255.
uint32_t AlphaByteTruncated(float alpha);
uint32_t AlphaByteRounded(float alpha);
// The four corner words of a colour word with the corner marks applied while
// g_MarkVerts is set.
void MarkCorners(const uint32_t in[4], uint32_t out[4]);
