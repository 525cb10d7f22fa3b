/*
 * Records the input state of each step into a growing buffer and feeds such a recording back into
 * the step state later. Recording runs from StartRecording through one RecordFrame per step to
 * SaveRecording, which completes the header, compresses and writes the file. Playback needs a load
 * first, then StartPlayback and one PlaybackFrame per step until the data runs out, when an async
 * event reports the end. One sink serves both directions, with shared flags and frame counters,
 * and neither start is accepted while the other direction is active.
 */
#include "Files/Input/InputSink.h"

#include <algorithm>
#include <cstring>

#include "Files/AsyncEvent/AsyncPost.h"
#include "Files/Base/Console.h"
#include "Files/Base/MemoryManager.h"
#include "Files/Base/QJRandom.h"
#include "Files/Buffer/BufferTable.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/DataStructures/DsService.h"
#include "Files/IO/InputStateData.h"
#include "Files/IO/LoadSave.h"
#include "Files/IO/PlatformInput.h"
#include "Files/Input/InputRecording.h"

namespace {

constexpr int kRecordBufferStart = 1024;
constexpr int kSystemEventSubtype = 75;
// Playback ends once fewer bytes than this are left.
constexpr int kPlaybackTail = 16;

cInputSink s_sink;

// A handle of -1 means no buffer, so negative handles give null without a table lookup.
IBuffer* BufferAt(int handle) { return handle >= 0 ? GetIBuffer(handle) : nullptr; }

void PutU32(IBuffer* buffer, uint32_t value) { buffer->Write(&value, 4, 1); }
void PutS32(IBuffer* buffer, int32_t value) { buffer->Write(&value, 4, 1); }

void PostStopped() {
  const int map = CreateDsMap(1, "type", 0.0, "ReplayPlaybackStopped", nullptr);
  CreateAsynEventWithDSMap(map, kSystemEventSubtype);
}

// The recording's bytes as a block the caller frees, or null with the reason
// on the console.
uint8_t* DecompressFile(char* file, int length, const char* fileName, unsigned int& size) {
  // The packed bytes stay the caller's: LoadPlaybackBuffer frees them after this returns, so this
  // temporary buffer must not.
  IBuffer packed(file, length, eBuffer_Format_Fixed, 1, false);
  packed.SetUsedSize(length);
  unsigned char* data = packed.Decompress(size);
  // An empty result counts as failure too, but its block still has to be freed.
  if (data == nullptr || size == 0) {
    if (data != nullptr) MemoryManager::Free(data);
    dbg_csol->Output("Unable to decompress input playback %s\n", fileName);
    return nullptr;
  }
  return data;
}

}  // namespace

cInputSink* g_pInputSink = &s_sink;

cInputSink::~cInputSink() = default;

// Drops both buffers and any recording not yet saved. Playback ended this way posts no event,
// unlike StopPlayback.
void cInputSink::Reset() {
  if (BufferAt(m_recordBuffer) != nullptr) FreeIBuffer(m_recordBuffer);
  if (BufferAt(m_playbackBuffer) != nullptr) FreeIBuffer(m_playbackBuffer);
  m_text.clear();
  m_hasText = false;
  m_recordBuffer = m_playbackBuffer = -1;
  m_frameCount = m_countPosition = m_playbackSize = m_flags = m_frameIndex = m_lastTextLength = 0;
  m_playing = m_recording = false;
}

