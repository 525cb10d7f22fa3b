// One sound asset: its name, where its samples are, how they are coded, its
// own gain, pitch, loop points and start offset, and once prepared the core
// buffer (or memory stream) it plays from.
#pragma once

#include <cstdint>
#include <string>

#include "QJAL/src/TimeRampedParam.h"

struct QJAL_Asset;
class CNoise;

class cAudio_Sound {
 public:
  cAudio_Sound() = default;
  // Deletes its core buffer.
  ~cAudio_Sound();
  cAudio_Sound(const cAudio_Sound&) = delete;
  cAudio_Sound& operator=(const cAudio_Sound&) = delete;

  void LoadFromChunk(const QJAL_Asset* record);
  // Turns the data block into something playable; nothing for a streamed
  // asset or one without data. A WAV image that cannot be read is logged and
  // leaves no buffer.
  void Prepare();
  void FreeALBuffer();
  // Decodes the whole memory stream into a new core buffer; its id or 0.
  uint32_t DecodeMemoryStream();
  // Duration, rate and channels from the file or memory stream.
  void FetchMetadata();
  int32_t GetSampleRate();
  int32_t GetNumChannels();

  double GetLoopStart() const { return m_loopStart; }
  double GetLoopEnd() const { return m_loopEnd; }
  // 0 when the duration is not known, the loop end when set, else the duration.
  double GetTrueLoopEnd() const;
  // Clip into [0, loop end or duration] and [loop start, duration], with a
  // warning whenever the value changes.
  void SetLoopStart(double seconds);
  void SetLoopEnd(double seconds);
  bool HasValidBuffer() const { return m_buffer > 0; }

  std::string m_name;
  std::string m_filepath;
  TimeRampedParamLinear m_gain{1.0f};
  float m_pitch = 1.0f;
  double m_loopStart = 0.0;
  double m_loopEnd = 0.0;           // 0 or less: the end of the sound
  const uint8_t* m_data = nullptr;  // group data block: u32 byte count, bytes
  int32_t m_bufferId = 0;           // host buffer of a buffer sound
  int32_t m_dataIndex = 0;
  int32_t m_buffer = 0;  // core buffer; 0 or -1 for none
  bool m_streamed = false;
  bool m_compressed = false;
  bool m_decodeOnLoad = false;
  const uint8_t* m_memoryStream = nullptr;
  uint32_t m_memoryStreamSize = 0;
  double m_duration = -1.0;
  int32_t m_sampleRate = 0;
  int32_t m_channels = 0;
  float m_startOffset = 0.0f;
  int32_t m_groupId = -1;
  int32_t m_bytesPerSample = 0;  // play queues: 1 or 2
  int32_t m_channelLayout = 0;   // play queues: 0 mono, 1 stereo, 2 3-D (played mono)
  CNoise* m_queueVoice = nullptr;
  bool m_isQueue = false;
  bool m_queueEvents = false;
};
