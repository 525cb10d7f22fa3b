// Device storage of freed render targets, kept for the next target of the
// same size and format. A scratch surface made and freed every frame then
// costs a clear instead of a texture and framebuffer allocated, validated and
// deleted, and no name is freed (a freed name makes every framebuffer record
// unknown, so every target bound afterwards repeats its attachment calls).
//
// Only device names move: the texture record, the texture table's id and the
// surface's id are made and freed as before. A colour target is kept with its
// framebuffer; its depth storage is kept with it only while that framebuffer
// is the one place the depth is attached, and is handed out again on its own,
// cleared and attached nowhere. Storage a render-buffer stack entry still
// names is never kept, nor a target or depth texture still waiting for its
// storage while frames are dropped (GLUnreadFrames.h). For the undrawn
// tracking a target handed out is a new one: made while dropping, it is
// undrawn and its storage is given again, cleared, by its first drawing.
//
// The pool holds at most kTargetPoolEntries colour targets and as many depth
// stores, and kTargetPoolBytes of pixels between them; the oldest go first.
// Main thread only.
#pragma once

#include <cstdint>

#include "Files/Graphics/Texture.h"

constexpr int kTargetPoolEntries = 8;
constexpr int64_t kTargetPoolBytes = int64_t(64) << 20;

// Called by GL_FreeTexture in place of deleting the names: true when the
// texture's device names were kept (they are then no longer the texture's).
bool GLTargetPool_Keep(Texture* texture);

// A colour render target of w x h in `format`: the kept names given to
// `texture`, its framebuffer bound only while it is cleared to transparent
// black (colour, and a kept depth store's depth and stencil), with no depth
// attached afterwards, as a new one starts. False when none fits.
bool GLTargetPool_TakeColour(Texture* texture, int width, int height, eTextureFormat format);
// Depth storage of w x h, cleared and attached nowhere, given to `texture`
// (marked a depth texture). False when none fits.
bool GLTargetPool_TakeDepth(Texture* texture, int width, int height);

// Every kept name deleted (the context is about to go or was reset).
void GLTargetPool_Empty();
// Every kept name dropped without device calls (a new context; tests).
void GLTargetPool_Forget();

// What is kept (tests).
int GLTargetPool_ColourCount();
int GLTargetPool_DepthCount();
int64_t GLTargetPool_Bytes();
