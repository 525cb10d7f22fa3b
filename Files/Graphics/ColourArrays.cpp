#include "Files/Graphics/ColourArrays.h"

#include <cmath>

bool g_MarkVerts = false;
int Draw_Alpha = 255;

namespace Graphics {
// The white words are rebuilt only when the alpha changes.
uint32_t g_unmarkedWhite[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
uint32_t g_markedWhite[4] = {0xFFFEFFFE, 0xFFFEFFFF, 0xFFFFFFFE, 0xFFFFFFFF};
float g_whiteAlpha = 1.0f;
}  // namespace Graphics

namespace {

uint32_t g_customColours[4];

}  // namespace

float GR_Draw_Get_Alpha() { return float(Draw_Alpha) / 255.0f; }

uint32_t AlphaByteTruncated(float alpha) {
  const float a = alpha * 255.0f;
  if (!(a > 0.0f)) return 0;
  return a >= 255.0f ? 255u : uint32_t(a);
}

uint32_t AlphaByteRounded(float alpha) {
  const float a = std::round(alpha * 255.0f);
  if (!(a > 0.0f)) return 0;
  return a >= 255.0f ? 255u : uint32_t(a);
}

void MarkCorners(const uint32_t in[4], uint32_t out[4]) {
  if (!g_MarkVerts) {
    for (int i = 0; i < 4; ++i) out[i] = in[i];
    return;
  }
  out[0] = in[0] & 0xFFFEFFFEu;
  out[1] = (in[1] & 0xFFFEFFFEu) | 0x00000001u;
  out[2] = (in[2] & 0xFFFEFFFEu) | 0x00010000u;
  out[3] = in[3] | 0x00010001u;
}

namespace Graphics {

const uint32_t* GetColourArray(uint32_t colour, float alpha) {
  if ((colour & 0xFFFFFFu) == 0xFFFFFFu) {
    if (std::fabs(alpha - g_whiteAlpha) > 0.0001f) {
      // Compared before converting: an alpha past the int range would not convert.
      const float a = alpha * 255.0f;
      const uint32_t w = a >= 256.0f    ? 0xFFFFFFFFu
                         : !(a > -1.0f) ? 0x00FFFFFFu
                                        : (uint32_t(int(a)) << 24) | 0xFFFFFFu;
      for (uint32_t& word : g_unmarkedWhite) word = w;
      g_markedWhite[0] = w & 0xFFFEFFFEu;
      g_markedWhite[1] = w & 0xFFFEFFFFu;
      g_markedWhite[2] = w & 0xFFFFFFFEu;
      g_markedWhite[3] = w;
      g_whiteAlpha = alpha;
    }
    return g_MarkVerts ? g_markedWhite : g_unmarkedWhite;
  }
  const uint32_t w = (colour & 0xFFFFFFu) | (AlphaByteTruncated(alpha) << 24);
  const uint32_t words[4] = {w, w, w, w};
  MarkCorners(words, g_customColours);
  return g_customColours;
}

}  // namespace Graphics
