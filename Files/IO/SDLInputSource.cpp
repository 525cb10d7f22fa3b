#include "Files/IO/SDLInputSource.h"

#include <SDL2/SDL.h>

#include "Files/Support/UTF8.h"

namespace {

// Pointer positions arrive in window points; the runner counts drawable
// pixels, which differ on a high-density display.
void ScaleToPixels(uint32_t windowId, int& x, int& y) {
  SDL_Window* window = SDL_GetWindowFromID(windowId);
  if (window == nullptr) return;
  int pointsW = 0, pointsH = 0, pixelsW = 0, pixelsH = 0;
  SDL_GetWindowSize(window, &pointsW, &pointsH);
  SDL_GL_GetDrawableSize(window, &pixelsW, &pixelsH);
  if (pointsW <= 0 || pointsH <= 0 || pixelsW <= 0 || pixelsH <= 0) return;
  x = int(double(x) * pixelsW / pointsW);
  y = int(double(y) * pixelsH / pointsH);
}

// SDL numbers the middle button 2 and the right one 3; the runner 3 and 2.
int RunnerButton(uint8_t sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT:
      return 1;
    case SDL_BUTTON_RIGHT:
      return 2;
    case SDL_BUTTON_MIDDLE:
      return 3;
    case SDL_BUTTON_X1:
      return 4;
    case SDL_BUTTON_X2:
      return 5;
    default:
      return 0;
  }
}

// Finger positions arrive as fractions of the window.
void FingerToPixels(uint32_t windowId, float fx, float fy, int& x, int& y) {
  x = y = 0;
  SDL_Window* window = SDL_GetWindowFromID(windowId);
  if (window == nullptr) return;
  int pixelsW = 0, pixelsH = 0;
  SDL_GL_GetDrawableSize(window, &pixelsW, &pixelsH);
  x = int(fx * float(pixelsW));
  y = int(fy * float(pixelsH));
}

}  // namespace

int SDLInputSource::DeviceOf(SDL_TouchID touch, SDL_FingerID finger) const {
  for (int device = 1; device < kInputDeviceCount; ++device)
    if (m_fingers[device].held && m_fingers[device].touch == touch && m_fingers[device].finger == finger)
      return device;
  return 0;
}

int SDLInputSource::Claim(SDL_TouchID touch, SDL_FingerID finger) {
  const int held = DeviceOf(touch, finger);
  if (held != 0) return held;
  for (int device = 1; device < kInputDeviceCount; ++device) {
    if (m_fingers[device].held) continue;
    m_fingers[device] = {true, touch, finger};
    return device;
  }
  return 0;
}

bool SDLInputSource::TakeFinger(const SDL_Event& event, PlatformInputEvent& input) {
  const SDL_TouchFingerEvent& finger = event.tfinger;
  int device = 0;
  if (event.type == SDL_FINGERDOWN) {
    device = Claim(finger.touchId, finger.fingerId);
    input.kind = PlatformInputEvent::ButtonDown;
  } else {
    device = DeviceOf(finger.touchId, finger.fingerId);
    input.kind = event.type == SDL_FINGERUP ? PlatformInputEvent::ButtonUp : PlatformInputEvent::MouseMove;
    if (event.type == SDL_FINGERUP && device != 0) m_fingers[device] = Finger();
  }
  if (device == 0) return false;
  input.device = device;
  input.button = 1;
  FingerToPixels(finger.windowID, finger.x, finger.y, input.x, input.y);
  return true;
}

bool SDLInputSource::Take(const SDL_Event& event) {
  PlatformInputEvent input;
  switch (event.type) {
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION:
      // Made up from the mouse (the mouse is device 0 already), or a finger
      // with no device: consumed, nothing queued.
      if (event.tfinger.touchId == SDL_MOUSE_TOUCHID || !TakeFinger(event, input)) return true;
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      input.kind = event.type == SDL_KEYDOWN ? PlatformInputEvent::KeyDown : PlatformInputEvent::KeyUp;
      input.scancode = event.key.keysym.scancode;
      input.symbol = event.key.keysym.sym;
      input.repeat = event.key.repeat != 0;
      break;
    case SDL_TEXTINPUT:
      if (event.text.text[0] == 0) return true;
      input.kind = PlatformInputEvent::Text;
      input.codepoint = utf8_get_char(event.text.text);
      break;
    case SDL_MOUSEMOTION:
      if (event.motion.which == SDL_TOUCH_MOUSEID) return true;  // a finger, counted on its device
      input.kind = PlatformInputEvent::MouseMove;
      input.x = event.motion.x;
      input.y = event.motion.y;
      ScaleToPixels(event.motion.windowID, input.x, input.y);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (event.button.which == SDL_TOUCH_MOUSEID) return true;
      // A click with Control held stays a left click: reading it as the right
      // button is the habit of one-button mice, not of this platform.
      input.kind =
          event.type == SDL_MOUSEBUTTONDOWN ? PlatformInputEvent::ButtonDown : PlatformInputEvent::ButtonUp;
      input.button = RunnerButton(event.button.button);
      input.x = event.button.x;
      input.y = event.button.y;
      ScaleToPixels(event.button.windowID, input.x, input.y);
      break;
    case SDL_MOUSEWHEEL: {
      if (event.wheel.which == SDL_TOUCH_MOUSEID) return true;
      const float flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
      input.kind = PlatformInputEvent::Wheel;
      input.wheelX = event.wheel.preciseX * flip;
      input.wheelY = event.wheel.preciseY * flip;
      break;
    }
    default:
      return false;
  }
  Queue(input);
  return true;
}

SDLInputSource& SDLInputSource_Main() {
  static SDLInputSource* source = new SDLInputSource;  // lives as long as the window
  return *source;
}

void SDLInputSource_Install() { InputSource_Set(&SDLInputSource_Main()); }
