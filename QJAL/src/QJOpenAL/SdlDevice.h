// The platform output device: an SDL2 audio device whose callback pulls
// float frames from the mixer at the output's own rate and channel count.
#pragma once

#include <cstdint>

#include "QJAL/src/QJOpenAL/Device.h"

union SDL_Event;

class ALCdevice_sdl : public ALCdevice_struct {
 public:
  ALCdevice_sdl() = default;
  ~ALCdevice_sdl() override;

  // Finds the output's channel count and rate and picks the device format,
  // so initPanning lays out the speakers the output really has.
  void openPlayback(const char* name) override;
  void closePlayback() override;
  // Opens the SDL device in the chosen float format.
  void resetPlayback() override;
  void startPlayback() override;
  void stopPlayback() override;
  void pausePlayback() override;
  void resumePlayback() override;

  bool IsOpen() const { return m_deviceId != 0; }
  uint32_t DeviceId() const { return m_deviceId; }

  // The device format for an output channel count (stereo, with a warning,
  // for counts without a layout).
  static int FormatForChannels(int channels);
  // Marks a device change when SDL reports this process's output removed.
  static int EventWatch(void* userdata, SDL_Event* event);
  // Makes `driver` (null: SDL's own choice) the current audio driver.
  static bool UseDriver(const char* driver);

 private:
  static void Callback(void* self, uint8_t* stream, int length);

  uint32_t m_deviceId = 0;
  int m_hardwareChannels = 2;
  int m_hardwareRate = 48000;
  bool m_watching = false;
};
