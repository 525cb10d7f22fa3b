// The current draw colour and alpha every shape without a sprite is drawn in.
// The colour word keeps the script layout (red in bits 0-7, green 8-15, blue
// 16-23) with the draw alpha in bits 24-31. Main thread only.
#pragma once

#include <cstdint>

// The current colour word; starts black and opaque (0xFF000000).
extern uint32_t Draw_Color;
// The colour a game starts with (the options' "@@DrawColour").
extern uint32_t g_InitialDrawColor;

void QJKZL_draw_set_colour(int colour);
// Alpha 0-1 (clamped) as 0-255, truncated, into Draw_Alpha and the top byte.
void QJKZL_draw_set_alpha(float alpha);
// Red lands in bits 16-23 and blue in bits 0-7 (GR_RGBA_To_D3DColor).
void GR_Draw_Set_Color3(int red, int green, int blue);
void GR_Draw_Set_Color4(int red, int green, int blue, float alpha);
int GR_Draw_Create_Color(int red, int green, int blue);
uint32_t GR_Draw_Get_Color();
uint32_t GR_Draw_Get_D3DColor();
// Bits 16-23, 8-15 and 0-7 of Draw_Color.
int GR_Draw_Get_Color_Red();
int GR_Draw_Get_Color_Green();
int GR_Draw_Get_Color_Blue();

// Draw_Color, g_InitialDrawColor and Draw_Alpha at their start values (tests).
void DrawColour_Reset();
