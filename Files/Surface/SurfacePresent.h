// Presenting the application surface on the window.
#pragma once

// Draws the application surface stretched into (x, y, width, height) of the
// current target, letterboxed to the aspect of `surface` when `keepAspect`
// (the room drawing passes the application surface itself). With
// `setStates` blending, depth, culling, lighting, fog, alpha test and
// stencil are off and no user shader draws; afterwards every state is sent
// again and the user shader comes back. The unnamed flag is not read.
// Nothing while the application surface has no texture. With `setStates`,
// a surface that lands on the window at its own size is copied there by the
// back end's cheaper path (Graphics::CopyTargetUnscaled), which leaves the
// same pixels as the quad.
void RenderSurface_AspectAdjusted(int surface, int x, int y, int width, int height, bool keepAspect, bool,
                                  bool setStates);

// Whether RenderSurface_AspectAdjusted with these arguments and setStates,
// drawn now, would copy the surface over every pixel of the window (the
// current target): then nothing drawn on the window before it can show.
// Draws nothing.
bool RenderSurface_CoversWindow(int surface, int x, int y, int width, int height, bool keepAspect);

// Whether the present may copy rather than draw (on at start; tests compare
// both ways).
void SurfacePresent_AllowCopy(bool allow);
