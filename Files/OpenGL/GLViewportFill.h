// An opaque colour over the whole viewport as a scissored clear.
#pragma once

#include <cstdint>

// Fills the viewport, within the scissor rectangle, with `colour` (red in the
// low byte, alpha in the top byte) by clearing the colour buffer, when the
// states in force would give exactly those pixels to a drawn quad: the
// colour opaque, blending off or the default source-alpha blend, no depth,
// stencil or alpha test, no user program, glClear not replaced by the manual
// clear. Draws what is batched first. False, with nothing filled, when a quad
// must be drawn instead.
bool GL_FillViewportOpaque(uint32_t colour);
