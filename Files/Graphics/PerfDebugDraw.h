// The overlay's 2-D pass: drawing in device pixels, y down, depth test,
// culling, lighting and fog off, blending on, with the overlay's bitmap font
// bound; everything it changes is put back at its end. The virtual keys and
// the overlay's bitmap text draw inside it. Main thread only.
#pragma once

#include <cstdint>

struct Texture;

namespace GraphicsPerf {
void BeginDebugDraw();
void EndDebugDraw();
// Binds the bitmap font on the default texture stage again.
void SetDebugFont();
}  // namespace GraphicsPerf

// The bitmap font (the ROM disk's overlay font); null until loaded.
extern Texture* g_pDebugFont;
// Loads the font unless it is already loaded.
void PerfDebugDraw_LoadFont();
// The per-frame counts of the bitmap drawing back to 0 (the frame's start).
void PerfDebugDraw_ResetFrameCounters();
extern int g_numDebugLineVerts;  // line vertices of the bitmap drawing this frame

// The view and projection of the pass for a W x H device: the view is the
// identity moved by (-(W/2) - 1/W, -(H/2) + 1/H, 16000), halves in integers;
// the projection orthographic, W wide, -H high, near 1, far 32000.
void PerfDebugDraw_Matrices(int width, int height, float view[16], float projection[16]);

void PerfDebugDraw_Reset();  // tests
