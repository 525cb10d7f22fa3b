// Frames nobody reads. Headless, nobody sees the window, and no render
// target (the application surface, or any surface the game draws into) is
// looked at unless something asks for its pixels. While the shell says no
// reader it knows of is waiting (no capture pending), draws, clears and
// copies into every target are dropped: the events that draw still run,
// only the GPU work goes. What they drew into is then undrawn.
//
// A read of undrawn pixels (the window or a surface read back, or its
// depth) cannot be answered with the pixels it should see, which were never
// drawn: the read fails instead, and dropping ends for good, so later frames
// are drawn and read as they always were. Drawing or copying undrawn pixels
// leaves the target undrawn too, even once dropping has ended (stale pixels
// would pass for drawn ones); a target cleared or filled whole in colour
// holds drawn pixels again. A target made after dropping ended is drawn
// normally.
// Main thread only.
#pragma once

#include <cstdint>

#include "Files/Graphics/Texture.h"

// The shell, before each frame: whether dropping may go on (headless with no
// capture pending). Off, every target is drawn.
void GLUnread_Allow(bool allow);
// Allowed and no read of undrawn pixels has happened.
bool GLUnread_Dropping();

// A framebuffer just made (its name may be one a freed target had): it
// starts cleared, drawn, and read like any surface.
void GLUnread_TargetMade(uint32_t framebuffer);

// A render target made while dropping gets no storage: whatever is drawn
// into it is dropped, so it is undrawn from the start (a read of it fails
// like any read of undrawn pixels). Its storage is made, cleared, when a
// drawing into it goes ahead after all, or when pixels are written into it
// (GLUnread_GiveStorage); a target never drawn costs the driver nothing.
void GLUnread_TargetMadeWithoutStorage(Texture* texture);
// A target's framebuffer is being deleted.
void GLUnread_TargetFreed(uint32_t framebuffer);
// False for a render target or depth texture still waiting for its storage.
bool GLUnread_HasStorage(const Texture* texture);
// Before pixels are written into a render target or depth texture other
// than by drawing, or read from a depth texture.
void GLUnread_GiveStorage(const Texture* texture);
// Pixels were written into every texel of a render target other than by
// drawing (an upload): it holds drawn pixels again.
void GLUnread_TargetWrittenWhole(const Texture* texture);
// A depth texture made while dropping: its storage waits, like its
// target's, for a drawing into a target it is attached to that goes ahead.
void GLUnread_DepthMadeWithoutStorage(Texture* texture);
void GLUnread_DepthFreed(uint32_t textureName);

// Draw gate: false when the draw into the current target is dropped.
// `source` is the texture it samples (null for none); drawing something
// undrawn makes the target undrawn, and is dropped.
bool GLUnread_DrawGoesAhead(const Texture* source);
// Clear gate (a clear, or a fill standing for one); a whole-target colour
// clear that goes ahead with every channel written makes the target drawn
// again.
bool GLUnread_ClearGoesAhead(bool wholeTargetColour);

// Read gates: false when the pixels asked for were never drawn (dropping
// then ends for good, and a line says why the read failed). The current
// target, a render target's framebuffer, or a texture (undrawn only when it
// is a render target).
bool GLUnread_MayReadCurrentTarget();
bool GLUnread_MayReadTexture(const Texture* texture);
// A depth read: which target a depth texture belongs to is not tracked, so
// it fails while any target holds undrawn pixels.
bool GLUnread_MayReadDepth();

// Whether the window or the given render target holds undrawn pixels (tests).
bool GLUnread_WindowUndrawn();
bool GLUnread_TargetUndrawn(const Texture* texture);
// Back to the start: nothing dropped or undrawn, dropping not allowed.
void GLUnread_Reset();
// Whether a read of undrawn pixels failed since the start (or the last
// GLUnread_Resume).
bool GLUnread_ReadFailed();
// Dropping may go on again after a failed read. What is undrawn stays
// undrawn, so a later read of it fails as the first did.
void GLUnread_Resume();
