/*
 * Records device changes and the time of the latest mix in process-wide state. DeviceUpdated
 * clears two flags: one is re-armed by the next DeviceWasUpdated, the other stays cleared.
 * FinishedMix sets the time from which GetContextSyncStep counts due frames.
 */
#include "QJAL/src/QJOpenAL/DeviceListener.h"

#include <climits>

#include "QJAL/src/Clock.h"
#include "QJAL/src/Thread.h"

std::atomic<uint8_t> DeviceListener::s_deviceUnchanged{1};
std::atomic<uint8_t> DeviceListener::s_deviceIsInitial{1};
std::atomic<int64_t> DeviceListener::s_nextMixTime{0};
double DeviceListener::s_frameFrac = 0.0;

void DeviceListener::DeviceUpdated() {
  s_deviceUnchanged.store(0);
  s_deviceIsInitial.store(0);
}

bool DeviceListener::DeviceWasUpdated() { return s_deviceUnchanged.exchange(1) == 0; }

bool DeviceListener::DeviceIsInitial() { return s_deviceIsInitial.load() != 0; }

void DeviceListener::FinishedMix(int64_t timeNs, int frames, int frequency) {
  // Whole seconds only: any period under a second leaves the finish time.
  int64_t seconds = frequency > 0 ? frames / frequency : 0;
  s_nextMixTime.store(timeNs + seconds * 1000000000LL);
}

DeviceListener::SyncStep DeviceListener::GetContextSyncStep(int frames, int frequency) {
  for (;;) {
    double elapsed = static_cast<double>(qjal::clock::now_ns() - s_nextMixTime.load()) / 1e9;
    // Adds the fraction of a frame left by the previous call, so rounding down loses nothing over
    // time. At 48000 Hz, 0.05 s gives 2400 frames; a block of 1600 leaves 800 steps.
    double d = elapsed * frequency + s_frameFrac;
    int64_t k = static_cast<int64_t>(d);
    if (k - frames >= 0) {
      s_frameFrac = d - static_cast<double>(k);
      int64_t steps = k - frames;
      return {steps > INT_MAX ? INT_MAX : static_cast<int>(steps), s_frameFrac};
    }
    qjal::thread::sleep(1);
  }
}
