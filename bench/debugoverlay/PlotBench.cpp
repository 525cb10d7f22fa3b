// The frame-time window's plot, stacked: 8 lines of 2000 points from full
// rings (read from their oldest point), with its frame, axes and legend,
// drawn in one ImGui window, against ImDrawList::AddPolyline of the same
// points mapped onto the same rectangle ("baseline"). Both build the
// frame's draw lists; nothing is rasterised.
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <vector>

#include "Files/DebugOverlay/FpsWindow.h"

namespace {

// Each benchmark opens its own PlotContext, takes the shared window from PlotWindow, and then in
// each iteration begins a frame, draws the lines and ends the frame. The context must exist before
// the first frame and outlive the last look at its draw data. The rings and settings are filled
// once and read by both benchmarks, so the two rows draw the same samples.
constexpr int kPlotLines = 8;
constexpr int kPlotPoints = ScrollingBuffer::kMaxSize;

// Makes a context of its own current for its lifetime, then puts back the one that was current
// before.
struct PlotContext {
  PlotContext() {
    previous = ImGui::GetCurrentContext();
    context = ImGui::CreateContext();
    ImGui::SetCurrentContext(context);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    // Asking for the pixels builds the font atlas, which NewFrame needs and no renderer back end
    // prepares here. The pixels themselves go unused.
    io.Fonts->GetTexDataAsAlpha8(&pixels, &w, &h);
    io.DisplaySize = ImVec2(1280, 720);
    io.DeltaTime = 1.0f / 60.0f;
  }
  ~PlotContext() {
    ImGui::DestroyContext(context);
    ImGui::SetCurrentContext(previous);
  }
  ImGuiContext* previous;
  ImGuiContext* context;
};

// A window with full rings: 2150 samples, so each ring has wrapped.
KZFPSWindow& PlotWindow() {
  static KZFPSWindow window;
  static bool made = false;
  // The benchmark library may call a benchmark function several times; the flag keeps the rings
  // from being filled again.
  if (!made) {
    made = true;
    window.m_buffers.reserve(kPlotLines);
    for (int i = 0; i < kPlotLines; ++i) window.m_buffers.emplace_back();
    window.m_bufferCount = kPlotLines;
    window.m_names.assign(kPlotLines, "block");
    for (int i = 0; i < kPlotLines; ++i)
      window.m_colormap.push_back(IM_COL32(30 * i, 255 - 30 * i, 128, 255));
    for (int n = 0; n < kPlotPoints + 150; ++n) {
      // Samples lie 0.01 apart, so the time ends near 21.5 and the 2000 kept points span about 20,
      // inside the history of 30.
      window.m_time += 0.01f;
      for (int i = 0; i < kPlotLines; ++i)
        window.m_buffers[size_t(i)].AddPoint(window.m_time, 0.001f * float(i + 1) + 0.0005f * float(n % 7));
    }
    window.m_stacked = true;
    window.m_history = 30;
    window.m_yMax = 0.01;
  }
  return window;
}

// Position and size have to be set before Begin, which applies them. The window and frame stay
// open until EndPlotFrame.
void BeginPlotFrame() {
  ImGui::NewFrame();
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(ImVec2(1000, 300));
  ImGui::Begin("plot");
}

void EndPlotFrame() {
  ImGui::End();
  ImGui::Render();
}

void PlotOurs(benchmark::State& state) {
  PlotContext context;
  KZFPSWindow& window = PlotWindow();
  for (auto _ : state) {
    BeginPlotFrame();
    window.Plot(-1);
    EndPlotFrame();
  }
  // Holds the last rendered frame's count, read while the context still exists.
  state.counters["vertices"] = double(ImGui::GetDrawData()->TotalVtxCount);
}

void PlotBaseline(benchmark::State& state) {
  PlotContext context;
  KZFPSWindow& window = PlotWindow();
  // One buffer serves all lines, since AddPolyline turns the points into vertices at once.
  std::vector<ImVec2> points(kPlotPoints);
  for (auto _ : state) {
    BeginPlotFrame();
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const float width = ImGui::GetContentRegionAvail().x;
    const float height = 200;
    // The time at the left edge, here about 21.5 - 30 = -8.5. The newest sample lands on the right
    // edge and one at 6.5 in the middle.
    const float x0 = window.m_time - window.m_history;
    ImDrawList* list = ImGui::GetWindowDrawList();
    for (int i = 0; i < kPlotLines; ++i) {
      const ScrollingBuffer& ring = window.m_buffers[size_t(i)];
      // Oldest point first: an offset of 150 visits 150 to 1999, then 0 to 149.
      for (int n = 0, k = ring.m_offset; n < kPlotPoints; ++n, k = k + 1 == kPlotPoints ? 0 : k + 1) {
        const ImVec2 p = ring.m_data[k];
        // Screen y grows downwards, so values are measured up from the bottom: 0.001 of 0.01 is 20
        // of the 200 pixels.
        points[size_t(n)] = ImVec2(origin.x + (p.x - x0) / window.m_history * width,
                                   origin.y + height - p.y / float(window.m_yMax) * height);
      }
      list->AddPolyline(points.data(), kPlotPoints, window.m_colormap[size_t(i)], 0, 1.0f);
    }
    // Drawing into the list does not move the layout cursor; this claims the rectangle.
    ImGui::Dummy(ImVec2(width, height));
    EndPlotFrame();
  }
  state.counters["vertices"] = double(ImGui::GetDrawData()->TotalVtxCount);
}

}  // namespace

BENCHMARK(PlotBaseline)->Name("fps_plot_8x2000/baseline")->Unit(benchmark::kMicrosecond)->MinWarmUpTime(0.5);
BENCHMARK(PlotOurs)->Name("fps_plot_8x2000/plot")->Unit(benchmark::kMicrosecond)->MinWarmUpTime(0.5);
