// Graphics start-up and shutdown, the brackets of every frame, resets after a
// window change or a lost context.
#pragma once

#include <cstdint>

struct Texture;

// A 1 x 1 opaque white texture for untextured drawing (-1 / null when absent).
extern int g_SolidWhiteTexture;
extern Texture* g_SolidWhiteTexturePtr;
// Create the white texture when absent / free it when present.
void _CreateBlankTexture();
void _DestroyBlankTexture();
// Microseconds the last buffer swap took, for the performance overlay.
extern int64_t g_FlipTimeMicroseconds;

// What shutdown and a full reset release that other modules own: every
// surface, and the vertex buffers frozen on the device. Installed by those
// modules; unset entries do nothing.
struct GraphicsFrameHooks {
  void (*freeAllSurfaces)() = nullptr;
  void (*invalidateFrozenVertexBuffers)() = nullptr;
};
void GraphicsFrame_SetHooks(const GraphicsFrameHooks& hooks);
// The hooks installed now, so a module can set its own entry alone.
GraphicsFrameHooks GraphicsFrame_Hooks();

// Opens the back end on the window with the region (the size limited to the
// display) and sets the default states, viewport, view and white texture.
// Answers what the back end's OpenWindow answered; after a refusal nothing
// more is asked of the back end.
bool GR_D3D_Init(void* window, int width, int height, int flags);
// Both run the overlay's frame bracket (GraphicsPerf.h), then answer whether
// graphics are initialised and do nothing more otherwise.
bool GR_D3D_Start_Frame();
// Ends the scene (the overlay drawn last); with `present` swaps the buffers
// and times the swap.
bool GR_D3D_Finish_Frame(bool present);
// Begins and ends an empty scene and presents it.
bool GR_D3D_Refresh();
// After a window-size change: the back end re-reads the size.
void GR_D3D_PartialReset();
// After a lost context: surfaces freed, the back end reset, the target
// cleared and the whole requested state applied again. False when the back
// end could not reset (nothing else is touched then).
bool GR_D3D_Reset();
// Shutdown: the white texture, surfaces, frozen vertex buffers and vertex
// data freed, the back end closed.
void GR_D3D_End();

// The globals and hooks of this file to their start values (tests).
void GraphicsFrame_Reset();
