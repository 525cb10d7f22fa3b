// One overlay frame (Dear ImGui's demo window and a window of 10 KB of text)
// drawn through the runner's renderer back end, against Debian's OpenGL 3
// back end for Dear ImGui on the same geometry and context ("baseline"); a
// frame ends by reading a pixel back, so the driver's work is inside the
// timing. And 100k console lines written from 4 threads into the overlay's
// log, against the same lines copied into a plain ring buffer under the
// same kind of lock ("baseline").
#include <benchmark/benchmark.h>
#include <imgui.h>
#include <malloc.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Files/DebugOverlay/ImGuiRenderer.h"
#include "Files/DebugOverlay/ImGuiSetup.h"
#include "Files/DebugOverlay/OverlayLog.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/RenderStateManager.h"
#include "Files/OpenGL/OpenGLBackEnd.h"
#include "Files/OpenGL/VertexBatch.h"
#include "Platform/Thread.h"
#include "tests/common/opengl/GLHarness.h"

bool ImGui_ImplOpenGL3_Init(const char* glsl_version);
void ImGui_ImplOpenGL3_NewFrame();
void ImGui_ImplOpenGL3_RenderDrawData(ImDrawData* draw_data);

namespace {

constexpr float kDisplayWidth = 1280, kDisplayHeight = 720;

std::string TenKilobytesOfText() {
  std::string text;
  for (int line = 0; text.size() < 10240; ++line)
    text += "line " + std::to_string(line) + ": the quick brown fox jumps over the lazy dog\n";
  return text;
}

// The same frame in the context current: the demo window and the text window.
void BuildFrame() {
  static const std::string text = TenKilobytesOfText();
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(kDisplayWidth, kDisplayHeight);
  io.DeltaTime = 1.0f / 60.0f;
  ImGui::NewFrame();
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(ImVec2(600, 700));
  ImGui::ShowDemoWindow();
  ImGui::SetNextWindowPos(ImVec2(640, 0));
  ImGui::SetNextWindowSize(ImVec2(600, 700));
  ImGui::Begin("text");
  ImGui::TextUnformatted(text.c_str(), text.c_str() + text.size());
  ImGui::End();
  ImGui::Render();
}

ImGuiContext* s_ours = nullptr;
ImGuiContext* s_theirs = nullptr;

bool Open(benchmark::State& state) {
  static bool opened = false, failed = false;
  if (failed) {
    state.SkipWithError("no headless OpenGL context");
    return false;
  }
  if (!opened) {
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    if (!GLHarness_Open()) {
      failed = true;
      state.SkipWithError("no headless OpenGL context");
      return false;
    }
    OpenGL_Install();
    Graphics::OpenWindow(nullptr, GLHarness_Width(), GLHarness_Height(), 0);
    g_DeviceWidth = int(kDisplayWidth);
    g_DeviceHeight = int(kDisplayHeight);
    ImGui_DoInit();
    s_ours = ImGui::GetCurrentContext();
    ImGui_ImplKZGFX_NewFrame();
    s_theirs = ImGui::CreateContext();
    ImGui::SetCurrentContext(s_theirs);
    ImGui::GetIO().IniFilename = nullptr;
    if (!ImGui_ImplOpenGL3_Init("#version 120")) {
      failed = true;
      state.SkipWithError("the OpenGL 3 back end did not start");
      return false;
    }
    ImGui_ImplOpenGL3_NewFrame();
    ImGui::SetCurrentContext(s_ours);
    opened = true;
  }
  return true;
}

void Warm(benchmark::State& state, ImGuiContext* context) {
  ImGui::SetCurrentContext(context);
  // A few frames settle the windows' sizes and the demo's layout.
  for (int i = 0; i < 3; ++i) BuildFrame();
  state.counters["vertices"] = double(ImGui::GetDrawData()->TotalVtxCount);
  state.counters["indices"] = double(ImGui::GetDrawData()->TotalIdxCount);
}

void Ours(benchmark::State& state) {
  if (!Open(state)) return;
  Warm(state, s_ours);
  ImDrawData* data = ImGui::GetDrawData();
  for (auto _ : state) {
    ImGui_ImplKZGFX_RenderDrawData(data);
    benchmark::DoNotOptimize(GLHarness_Pixel(0, 0));
  }
}

void Theirs(benchmark::State& state) {
  if (!Open(state)) return;
  Warm(state, s_theirs);
  ImDrawData* data = ImGui::GetDrawData();
  for (auto _ : state) {
    ImGui_ImplOpenGL3_RenderDrawData(data);
    benchmark::DoNotOptimize(GLHarness_Pixel(0, 0));
  }
  ImGui::SetCurrentContext(s_ours);
}

// ---- the console log ----

constexpr int kLines = 100000, kThreads = 4;
const char kLine[] = "frame 1234: a console line of a typical length, with a number 5678\n";

struct Ring {
  Mutex mutex{"ring"};
  char bytes[10240] = {};
  size_t at = 0;
  // The line copied in at most two pieces, wrapping at the end.
  void Write(const char* text) {
    const size_t length = std::strlen(text) % sizeof bytes;
    mutex.Lock();
    const size_t first = std::min(length, sizeof bytes - at);
    std::memcpy(bytes + at, text, first);
    std::memcpy(bytes, text + first, length - first);
    at = (at + length) % sizeof bytes;
    mutex.Unlock();
  }
};

template <typename Write>
void Writers(Write write) {
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&write] {
      for (int i = 0; i < kLines / kThreads; ++i) write(kLine);
    });
  for (std::thread& thread : threads) thread.join();
}

void RingLines(benchmark::State& state) {
  static Ring ring;
  for (auto _ : state) Writers([](const char* line) { ring.Write(line); });
}

void LogLines(benchmark::State& state) {
  OverlayLog_Clear();
  for (auto _ : state) Writers([](const char* line) { ImGui_OutputFunc(line); });
}

}  // namespace

BENCHMARK(Theirs)->Name("overlay_frame/baseline")->Unit(benchmark::kMicrosecond)->MinWarmUpTime(0.5);
BENCHMARK(Ours)->Name("overlay_frame/batch")->Unit(benchmark::kMicrosecond)->MinWarmUpTime(0.5);
BENCHMARK(RingLines)->Name("log_lines/baseline")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(LogLines)->Name("log_lines/overlay")->Unit(benchmark::kMillisecond)->UseRealTime();
