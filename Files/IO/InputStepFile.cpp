/*
 * Saves and restores the step state as raw frames of fixed size. One template, VisitFrame, walks
 * the fields for both directions, so packing and unpacking cannot disagree about the layout.
 * IO_StepFile_Open chooses the direction, after which IO_Record or IO_Playback_Update moves one
 * frame per call through the open file. Touch positions, wheel deltas and the key map are not part
 * of a frame.
 */
#include "Files/IO/InputStepFile.h"

#include <bit>
#include <cstdio>
#include <cstring>

#include "Files/IO/InputStateData.h"
#include "Files/IO/PlatformInput.h"

bool g_IO_Record = false;
bool g_IO_Playback = false;

namespace {

std::FILE* s_stepFile = nullptr;
// A mouse position pair kept in every frame; nothing else writes it here.
int32_t s_storedMousePos[2] = {};

// Copies fields to and from a frame in order; the machine is little-endian,
// as the file is.
template <bool kWrite>
struct FrameCursor {
  uint8_t* frame;
  size_t at = 0;
  void Field(void* field, size_t bytes) {
    if constexpr (kWrite) {
      std::memcpy(frame + at, field, bytes);
    } else {
      std::memcpy(field, frame + at, bytes);
    }
    // Advances alike in both directions; this alone gives a field its offset.
    at += bytes;
  }
};

template <bool kWrite>
void VisitFrame(uint8_t* frame) {
  static_assert(std::endian::native == std::endian::little);
  InputStepState& step = IO_StepState();
  PlatformInputState& platform = PlatformInput();
  FrameCursor<kWrite> cursor{frame};
  // The order and sizes below are the file format and must add up to kInputFrameBytes: 4112 for
  // the text and last values, 768 for keys, 230 for buttons, 20 for wheel flags and 16 for
  // positions make 5146.
  cursor.Field(&step.lastChar, 4);
  cursor.Field(step.text, sizeof step.text);
  cursor.Field(&step.lastKey, 4);
  cursor.Field(&step.currentKey, 4);
  cursor.Field(step.keyDown, sizeof step.keyDown);
  cursor.Field(step.keyReleased, sizeof step.keyReleased);
  cursor.Field(step.keyPressed, sizeof step.keyPressed);
  cursor.Field(step.lastButton, sizeof step.lastButton);
  cursor.Field(step.currentButton, sizeof step.currentButton);
  cursor.Field(step.buttonDown, sizeof step.buttonDown);
  cursor.Field(step.buttonReleased, sizeof step.buttonReleased);
  cursor.Field(step.buttonPressed, sizeof step.buttonPressed);
  cursor.Field(step.wheelUp, sizeof step.wheelUp);
  cursor.Field(step.wheelDown, sizeof step.wheelDown);
  cursor.Field(s_storedMousePos, sizeof s_storedMousePos);
  // The position goes to and from the platform's state, so after unpacking IO_Mouse_X shows it
  // only once IO_UpdateM has copied it.
  cursor.Field(&platform.mouseX, 4);
  cursor.Field(&platform.mouseY, 4);
}

}  // namespace

void IO_Frame_Pack(uint8_t* out) { VisitFrame<true>(out); }

// The cast in the body drops const only because VisitFrame has one pointer type for both
// directions; the reading variant never writes to the frame.
bool IO_Frame_Unpack(const uint8_t* in, size_t length) {
  if (in == nullptr || length < static_cast<size_t>(kInputFrameBytes)) return false;
  // The text must stay terminated whatever the frame holds.
  VisitFrame<false>(const_cast<uint8_t*>(in));
  // IO_String_Get walks to the first 0 and would run past the array without one.
  IO_StepState().text[kInputStringMax] = 0;
  return true;
}

void IO_StepFile_Open(const char* name, bool record, bool playback) {
  g_IO_Record = record;
  g_IO_Playback = playback;
  if (name == nullptr || name[0] == '\0') return;
  IO_StepFile_Close();
  if (g_IO_Playback) g_IO_Record = false;
  // Recording empties a file that already exists.
  s_stepFile = std::fopen(name, g_IO_Playback ? "rb" : "w+b");
  if (s_stepFile != nullptr) std::setvbuf(s_stepFile, nullptr, _IONBF, 0);
}

void IO_StepFile_Close() {
  if (s_stepFile != nullptr) std::fclose(s_stepFile);
  s_stepFile = nullptr;
}

bool IO_StepFile_IsOpen() { return s_stepFile != nullptr; }

void IO_Record() {
  if (s_stepFile == nullptr) return;
  uint8_t frame[kInputFrameBytes];
  IO_Frame_Pack(frame);
  std::fwrite(frame, 1, sizeof frame, s_stepFile);
  std::fflush(s_stepFile);
}

void IO_Playback_Update() {
  // The end shows only after a read has met it: with two frames stored, the third call reads 0
  // bytes, Unpack refuses them and the live input stays; later calls return here.
  if (s_stepFile == nullptr || std::feof(s_stepFile) != 0) return;
  uint8_t frame[kInputFrameBytes];
  const size_t got = std::fread(frame, 1, sizeof frame, s_stepFile);
  IO_Frame_Unpack(frame, got);
}
