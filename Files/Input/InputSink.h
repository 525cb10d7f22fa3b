// The input sink the debug_input_* built-ins drive: records chosen mouse
// devices and the keyboard step by step into a buffer, saves the recording
// compressed in the save area, and replays a loaded one in place of the live
// input. A recording starts with the random generator's state, so a replay
// draws the same numbers. Failures are debug console lines, never script
// errors. Main thread only.
#pragma once

#include <cstdint>
#include <string>

// The version word every recording starts with.
constexpr int32_t kInputRecordingVersion = 20833;
// Flag bits: device 0, devices 0-9 (wins over device 0), the keyboard.
constexpr int kInputRecordDevice0 = 1;
constexpr int kInputRecordAllDevices = 2;
constexpr int kInputRecordKeyboard = 4;

class cInputSink {
 public:
  cInputSink() = default;
  ~cInputSink();
  cInputSink(const cInputSink&) = delete;
  cInputSink& operator=(const cInputSink&) = delete;

  void StartRecording(int flags);
  // One frame of the step state at the end of the step's update.
  void RecordFrame();
  // Stops recording; writes the compressed recording to the save-area file
  // and frees the record buffer.
  void SaveRecording(const char* fileName);
  void StopRecording() { m_recording = false; }
  // Reads the file from the bundle, else the save area, and checks it whole
  // before anything changes: a refused file leaves the sink as it was.
  void LoadPlaybackBuffer(const char* fileName);
  // The same for a compressed recording in memory (the caller keeps it); the
  // name is only for the console.
  void LoadPlaybackData(char* file, int length, const char* fileName);
  void StartPlayback();
  // One frame over this step's live values.
  void PlaybackFrame();
  void StopPlayback();

  bool Recording() const { return m_recording; }
  bool Playing() const { return m_playing; }
  int RecordBuffer() const { return m_recordBuffer; }
  int PlaybackBuffer() const { return m_playbackBuffer; }
  int FrameCount() const { return m_frameCount; }
  int FrameIndex() const { return m_frameIndex; }
  int Flags() const { return m_flags; }
  const std::string& Text() const { return m_text; }

  // Frees both buffers and returns to the state of a process that just
  // started (tests).
  void Reset();

 private:
  std::string m_text;
  bool m_hasText = false;
  int32_t m_reserved = 0;
  int m_recordBuffer = -1;
  int m_playbackBuffer = -1;
  int32_t m_frameCount = 0;
  int m_countPosition = 0;
  int m_playbackSize = 0;
  int32_t m_flags = 0;
  int32_t m_frameIndex = 0;
  int32_t m_lastTextLength = 0;
  bool m_playing = false;
  bool m_recording = false;
};

extern cInputSink* g_pInputSink;
