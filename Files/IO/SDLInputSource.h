// The input source of the game window: the shell's event loop hands it every
// SDL event, it keeps the keyboard, text, mouse and wheel ones in runner
// terms (positions scaled from window points to drawable pixels) until the
// next step takes them.
#pragma once

#include "Files/IO/InputSource.h"

union SDL_Event;

class SDLInputSource final : public QueuedInputSource {
 public:
  // False for an event that is not input (it is left to its other readers).
  bool Take(const SDL_Event& event);
};

// The source the runner's window uses; installed by SDLInputSource_Install.
SDLInputSource& SDLInputSource_Main();
void SDLInputSource_Install();
