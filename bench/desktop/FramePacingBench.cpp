// Frame pacing of the shell at 60 Hz: the period between presented frames and
// the CPU the process spends, over 1,200 frames, on SDL's offscreen driver
// and in a real window under Xvfb. The shell runs its state machine in the
// running state: the frame loop (an empty step) and the view's end of frame,
// which waits for the blank counter and swaps. The baseline is a bare SDL
// loop with the same window and context: clear, swap, then sleep to the next
// absolute 60 Hz deadline with clock_nanosleep (neither driver makes the swap
// wait, so swap interval 1 cannot serve as the baseline).
//
// Each variant's loop runs once; "jitter_<driver>" reports the mean absolute
// deviation of the frame period from 1/60 s and "cpu_<driver>" the process
// CPU time, both as manual times, so the ratios read "<variant>: Nx baseline".
// RUNNER_BENCH_FRAMES changes the frame count.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "Files/Base/GameTimer.h"
#include "Files/Base/MemoryManager.h"
#include "Files/Buffer/BufferTable.h"
#include "Files/MainLoop/FrameDisplay.h"
#include "Files/MainLoop/FrameLoop.h"
#include "Files/MainLoop/RunGlobals.h"
#include "Files/Step/Step.h"
#include "Files/TimeSource/TimeSources.h"
#include "Platform/Thread.h"
#include "Platform/Timing.h"
#include "desktop/GLView.h"
#include "desktop/Shell.h"
#include "desktop/ShellStates.h"
#include "desktop/ShellTickHooks.h"
#include "desktop/VBlank.h"

namespace {

const bool g_memoryReady = (MemoryManager::Init(), true);

constexpr int kWarmUpFrames = 60;
constexpr int64_t kPeriodNs = 1000000000 / 60;

int Frames() {
  const char* text = std::getenv("RUNNER_BENCH_FRAMES");
  return text != nullptr && std::atoi(text) > 0 ? std::atoi(text) : 1200;
}

int64_t MonotonicNs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

int64_t ProcessCpuNs() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

struct Measure {
  double jitterSeconds = 0;  // mean absolute deviation of the period from 1/60 s
  double cpuSeconds = 0;
  double meanPeriodMs = 0;
  bool ok = false;
};
std::map<std::string, Measure> g_measures;  // by "<driver>/<variant>"

// Frame times of the measured frames.
std::vector<int64_t> g_stamps;
void Stamp() { g_stamps.push_back(MonotonicNs()); }

double MeanPeriodMs(const std::vector<int64_t>& stamps) {
  return stamps.size() < 2 ? 0 : double(stamps.back() - stamps.front()) / double(stamps.size() - 1) / 1e6;
}

double MeanAbsoluteDeviation(const std::vector<int64_t>& stamps) {
  if (stamps.size() < 2) return 0;
  double sum = 0;
  for (size_t i = 1; i < stamps.size(); ++i) sum += std::fabs(double(stamps[i] - stamps[i - 1] - kPeriodNs));
  return sum / double(stamps.size() - 1) / 1e9;
}

// An Xvfb server of our own for the x11 runs; stopped at exit.
pid_t g_xvfb = 0;
bool StartXvfb() {
  if (g_xvfb != 0) return true;
  if (system("command -v Xvfb >/dev/null 2>&1") != 0) return false;
  char display[16];
  std::snprintf(display, sizeof display, ":%d", int(90 + getpid() % 500));
  g_xvfb = fork();
  if (g_xvfb == 0) {
    execlp("Xvfb", "Xvfb", display, "-screen", "0", "1280x720x24", "-nolisten", "tcp",
           static_cast<char*>(nullptr));
    _exit(127);
  }
  setenv("DISPLAY", display, 1);
  usleep(500000);
  std::atexit([] {
    kill(g_xvfb, SIGTERM);
    waitpid(g_xvfb, nullptr, 0);
  });
  return true;
}

// One driver at a time; a variant on the driver already running keeps it.
bool StartVideo(const char* driver) {
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0 && std::string(SDL_GetCurrentVideoDriver()) == driver) return true;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  if (std::string(driver) == "x11" && !StartXvfb()) return false;
  SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
  return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

// The bare loop: clear, swap, sleep to the next absolute deadline.
Measure BareLoop(ShellGLView& view) {
  Measure m;
  int64_t deadline = MonotonicNs();
  const int total = kWarmUpFrames + Frames();
  g_stamps.clear();
  int64_t cpuStart = 0;
  for (int frame = 0; frame < total; ++frame) {
    glClearColor(0.2f, 0.3f, 0.4f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    SDL_GL_SwapWindow(view.Window());
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
    }
    deadline += kPeriodNs;
    const timespec at{time_t(deadline / 1000000000), long(deadline % 1000000000)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
    }
    if (frame == kWarmUpFrames) cpuStart = ProcessCpuNs();
    if (frame >= kWarmUpFrames) Stamp();
  }
  m.cpuSeconds = double(ProcessCpuNs() - cpuStart) / 1e9;
  m.jitterSeconds = MeanAbsoluteDeviation(g_stamps);
  m.meanPeriodMs = MeanPeriodMs(g_stamps);
  m.ok = true;
  return m;
}

// The shell's running state over the real frame loop with an empty step.
class EmptyGame final : public IShellEngine {
 public:
  bool Startup() override { return true; }
  bool StartsFullScreen() override { return false; }
  void FinishLoading() override { Run_Running = true; }
  bool Running() override { return Run_Running; }
  void SetRunning(bool running) override { Run_Running = running; }
  bool Paused() override { return Run_Paused; }
  void SetPaused(bool paused) override { Run_Paused = paused; }
  bool Frame() override {
    MainLoop_Process();
    return true;
  }
  bool End() override { return false; }
};

Measure ShellLoop(ShellGLView& view) {
  Timing_Init();
  TimeSources_Init();
  GameTimer_Reset();
  g_GameTimer.SetFrameRate(60);
  FrameLoop_Reset();
  VBlank_Reset();
  INITIALIZE_Run_Global();
  if (g_pBufferMutex == nullptr) g_pBufferMutex = new Mutex("g_pBufferMutex");
  SetStepFunction([](DefaultSteps&) {});
  FrameDisplay_Set(&view);
  EmptyGame game;
  ShellStateMachine machine(game, view);
  machine.SetSkipWaits(true);
  machine.Enter(kShellFinishLoading);
  Shell_Tick(machine, false);  // to the running state
  Shell_ClearTickHooks();
  Shell_AddTickHook(Stamp);
  g_stamps.clear();
  const int total = kWarmUpFrames + Frames();
  int64_t cpuStart = 0;
  for (int frame = 0; frame < total; ++frame) {
    if (frame == kWarmUpFrames) {
      g_stamps.clear();
      cpuStart = ProcessCpuNs();
    }
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
    }
    Shell_Tick(machine, false);
  }
  Measure m;
  m.cpuSeconds = double(ProcessCpuNs() - cpuStart) / 1e9;
  m.jitterSeconds = MeanAbsoluteDeviation(g_stamps);
  m.meanPeriodMs = MeanPeriodMs(g_stamps);
  m.ok = true;
  Shell_ClearTickHooks();
  FrameDisplay_Set(nullptr);
  SetStepFunction(nullptr);
  Run_Running = false;
  return m;
}

