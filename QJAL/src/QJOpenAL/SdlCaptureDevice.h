// A capture device: 16-bit mono from one SDL input (the default one when
// unnamed) at the hardware rate into a ring of its own, converted to the
// requested rate when read by block averaging.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "QJAL/src/QJOpenAL/Device.h"
#include "QJAL/src/QJOpenAL/RingBuffer.h"

class ALCdevice_capture_sdl : public ALCdevice_struct {
 public:
  static constexpr int REQUESTED_RATE = 16000;
  static constexpr int MAX_FRAMES = 32000;

  // The process-wide device on the default input.
  static ALCdevice_capture_sdl* GetCaptureDevice();
  // An empty name opens SDL's default input.
  explicit ALCdevice_capture_sdl(std::string name = {}) : m_deviceName(std::move(name)) {}
  ~ALCdevice_capture_sdl() override;

  void openRecording(int frequency, int maxFrames) override;
  void closeRecording() override;
  // Reopens the input from scratch at 16000 samples per second.
  void startRecording() override;
  void stopRecording() override;
  // Writes `samples` samples at the requested rate; what the ring cannot
  // supply is silence.
  void getRecordingData(void* out, int samples) override;
  int getRecordingDataLen() override;

  // Block-averaging conversion of hardware-rate samples (exposed for tests).
  static void ConvertRate(const int16_t* in, int inCount, float rateRatio, int16_t* out, int samples);
  // Feeds captured hardware-rate bytes as the input callback does.
  void Captured(const void* data, int bytes);
  QJRingBuffer* Ring() { return m_ring; }
  float RateRatio() const { return m_rateRatio; }

 private:
  static void Callback(void* self, uint8_t* stream, int length);

  std::string m_deviceName;
  bool m_holdsAudio = false;
  uint32_t m_deviceId = 0;
  std::atomic<bool> m_recording{false};
  QJRingBuffer* m_ring = nullptr;
  float m_rateRatio = 1.0f;
  int32_t m_maxFrames = 0;
  int32_t m_hardwareRate = 0;
  int16_t* m_staging = nullptr;
  int32_t m_stagingBytes = 0;
};
