// The platform output device: an SDL2 audio device whose callback pulls
// float frames from the mixer at the output's own rate and channel count.
#pragma once

#include <cstdint>
#include <string>

#include "QJAL/src/QJOpenAL/Device.h"

union SDL_Event;

class ALCdevice_sdl : public ALCdevice_struct {
 public:
  // driver: the SDL audio driver to start when the library is the one that
  // starts SDL audio (null: the preferred one, see SdlAudio.h).
  explicit ALCdevice_sdl(const char* driver = nullptr) : m_driver(driver ? driver : "") {}
  ~ALCdevice_sdl() override;

  // Takes the library's reference on SDL audio, finds the output's channel
  // count and rate and picks the device format, so initPanning lays out the
  // speakers the output really has.
  void openPlayback(const char* name) override;
  // Closes the SDL device and gives the reference on SDL audio back.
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

 private:
  static void Callback(void* self, uint8_t* stream, int length);

  std::string m_driver;
  bool m_holdsAudio = false;
  uint32_t m_deviceId = 0;
  int m_hardwareChannels = 2;
  int m_hardwareRate = 48000;
  bool m_watching = false;
};
