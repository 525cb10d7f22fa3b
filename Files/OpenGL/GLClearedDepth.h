// What the depth and stencil of the render target bound now were last
// cleared to, for as long as nothing can have written them since: a clear to
// the same values then changes no pixel and is left out. A frame that clears
// a surface's depth and stencil and draws without depth or stencil writes
// would otherwise pay for a full-target clear every frame for nothing.
//
// One target is known at a time, and only a render target made here (one
// with a framebuffer record): the window's depth and stencil are undefined
// after every swap. Everything that may write or remake depth or stencil
// forgets: a draw that may write them, a freed or new device name (the
// framebuffer records' generation), depth set from the CPU, a clear not known
// to reach the whole target, a clear of another target. Main thread only.
#pragma once

#include <cstdint>

// The clear flags (kClearColour, kClearDepth, kClearStencil) still needed
// when the target bound now is to have `depth` and `stencil`: those known
// to be there already are taken out.
int GLClearedDepth_Needed(int flags, float depth, int stencil);
// A clear of the bound target with `flags` went to OpenGL; `wholeTarget`:
// it reached every pixel of it.
void GLClearedDepth_Cleared(int flags, float depth, int stencil, bool wholeTarget);
// Nothing is known any more.
void GLClearedDepth_Forget();
