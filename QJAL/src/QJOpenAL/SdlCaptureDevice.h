// The capture device: 16-bit mono from SDL's default input at the hardware
// rate into a byte ring, converted to the requested rate when read by block
// averaging.
#pragma once

#include <atomic>
#include <cstdint>

#include "QJAL/src/QJOpenAL/Device.h"
#include "QJAL/src/QJOpenAL/RingBuffer.h"

class ALCdevice_capture_sdl : public ALCdevice_struct {
 public:
  static constexpr int REQUESTED_RATE = 16000;
  static constexpr int MAX_FRAMES = 32000;

  static ALCdevice_capture_sdl* GetCaptureDevice();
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
  ALCdevice_capture_sdl() = default;
  static void Callback(void* self, uint8_t* stream, int length);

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
