// The input source of the game window: the shell's event loop hands it every
// SDL event, it keeps the keyboard, text, mouse, wheel and finger ones in
// runner terms (positions scaled from window points to drawable pixels)
// until the next step takes them.
//
// Fingers take touch devices 1 to 9 in the order they touch the screen; a
// lifted finger frees its device for the next one, a tenth finger held at
// once is ignored. Device 0 stays the mouse alone: the mouse events SDL makes
// up from a finger, and the finger events it makes up from the mouse, are
// dropped, so no press is counted on two devices.
#pragma once

#include <SDL2/SDL_touch.h>

#include "Files/IO/InputSource.h"
#include "Files/IO/InputState.h"

union SDL_Event;

class SDLInputSource final : public QueuedInputSource {
 public:
  // False for an event that is not input (it is left to its other readers).
  bool Take(const SDL_Event& event);

 private:
  struct Finger {
    bool held = false;
    SDL_TouchID touch = 0;
    SDL_FingerID finger = 0;
  };
  // The touch device a finger holds, 0 when none; a press claims the lowest
  // free device.
  int DeviceOf(SDL_TouchID touch, SDL_FingerID finger) const;
  int Claim(SDL_TouchID touch, SDL_FingerID finger);
  bool TakeFinger(const SDL_Event& event, PlatformInputEvent& input);

  Finger m_fingers[kInputDeviceCount];  // slot 0 unused: device 0 is the mouse
};

// The source the runner's window uses; installed by SDLInputSource_Install.
SDLInputSource& SDLInputSource_Main();
void SDLInputSource_Install();
