// Pixels between the GPU and CPU memory: reading a rectangle of the current
// target (screenshots, pixel queries), of a texture (building bitmaps) or of
// a render target through its framebuffer, reading and writing the values of
// a depth texture, writing a rectangle into a texture, clipped to it, and
// drawing a rectangle of one texture into a render target. Buffers are
// tightly packed rows in the texture's format, from the memory manager,
// owned by the caller; rectangles of the window come top row first, those of
// textures in the texture's own row order. Every call flushes the batch
// first and leaves the current framebuffer bound when it returns.
// Main thread only.
#pragma once

#include <cstdint>

#include "Files/Graphics/Texture.h"

// The w x h rectangle at (x, y) of the current target, in window coordinates
// (origin top-left); the target's format through `format` when given. Null
// without a context or for an empty rectangle.
uint8_t* GL_GrabScreenRect(int x, int y, int w, int h, int* format);
// A w x h rectangle lying inside the texture: from its CPU pixels when it is
// not a render target and has no device object (or pages are scaled at
// load), else read back through a temporary framebuffer. Null for a
// rectangle reaching outside the texture, or on failure.
uint8_t* GL_TextureGrabRect(Texture* texture, int x, int y, int w, int h);
// A rectangle of a render target; null without a framebuffer or on failure.
uint8_t* GL_SurfaceGrabRect(Texture* texture, int x, int y, int w, int h);
// Writes w x h pixels at (x, y); the part outside the texture is dropped.
void GL_SurfaceSetRect(const void* pixels, Texture* texture, int x, int y, int w, int h);
// The whole depth texture as floats from -1 to 1 (the engine's depth range);
// null without depth textures, without a device object or on failure.
float* GL_SurfaceGrabDepth(Texture* depthTexture);
// Writes width x height engine depth values into the whole depth texture;
// false when it has no device object.
bool GL_SurfaceSetDepth(const float* values, Texture* depthTexture);
// Draws the (sx, sy, w, h) rectangle of `source` unscaled into the render
// target `destination` at (dx, dy), under the current blend and render
// states; matrices, viewport and scissor come back as they were.
void GL_SurfaceCopy(Texture* destination, int dx, int dy, Texture* source, int sx, int sy, int w, int h);
