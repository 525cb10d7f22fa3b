/*
 * Collects the library's log lines in one shared vector and builds the mixer, device and current
 * context that a core test works on. The lines arrive through a static hook, so the vector is
 * global, and one mutex guards both adding and taking. SetUp clears the pending error and the
 * captured lines last, so a test starts with neither. TearDown sets the output opener, log
 * functions and clock source back to null.
 */
#include "CoreFixture.h"

#include <cstdio>

#include "QJAL/src/QJOpenAL/PlatformDevice.h"

namespace qjal_test {

namespace {
std::mutex g_logMutex;
std::vector<LogLine> g_lines;
int64_t FrozenClock() { return 1000000000; }
}  // namespace

void LogCapture::Hook(unsigned level, const char* format, va_list args) {
  char text[2048];
  std::vsnprintf(text, sizeof text, format, args);
  std::lock_guard<std::mutex> hold(g_logMutex);
  g_lines.push_back({level, text});
}

void LogCapture::Install() {
  static const qjal_log_fns_t fns = {&LogCapture::Hook};
  Take();
  QJAL_SetLogFunctions(&fns);
}

void LogCapture::Uninstall() { QJAL_SetLogFunctions(nullptr); }

std::vector<LogLine> LogCapture::Take() {
  std::lock_guard<std::mutex> hold(g_logMutex);
  // Swapping under the lock empties the shared vector, so a line is handed out once.
  std::vector<LogLine> lines;
  lines.swap(g_lines);
  return lines;
}

void CoreTest::SetUp() {
  qjal::clock::set_source(FrozenClock);
  LogCapture::Install();
  SetPlatformOutputOpener([]() -> ALCdevice_struct* { return nullptr; });  // no output: the null device
  mixer_ = new AudioMixer;
  g_pAudioMixer = mixer_;
  device_ = qjalcOpenDevice(nullptr);
  context_ = qjalcCreateContext(device_, nullptr);
  qjalcMakeContextCurrent(context_);
  qjalGetError();
  LogCapture::Take();
}

void CoreTest::TearDown() {
  qjalcCloseDevice(device_);
  qjalcMakeContextCurrent(nullptr);
  qjalcDestroyContext(context_);
  SetPlatformOutputOpener(nullptr);
  g_pAudioMixer = nullptr;
  delete mixer_;
  LogCapture::Uninstall();
  qjal::clock::set_source(nullptr);
  qjalGetError();
}

void CoreTest::Render(int frames) {
  aluMixData(device_, nullptr, frames, true);
  aluAdvanceSource(device_, frames);
}

uint32_t CoreTest::NewSource() {
  uint32_t id = 0;
  qjalGenSources(1, &id);
  return id;
}

uint32_t CoreTest::NewBuffer(int frames) {
  uint32_t id = 0;
  qjalGenBuffers(1, &id);
  // The samples stay alive in pcm_ for the whole test; when the outer vector grows it moves the
  // inner ones, so data pointers passed on earlier stay valid.
  pcm_.emplace_back(static_cast<size_t>(frames), int16_t{0});
  qjalBufferData(id, AL_FORMAT_MONO16, pcm_.back().data(), frames * 2, 48000);
  return id;
}

uint32_t CoreTest::NewStaticSource(int frames) {
  uint32_t id = NewSource();
  qjalSourcei(id, AL_SOURCE_TYPE, AL_STATIC);
  qjalSourcei(id, AL_BUFFER, static_cast<int>(NewBuffer(frames)));
  return id;
}

int CoreTest::State(uint32_t id) { return SourceInt(id, AL_SOURCE_STATE); }

int CoreTest::SourceInt(uint32_t id, int param) {
  // Comes back unchanged if the query writes nothing, so that can't pass for a real 0.
  int value = -12345;
  qjalGetSourcei(id, param, &value);
  return value;
}

}  // namespace qjal_test
