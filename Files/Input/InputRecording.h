// The uncompressed recording format of the input sink: a header (version,
// the random generator's state, reserved word, frame count, flags, a zero-
// terminated text) and one frame per recorded step, all 32-bit little-endian
// words. Reading is bounded: a short or damaged recording is refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Files/Base/QJRandom.h"
#include "Files/IO/InputState.h"

struct InputRecordingHeader {
  int32_t version = 0;
  RndState random{};
  int32_t reserved = 0;
  int32_t frameCount = 0;
  int32_t flags = 0;
  std::string text;
  size_t size = 0;  // bytes the header takes
};

struct RecordedDevice {
  int32_t x = 0, y = 0, lastButton = 0, currentButton = 0;
  int32_t down[kInputButtonCount] = {}, released[kInputButtonCount] = {}, pressed[kInputButtonCount] = {};
  int32_t wheelUp = 0, wheelDown = 0;
};

struct RecordedKeyboard {
  int32_t lastKey = 0, currentKey = 0;
  uint32_t lastChar = 0;
  int32_t added = 0;  // the text length's change; its characters when above 0
  std::vector<uint32_t> characters;
  int32_t down[kInputKeyCount] = {}, released[kInputKeyCount] = {}, pressed[kInputKeyCount] = {};
  int32_t anySpecialPressed = 0, anySpecialReleased = 0, anySpecialDown = 0;
};

// How many devices the flags record: 0, 1 or 10.
int InputRecording_DeviceCount(int32_t flags);

// False when the data ends inside the header or the random index lies
// outside the state. The version is read but not judged.
bool InputRecording_ReadHeader(const uint8_t* data, size_t size, InputRecordingHeader& header);
// One frame from `at` on; false (nothing consumed) when it does not fit.
bool InputRecording_ReadFrame(const uint8_t* data, size_t size, size_t& at, int32_t flags,
                              RecordedDevice (&devices)[kInputDeviceCount], RecordedKeyboard& keyboard);
