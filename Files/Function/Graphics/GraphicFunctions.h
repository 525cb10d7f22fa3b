// The graphics group: the display and the window, screen captures, colours,
// shapes, texture and info queries, text, sprites, surfaces, skeletons, the
// debug overlay, convex hulls and texture scale.
#pragma once

// Registers the group's names in their order and binds every handler that
// is built.
void InitGraphicFunctions();
