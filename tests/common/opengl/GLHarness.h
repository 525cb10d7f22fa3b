// A real OpenGL context on Mesa's software renderer, headless: SDL's
// offscreen video driver (the test main sets SDL_VIDEODRIVER=offscreen) with
// a hidden 2.1 compatibility-profile window and an 8-bit stencil buffer.
//
// One window and context serve the whole test process and are never torn
// down: closing them unloads the Mesa driver, after which the leak checker
// can no longer tell the driver's own process-lifetime allocations apart.
#pragma once

#include <cstdint>

// Opens the window and context once (false when no context can be made, with
// the reason in `why`), makes it current and loads g_GL from it.
bool GLHarness_Open(const char** why = nullptr);
// For a suite on the real driver: the context opened and the runner's
// OpenGL back end installed over it with a window of the harness's size
// (false, with the reason in `why`, when no context can be made); then the
// back end taken out again, its globals at their start values.
bool GLHarness_InstallBackEnd(const char** why = nullptr);
void GLHarness_RemoveBackEnd();
int GLHarness_Width();
int GLHarness_Height();
// RGBA bytes of the window's pixel at engine coordinates (top-left origin).
uint32_t GLHarness_Pixel(int x, int y);
// World and view identity through Graphics::SetMatrix, and an orthographic
// projection of the window in pixels, y down (engine coordinates).
void GLHarness_UsePixelProjection();
