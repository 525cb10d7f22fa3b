// Named entry points for the common drawing states: blend modes, culling,
// lighting, shading, fog, the alpha test and texture filtering and repeat.
// Each only requests states of g_States (RenderStateManager.h) with fixed
// codes; the manager applies them at the next flush.
#pragma once

#include <cstdint>

// Texture interpolation the game's options ask for (1 until they say).
extern bool g_InterpolatePixels;

// Colour and alpha factors alike: states 6, 7, 34, 35 = src, dest, src, dest.
void GR_D3D_Set_Blend_Ext(int src, int dest);
// 1 (source alpha, one), 2 (source alpha, one minus source colour),
// 3 (zero, one minus source colour), anything else normal alpha blending.
void GR_D3D_Set_Blend(int mode);
void GR_D3D_Set_Culling(bool on);
void GR_D3D_Set_Lighting(bool on);
void GR_D3D_Set_Shading(bool smooth);
void GR_D3D_Set_Fog(bool on, uint32_t colour, short start, short end);
void GR_D3D_Set_Alpha_Test_Ref(uint32_t ref);
void GR_D3D_Set_Alpha_Test_Func(uint32_t func);
// Magnification and minification filters of every stage, or of one (0-7).
void GR_D3D_Set_Texture_Interpolation(bool on);
void GR_D3D_Set_Texture_Interpolation_Ext(int stage, bool on);
// Repeat (on) or clamp addressing of every stage, or of one (0-7).
void GR_D3D_Set_Texture_Repeat(bool on);
void GR_D3D_Set_Texture_Repeat_Ext(int stage, bool on);
// Flushes the batch, then tells the back end (which may ignore it).
void GR_D3D_Set_Texture_Blending(bool on);

// Requested values.
bool GR_D3D_Get_Alpha_Test_Enable();
uint32_t GR_D3D_Get_Alpha_Test_Ref();
uint32_t GR_D3D_Get_Alpha_Test_Func();
bool GR_D3D_Get_Texture_Interpolation();
bool GR_D3D_Get_Texture_Repeat();
bool GR_D3D_Get_Texture_Repeat_Ext(int stage);  // false for a stage out of range

// The start values after the manager's Reset, forced out to the device once.
// Nothing while graphics are not initialised.
void GR_D3D_Settings_Init();

// The setters' own state to its start values (tests).
void RenderStateSetters_Reset();
