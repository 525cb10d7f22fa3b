// Frames nobody reads. Headless, nobody sees the window, and the window and
// the application surface are looked at only when something asks for their
// pixels. While the shell says no reader it knows of is waiting (no capture
// pending), draws, clears and copies into those two are dropped: the events
// that draw still run, only the GPU work goes. Their content is then
// undrawn, and so is any surface something undrawn is drawn into.
//
// A read of undrawn pixels (the window or a surface read back, copied or
// drawn from) cannot be answered with the pixels it should see, which were
// never drawn: the read fails instead, and dropping ends for good, so every
// later frame is drawn whole and read as it always was. A target cleared
// whole in colour holds drawn pixels again.
// Main thread only.
#pragma once

#include <cstdint>

#include "Files/Graphics/Texture.h"

// The shell, before each frame: whether dropping may go on (headless with no
// capture pending). Off, every target is drawn.
void GLUnread_Allow(bool allow);
// Allowed and no read of undrawn pixels has happened.
bool GLUnread_Dropping();
// The target just made current (the application surface) is one nobody
// reads unless asked; the window always is.
void GLUnread_MarkCurrentTargetUnread();

// A framebuffer just made (its name may be one a freed target had): it
// starts cleared, drawn, and read like any surface.
void GLUnread_TargetMade(uint32_t framebuffer);

// Draw gate: false when the draw into the current target is dropped.
// `source` is the texture it samples (null for none); drawing something
// undrawn makes the target undrawn, and is dropped.
bool GLUnread_DrawGoesAhead(const Texture* source);
// Clear gate; a whole-target colour clear that goes ahead makes the target
// drawn again.
bool GLUnread_ClearGoesAhead(bool wholeTargetColour);

// Read gates: false when the pixels asked for were never drawn (dropping
// then ends for good, and a line says why the read failed). The current
// target, a render target's framebuffer, or a texture (undrawn only when it
// is a render target).
bool GLUnread_MayReadCurrentTarget();
bool GLUnread_MayReadTexture(const Texture* texture);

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
