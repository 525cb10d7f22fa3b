// The step state's fields themselves, for the input recorders that copy
// them whole; every other reader goes through InputState.h.
#pragma once

#include <cstdint>

#include "Files/IO/InputState.h"

constexpr int kInputDeviceSlots = kInputDeviceCount * kInputButtonCount;

struct InputStepState {
  uint8_t keyDown[kInputKeyCount] = {};
  uint8_t keyPressed[kInputKeyCount] = {};
  uint8_t keyReleased[kInputKeyCount] = {};
  // Nothing sets these on the desktop but input playback; they seed the
  // keyboard dispatch's any-key results, and every keyboard clear resets them.
  bool anySpecialPressed = false, anySpecialReleased = false, anySpecialDown = false;
  int32_t lastKey = 0, currentKey = 0;
  uint32_t lastChar = 0;
  uint32_t text[kInputStringMax + 1] = {};
  int32_t keyMap[kInputKeyCount] = {};
  uint8_t buttonDown[kInputDeviceSlots] = {};
  uint8_t buttonPressed[kInputDeviceSlots] = {};
  uint8_t buttonReleased[kInputDeviceSlots] = {};
  int32_t lastButton[kInputDeviceCount] = {};
  int32_t currentButton[kInputDeviceCount] = {};
  uint8_t wheelUp[kInputDeviceCount] = {};
  uint8_t wheelDown[kInputDeviceCount] = {};
  float wheelX[kInputDeviceCount] = {};
  float wheelY[kInputDeviceCount] = {};
  int32_t mouseX[kInputDeviceCount] = {};
  int32_t mouseY[kInputDeviceCount] = {};
};

extern InputStepState g_IOStepState;
InputStepState& IO_StepState();
