// Pixels between textures and CPU memory: reading a rectangle of a texture
// (building bitmaps) or of a render target through its framebuffer, and
// writing a rectangle into a texture, clipped to it. Buffers are tightly
// packed rows in the texture's own row order and format, from the memory
// manager, owned by the caller. Every call flushes the batch first and binds
// the current framebuffer again before it returns.
// Main thread only.
#pragma once

#include <cstdint>

#include "Files/Graphics/Texture.h"

// A w x h rectangle lying inside the texture: from its CPU pixels when it is
// not a render target and has no device object (or pages are scaled at
// load), else read back through a temporary framebuffer. Null for a
// rectangle reaching outside the texture, or on failure.
uint8_t* GL_TextureGrabRect(Texture* texture, int x, int y, int w, int h);
// A rectangle of a render target; null without a framebuffer or on failure.
uint8_t* GL_SurfaceGrabRect(Texture* texture, int x, int y, int w, int h);
// Writes w x h pixels at (x, y); the part outside the texture is dropped.
void GL_SurfaceSetRect(const void* pixels, Texture* texture, int x, int y, int w, int h);