void cInputSink::StartRecording(int flags) {
  if (m_playing) {
    dbg_csol->Output("Input already playing back, can't record\n");
    return;
  }
  if (m_recording) {
    dbg_csol->Output("Input already recording, can't record\n");
    return;
  }
  // SaveRecording keeps the buffer when compression fails, so the save can be tried again; until
  // it succeeds or Reset runs, a new recording is refused.
  if (m_recordBuffer != -1) {
    dbg_csol->Output("Record buffer already set, can't record\n");
    return;
  }
  m_recordBuffer = CreateBuffer(kRecordBufferStart, eBuffer_Format_Grow, 1);
  IBuffer* buffer = BufferAt(m_recordBuffer);
  if (buffer == nullptr) return;
  m_recording = true;
  m_flags = flags;
  m_frameCount = 0;
  // The generator's state goes into the header so that playback can draw the same random numbers
  // from the same start.
  RndState random;
  GetRndState(&random);
  PutS32(buffer, kInputRecordingVersion);
  PutU32(buffer, random.seed);
  PutU32(buffer, random.index);
  for (uint32_t word : random.state) PutU32(buffer, word);
  PutS32(buffer, m_reserved);
  // The frame count is unknown until the end, so a 0 is written here and SaveRecording overwrites
  // it at this position.
  m_countPosition = buffer->Position();
  PutS32(buffer, m_frameCount);
  PutS32(buffer, m_flags);
  if (m_hasText) {
    buffer->Write(m_text.c_str(), 1, m_text.size() + 1);
  } else {
    // Even without a text a terminator is written, because the header reader looks for a zero byte
    // to find where the frames begin.
    const char none[2] = {4, 0};
    buffer->Write(none, 1, 2);
  }
  m_frameIndex = 0;
  // Text typed before the recording began is the baseline and does not count as added in the first
  // frame.
  m_lastTextLength = IO_String_Length();
}

void cInputSink::RecordFrame() {
  if (!m_recording) {
    dbg_csol->Output("Not recording, can't record frame\n");
    return;
  }
  IBuffer* buffer = BufferAt(m_recordBuffer);
  if (buffer == nullptr) {
    dbg_csol->Output("Unable to find RecordBuffer, can't record frame\n");
    return;
  }
  ++m_frameCount;
  ++m_frameIndex;
  const InputStepState& step = IO_StepState();
  const int deviceCount = InputRecording_DeviceCount(m_flags);
  // The order of the words from here on must match InputRecording_ReadFrame exactly, as nothing in
  // the data names the fields.
  for (int d = 0; d < deviceCount; ++d) {
    PutS32(buffer, step.mouseX[d]);
    PutS32(buffer, step.mouseY[d]);
    PutS32(buffer, step.lastButton[d]);
    PutS32(buffer, step.currentButton[d]);
    for (int b = 0; b < kInputButtonCount; ++b) {
      const int slot = d * kInputButtonCount + b;
      PutS32(buffer, step.buttonDown[slot] != 0);
      PutS32(buffer, step.buttonReleased[slot] != 0);
      PutS32(buffer, step.buttonPressed[slot] != 0);
    }
    PutS32(buffer, step.wheelUp[d] != 0);
    PutS32(buffer, step.wheelDown[d] != 0);
  }
  if ((m_flags & kInputRecordKeyboard) != 0) {
    const int32_t length = IO_String_Length();
    // A length going from 5 to 8 gives 3, and the characters at 5, 6 and 7 follow. From 8 to 6
    // gives -2 and no characters.
    const int32_t added = length - m_lastTextLength;
    PutS32(buffer, step.lastKey);
    PutS32(buffer, step.currentKey);
    PutU32(buffer, step.lastChar);
    PutS32(buffer, added);
    const uint32_t* text = PlatformInput().text;
    // The reader expects exactly this many words, so one is written for each even where the index
    // is clamped to the array's last entry.
    for (int32_t i = 0; i < added; ++i)
      PutU32(buffer, text[std::clamp(m_lastTextLength + i, 0, kInputStringMax)]);
    for (int k = 0; k < kInputKeyCount; ++k) {
      PutS32(buffer, step.keyDown[k] != 0);
      PutS32(buffer, step.keyReleased[k] != 0);
      PutS32(buffer, step.keyPressed[k] != 0);
    }
    PutS32(buffer, step.anySpecialPressed);
    PutS32(buffer, step.anySpecialReleased);
    PutS32(buffer, step.anySpecialDown);
  }
  m_lastTextLength = IO_String_Length();
}

