// Process-wide tracker of output-device changes and of the render clock.
#pragma once

#include <atomic>
#include <cstdint>

class DeviceListener {
 public:
  struct SyncStep {
    int steps;
    double fraction;
  };

  // Called from the platform's default-device notification.
  static void DeviceUpdated();
  // True once per DeviceUpdated: each change is reported exactly once.
  static bool DeviceWasUpdated();
  // True until the first device change.
  static bool DeviceIsInitial();
  static void FinishedMix(int64_t timeNs, int frames, int frequency);
  // Waits (1 ms sleeps) until at least `frames` frames are due since the
  // latest mix, and returns how many frames beyond `frames` are due.
  static SyncStep GetContextSyncStep(int frames, int frequency);

  static std::atomic<uint8_t> s_deviceUnchanged;
  static std::atomic<uint8_t> s_deviceIsInitial;
  static std::atomic<int64_t> s_nextMixTime;
  static double s_frameFrac;
};
