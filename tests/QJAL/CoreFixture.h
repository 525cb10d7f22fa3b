// A null output device with a frozen clock (its thread never renders), a
// current context, the mixer, and renders the test drives itself.
#pragma once

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "QJAL/src/AudioMixer.h"
#include "QJAL/src/Clock.h"
#include "QJAL/src/QJAL.h"
#include "QJAL/src/QJOpenAL/Context.h"
#include "QJAL/src/QJOpenAL/Device.h"
#include "QJAL/src/QJOpenAL/Mixing.h"
#include "QJAL/src/QJOpenAL/QJOpenAL.h"
#include "QJAL/src/QJOpenAL/Source.h"

namespace qjal_test {

struct LogLine {
  unsigned level;
  std::string text;
};

// Collects every log line of the library.
class LogCapture {
 public:
  static void Install();
  static void Uninstall();
  static std::vector<LogLine> Take();

 private:
  static void Hook(unsigned level, const char* format, va_list args);
};

class CoreTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // One render period as the device's thread would run it.
  void Render(int frames = 1600);
  ALsource* Source(uint32_t id) const { return context_->FindSource(id); }
  uint32_t NewSource();
  // A buffer holding `frames` frames of silent mono 16-bit PCM at 48 kHz.
  uint32_t NewBuffer(int frames = 4800);
  // A static source holding a fresh buffer.
  uint32_t NewStaticSource(int frames = 4800);
  int State(uint32_t id);
  int SourceInt(uint32_t id, int param);

  AudioMixer* mixer_ = nullptr;
  ALCdevice_struct* device_ = nullptr;
  ALCcontext_struct* context_ = nullptr;
  std::vector<std::vector<int16_t>> pcm_;
};

}  // namespace qjal_test
