// Clearing the render target: colour, depth and stencil, each flushing the
// batch first. A surface whose texture is larger than the surface keeps a
// spare row and column that sampling at the edge reaches; clearing the whole
// surface clears them too, so its edge never shows stale pixels.
#pragma once

#include <cstdint>

// What the surfaces tell the clears about the current colour target: false
// while it is the window; else the surface's size and its texture's size.
using ClearTargetSource = bool (*)(int* width, int* height, int* textureWidth, int* textureHeight);
// Null: the target is always the window (no surfaces).
void DrawClear_SetTargetSource(ClearTargetSource source);

// The colour word as given (alpha in the top byte), depth 1, stencil 0.
void GR_Draw_Clear(uint32_t colour);
// The colour ORed with the alpha (0-1) as a byte in bits 24-31.
void GR_Draw_Clear_Alpha(uint32_t colour, float alpha);
void GR_Draw_Clear_Depth(float depth);
void GR_Draw_Clear_Stencil(int value);
void GR_Draw_Clear_Ext(bool colour, uint32_t value, bool depth, float depthValue, bool stencil,
                       int stencilValue);
