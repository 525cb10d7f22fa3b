/*
 * Decodes a recording held in memory, first its header and then one frame per call. A small reader
 * walks the bytes and remembers the first failure, so the callers read many words in a row and
 * test the result once. The frame layout depends on the header's flags, which the caller passes
 * back in with the offset.
 */
#include "Files/Input/InputRecording.h"

#include <cstring>

#include "Files/Input/InputSink.h"

namespace {

// Little-endian words from a byte range; reading past its end fails the
// reader and yields 0 from then on.
struct WordReader {
  const uint8_t* data;
  size_t size;
  size_t at;
  bool ok = true;

  uint32_t U32() {
    // The offset is compared first because the subtraction is unsigned and would wrap to a huge
    // size if it lay past the end.
    if (!ok || at > size || size - at < 4) {
      ok = false;
      return 0;
    }
    uint32_t value;
    // Copied rather than read through a cast, since words after the text can start at any
    // alignment.
    std::memcpy(&value, data + at, 4);
    at += 4;
    return value;
  }
  int32_t S32() { return static_cast<int32_t>(U32()); }
};

}  // namespace

int InputRecording_DeviceCount(int32_t flags) {
  // The all-devices flag wins when both device flags are set.
  if ((flags & kInputRecordAllDevices) != 0) return kInputDeviceCount;
  return (flags & kInputRecordDevice0) != 0 ? 1 : 0;
}

bool InputRecording_ReadHeader(const uint8_t* data, size_t size, InputRecordingHeader& header) {
  WordReader reader{data, size, 0};
  header.version = reader.S32();
  header.random.seed = reader.U32();
  header.random.index = reader.U32();
  for (uint32_t& word : header.random.state) word = reader.U32();
  header.reserved = reader.S32();
  header.frameCount = reader.S32();
  header.flags = reader.S32();
  // Must come before the search below, which counts on the offset lying within the data.
  if (!reader.ok) return false;
  const void* end = std::memchr(data + reader.at, 0, size - reader.at);
  if (end == nullptr) return false;
  const auto* textEnd = static_cast<const uint8_t*>(end);
  header.text.assign(reinterpret_cast<const char*>(data + reader.at), textEnd - (data + reader.at));
  // The added 1 covers the terminator, so this is also the offset of the first frame.
  header.size = static_cast<size_t>(textEnd - data) + 1;
  // The generator indexes its state with this; a damaged value would read
  // outside it.
  return header.random.index < 16 && header.frameCount >= 0;
}

bool InputRecording_ReadFrame(const uint8_t* data, size_t size, size_t& at, int32_t flags,
                              RecordedDevice (&devices)[kInputDeviceCount], RecordedKeyboard& keyboard) {
  // The reader advances its own copy of the offset. On failure the caller's offset stays put,
  // though devices and keyboard may already be partly overwritten.
  WordReader reader{data, size, at};
  const int deviceCount = InputRecording_DeviceCount(flags);
  for (int d = 0; d < deviceCount; ++d) {
    RecordedDevice& device = devices[d];
    device.x = reader.S32();
    device.y = reader.S32();
    device.lastButton = reader.S32();
    device.currentButton = reader.S32();
    for (int b = 0; b < kInputButtonCount; ++b) {
      device.down[b] = reader.S32();
      device.released[b] = reader.S32();
      device.pressed[b] = reader.S32();
    }
    device.wheelUp = reader.S32();
    device.wheelDown = reader.S32();
  }
  if ((flags & kInputRecordKeyboard) != 0) {
    keyboard.lastKey = reader.S32();
    keyboard.currentKey = reader.S32();
    keyboard.lastChar = reader.U32();
    keyboard.added = reader.S32();
    keyboard.characters.clear();
    // A zero or negative change has no characters stored after it.
    if (keyboard.added > 0) {
      // A count larger than the data left is damage, not a reason to allocate.
      if (!reader.ok || static_cast<size_t>(keyboard.added) > (size - reader.at) / 4) return false;
      keyboard.characters.resize(static_cast<size_t>(keyboard.added));
      for (uint32_t& character : keyboard.characters) character = reader.U32();
    }
    for (int k = 0; k < kInputKeyCount; ++k) {
      keyboard.down[k] = reader.S32();
      keyboard.released[k] = reader.S32();
      keyboard.pressed[k] = reader.S32();
    }
    keyboard.anySpecialPressed = reader.S32();
    keyboard.anySpecialReleased = reader.S32();
    keyboard.anySpecialDown = reader.S32();
  }
  if (!reader.ok) return false;
  at = reader.at;
  return true;
}