void cInputSink::SaveRecording(const char* fileName) {
  // Recording ends here even if the save below fails.
  m_recording = false;
  IBuffer* buffer = BufferAt(m_recordBuffer);
  if (buffer == nullptr) {
    dbg_csol->Output("Unable to find RecordBuffer, can't save recording\n");
    return;
  }
  // The end is remembered so that the position can return there after the count is patched.
  const int end = buffer->Position();
  buffer->Seek(eBuffer_Start, m_countPosition);
  PutS32(buffer, m_frameCount);
  buffer->Seek(eBuffer_Start, end);
  unsigned int length = 0;
  unsigned char* packed = buffer->Compress(0, -1, length);
  if (packed == nullptr || length == 0) {
    if (packed != nullptr) MemoryManager::Free(packed);
    dbg_csol->Output("Unable to Compress buffer\n");
    return;
  }
  LoadSave::WriteFile(fileName, reinterpret_cast<const char*>(packed), static_cast<int>(length));
  MemoryManager::Free(packed);
  FreeIBuffer(m_recordBuffer);
  m_recordBuffer = -1;
}

void cInputSink::LoadPlaybackBuffer(const char* fileName) {
  if (fileName == nullptr) fileName = "";
  int length = 0;
  // The bundle is tried first, so a bundled file hides one of the same name in the save area.
  char* file = LoadSave::ReadBundleFile(fileName, &length);
  if (file == nullptr) file = LoadSave::ReadSaveFile(fileName, &length);
  if (file == nullptr) {
    dbg_csol->Output("Unable to load file unable to playback input %s\n", fileName);
    return;
  }
  LoadPlaybackData(file, length, fileName);
  MemoryManager::Free(file);
}

void cInputSink::LoadPlaybackData(char* file, int length, const char* fileName) {
  unsigned int size = 0;
  uint8_t* data = DecompressFile(file, length, fileName, size);
  if (data == nullptr) return;

  // Judged whole before anything changes, so a refused file leaves the
  // recording loaded earlier in place.
  InputRecordingHeader header;
  const bool complete = InputRecording_ReadHeader(data, size, header);
  // The version is tested before completeness, since a recording with another layout may also fail
  // as a header. Below 4 bytes the version was never read, and the file counts as damaged.
  if (size >= 4 && header.version != kInputRecordingVersion) {
    dbg_csol->Output("Version mismatch in input playback %d to %d \n", header.version,
                     kInputRecordingVersion);
    MemoryManager::Free(data);
    return;
  }
  if (!complete) {
    dbg_csol->Output("Input playback %s is damaged, can't playback\n", fileName);
    MemoryManager::Free(data);
    return;
  }

  if (BufferAt(m_playbackBuffer) != nullptr) FreeIBuffer(m_playbackBuffer);
  // The buffer takes over the decompressed block, which is why only the refusals above free it.
  m_playbackBuffer = AllocateIBuffer(data, static_cast<int>(size), true, eBuffer_Format_Fixed, 1);
  BufferAt(m_playbackBuffer)->Seek(eBuffer_Start, static_cast<int>(header.size));
  // The generator is set at load and not at StartPlayback, so random numbers drawn before the
  // first frame shift the sequence.
  SetRndState(&header.random);
  m_frameCount = header.frameCount;
  m_flags = header.flags;
  m_text = header.text;
  // A recording started later writes this loaded text into its own header.
  m_hasText = true;
  m_playbackSize = static_cast<int>(size);
  m_frameIndex = 0;
  dbg_csol->Output("Found input playback of %d frames \n", m_frameCount);
}

void cInputSink::StartPlayback() {
  if (m_playing) {
    dbg_csol->Output("Input already playing back\n");
    return;
  }
  if (m_recording) {
    dbg_csol->Output("Input already recording, can't playback\n");
    return;
  }
  m_playing = true;
}

