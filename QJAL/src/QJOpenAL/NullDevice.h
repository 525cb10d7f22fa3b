// The device of last resort: mixes on a thread of its own at the device rate
// and discards the result, so sources still advance and end in real time.
#pragma once

#include "QJAL/src/QJOpenAL/Device.h"
#include "QJAL/src/Thread.h"

class ALCdevice_null : public ALCdevice_struct {
 public:
  ALCdevice_null() = default;
  ~ALCdevice_null() override;

  void openPlayback(const char* name) override;
  void closePlayback() override;
  void resetPlayback() override;
  void startPlayback() override;
  void stopPlayback() override;

 private:
  static void ThreadFunc(void* self);
  void Run();

  qjal::thread m_thread;
  void* m_mixBuffer = nullptr;
};
