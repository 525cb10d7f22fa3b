#include "Files/Graphics/DrawColour.h"

#include "Files/Graphics/ColourArrays.h"
#include "Files/Graphics/ColourConversions.h"

uint32_t Draw_Color = 0xFF000000u;
uint32_t g_InitialDrawColor = 0xFF000000u;

namespace {

// Clamped to 0-1 before scaling, so 2 gives 255 and -1 gives 0.
int AlphaByte(float alpha) {
  if (!(alpha > 0.0f)) return 0;
  if (alpha > 1.0f) alpha = 1.0f;
  return int(alpha * 255.0f);
}

}  // namespace

void QJKZL_draw_set_colour(int colour) {
  Draw_Color = (uint32_t(colour) & 0xFFFFFFu) | (uint32_t(Draw_Alpha) << 24);
}

void QJKZL_draw_set_alpha(float alpha) {
  Draw_Alpha = AlphaByte(alpha);
  Draw_Color = (Draw_Color & 0xFFFFFFu) | (uint32_t(Draw_Alpha) << 24);
}

void GR_Draw_Set_Color3(int red, int green, int blue) {
  Draw_Color = GR_RGBA_To_D3DColor(red, green, blue, uint32_t(Draw_Alpha));
}

void GR_Draw_Set_Color4(int red, int green, int blue, float alpha) {
  Draw_Alpha = AlphaByte(alpha);
  GR_Draw_Set_Color3(red, green, blue);
}

int GR_Draw_Create_Color(int red, int green, int blue) {
  return (red & 255) | ((green & 255) << 8) | ((blue & 255) << 16);
}

uint32_t GR_Draw_Get_Color() { return Draw_Color; }
uint32_t GR_Draw_Get_D3DColor() { return Draw_Color; }
int GR_Draw_Get_Color_Red() { return int((Draw_Color >> 16) & 255u); }
int GR_Draw_Get_Color_Green() { return int((Draw_Color >> 8) & 255u); }
int GR_Draw_Get_Color_Blue() { return int(Draw_Color & 255u); }

void DrawColour_Reset() {
  Draw_Color = g_InitialDrawColor = 0xFF000000u;
  Draw_Alpha = 255;
}