// Does not look at m_playing; the caller decides when a frame is due.
void cInputSink::PlaybackFrame() {
  if (m_recording) {
    dbg_csol->Output("Recording, can't playback frame\n");
    return;
  }
  IBuffer* buffer = BufferAt(m_playbackBuffer);
  if (buffer == nullptr) {
    dbg_csol->Output("Unable to find PlayBuffer, can't playback frame\n");
    return;
  }
  // The smaller size bounds the read, whichever of the two is shorter.
  const size_t size = static_cast<size_t>(std::min(m_playbackSize, buffer->UsedSize()));
  size_t at = static_cast<size_t>(std::max(buffer->Position(), 0));
  RecordedDevice devices[kInputDeviceCount];
  RecordedKeyboard keyboard;
  // A frame cut short by the data's end ends playback like the end itself.
  if (buffer->Position() >= m_playbackSize - kPlaybackTail ||
      !InputRecording_ReadFrame(buffer->Data(), size, at, m_flags, devices, keyboard)) {
    // With 1000 bytes loaded, a frame due at position 984 or later ends playback. The header's
    // frame count plays no part in this.
    dbg_csol->Output("Ending playback as we have reached the end of the buffer %d\n", m_playbackSize);
    StopPlayback();
    return;
  }
  // The position moves and the step state changes only after a whole frame was read.
  buffer->Seek(eBuffer_Start, static_cast<int>(at));
  ++m_frameIndex;

  InputStepState& step = IO_StepState();
  const int deviceCount = InputRecording_DeviceCount(m_flags);
  // Devices that the flags leave out keep their live state.
  for (int d = 0; d < deviceCount; ++d) {
    const RecordedDevice& device = devices[d];
    step.mouseX[d] = device.x;
    step.mouseY[d] = device.y;
    step.lastButton[d] = device.lastButton;
    step.currentButton[d] = device.currentButton;
    for (int b = 0; b < kInputButtonCount; ++b) {
      const int slot = d * kInputButtonCount + b;
      step.buttonDown[slot] = device.down[b] != 0;
      step.buttonReleased[slot] = device.released[b] != 0;
      step.buttonPressed[slot] = device.pressed[b] != 0;
    }
    step.wheelUp[d] = device.wheelUp != 0;
    step.wheelDown[d] = device.wheelDown != 0;
  }
  if ((m_flags & kInputRecordKeyboard) == 0) return;
  step.lastKey = keyboard.lastKey;
  step.currentKey = keyboard.currentKey;
  step.lastChar = keyboard.lastChar;
  for (int k = 0; k < kInputKeyCount; ++k) {
    step.keyDown[k] = keyboard.down[k] != 0;
    step.keyReleased[k] = keyboard.released[k] != 0;
    step.keyPressed[k] = keyboard.pressed[k] != 0;
  }
  step.anySpecialPressed = keyboard.anySpecialPressed != 0;
  step.anySpecialReleased = keyboard.anySpecialReleased != 0;
  step.anySpecialDown = keyboard.anySpecialDown != 0;
  // The characters join the platform's text, which the next step copies;
  // whatever would run past its capacity is dropped.
  PlatformInputState& platform = PlatformInput();
  int32_t length = std::clamp(platform.textLength, 0, kInputStringMax);
  for (uint32_t character : keyboard.characters) {
    if (length >= kInputStringMax) break;
    platform.text[length++] = character;
  }
  // A negative change carried no characters, so it only shortens the text: length 6 with -2
  // becomes 4, and never less than 0.
  if (keyboard.added < 0) length = std::max(0, length + keyboard.added);
  platform.textLength = length;
  // The length can equal kInputStringMax, so the array needs one entry beyond that for this
  // terminator.
  platform.text[length] = 0;
}

// Posts the event on each call, even if nothing was playing. The buffer keeps its position, so
// playing from the first frame again takes a new load.
void cInputSink::StopPlayback() {
  m_playing = false;
  PostStopped();
}