void Run(const char* driver, const char* variant) {
  const std::string key = std::string(driver) + "/" + variant;
  if (g_measures.count(key) != 0) return;
  Measure& m = g_measures[key];
  if (!StartVideo(driver)) return;
  ShellGLView view;
  std::string why;
  if (!view.Open(640, 360, "", why)) return;
  view.Show();
  m = std::string(variant) == "baseline" ? BareLoop(view) : ShellLoop(view);
  view.Close();
}

// Reports one figure of a variant's run as the iteration's manual time.
void Report(benchmark::State& state, const char* driver, const char* variant, double Measure::*figure) {
  for (auto _ : state) {
    Run(driver, variant);
    const Measure& m = g_measures[std::string(driver) + "/" + variant];
    if (!m.ok) {
      state.SkipWithError("no OpenGL window on this driver");
      break;
    }
    state.SetIterationTime(m.*figure);
    state.counters["period_ms"] = m.meanPeriodMs;
  }
}

#define PACING_BENCH(group, figure, driver, variant)                     \
  BENCHMARK_CAPTURE(Report, variant, driver, #variant, &Measure::figure) \
      ->Name(group "/" #variant)                                         \
      ->Iterations(1)                                                    \
      ->UseManualTime()

PACING_BENCH("jitter_offscreen", jitterSeconds, "offscreen", baseline);
PACING_BENCH("jitter_offscreen", jitterSeconds, "offscreen", shell);
PACING_BENCH("cpu_offscreen", cpuSeconds, "offscreen", baseline);
PACING_BENCH("cpu_offscreen", cpuSeconds, "offscreen", shell);
PACING_BENCH("jitter_xvfb", jitterSeconds, "x11", baseline);
PACING_BENCH("jitter_xvfb", jitterSeconds, "x11", shell);
PACING_BENCH("cpu_xvfb", cpuSeconds, "x11", baseline);
PACING_BENCH("cpu_xvfb", cpuSeconds, "x11", shell);

}  // namespace
