// One frame of shapes into the vertex batch: 100k filled rectangles, 20k
// filled circles at precision 24 and 20k wide lines, against Dear ImGui's
// ImDrawList building the same shapes (24 circle segments, anti-aliasing
// off). Both write into memory they keep (the batch here goes to a sink that
// hands out one reused block, as the null back end would), warmed up before
// timing. The time reported is per million vertices written, so the ratio compares the
// cost of producing a vertex: the batch writes 6 vertices a rectangle or
// line and 72 a circle, ImGui 4 and 24 with an index list beside them.
#include <benchmark/benchmark.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "Files/Graphics/DrawColour.h"
#include "Files/Graphics/DrawShapes.h"
#include "Files/Graphics/NullGraphicsBackEnd.h"

namespace {

constexpr int kRectangles = 100000;
constexpr int kCircles = 20000;
constexpr int kLines = 20000;

// Hands out one block for every request, as a batch that never flushes.
class VertexSink final : public NullGraphicsBackEnd {
 public:
  void* AllocVerts(int, void*, int format, int count) override {
    const size_t bytes = size_t(format) * size_t(count);
    if (m_block.size() < bytes) m_block.resize(bytes);
    vertices += count;
    return m_block.data();
  }
  int64_t vertices = 0;

 private:
  std::vector<uint8_t> m_block;
};

float X(int i) { return float(i % 600); }
float Y(int i) { return float((i / 600) % 400); }

int64_t BatchFrame(VertexSink& sink) {
  sink.vertices = 0;
  for (int i = 0; i < kRectangles; ++i) QJKZL_draw_rectangle(X(i), Y(i), X(i) + 10, Y(i) + 10, false);
  for (int i = 0; i < kCircles; ++i) GR_Draw_Circle(X(i), Y(i), 8, false);
  for (int i = 0; i < kLines; ++i) GR_Draw_Line_Width(X(i), Y(i), X(i) + 30, Y(i) + 12, 3);
  return sink.vertices;
}

int64_t ImGuiFrame(ImDrawList& list) {
  list._ResetForNewFrame();
  list.Flags = ImDrawListFlags_None;
  list.PushClipRectFullScreen();
  list.PushTextureID(nullptr);
  const ImU32 colour = 0xFF204080;
  for (int i = 0; i < kRectangles; ++i)
    list.AddRectFilled(ImVec2(X(i), Y(i)), ImVec2(X(i) + 11, Y(i) + 11), colour);
  for (int i = 0; i < kCircles; ++i) list.AddCircleFilled(ImVec2(X(i), Y(i)), 8, colour, 24);
  for (int i = 0; i < kLines; ++i) list.AddLine(ImVec2(X(i), Y(i)), ImVec2(X(i) + 30, Y(i) + 12), colour, 3);
  return list.VtxBuffer.Size;
}

// Times each frame and reports it per million vertices written (a time per
// vertex would make the library run a frame hundreds of millions of times).
template <typename Frame>
void PerVertex(benchmark::State& state, Frame frame) {
  for (int warm = 0; warm < 3; ++warm) frame();
  int64_t vertices = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    vertices = frame();
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(elapsed.count() * 1e6 / double(vertices));
  }
  state.counters["vertices"] = double(vertices);
}

void BM_Baseline(benchmark::State& state) {
  ImDrawListSharedData shared;
  shared.ClipRectFullscreen = ImVec4(-8192.0f, -8192.0f, 8192.0f, 8192.0f);
  shared.InitialFlags = ImDrawListFlags_None;
  shared.SetCircleTessellationMaxError(0.3f);
  ImDrawList list(&shared);
  PerVertex(state, [&] { return ImGuiFrame(list); });
}
BENCHMARK(BM_Baseline)->Name("shapes/baseline")->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_Batch(benchmark::State& state) {
  VertexSink sink;
  Graphics_SetBackEnd(&sink);
  DrawColour_Reset();
  GR_Draw_Circle_Precision(24);
  PerVertex(state, [&] { return BatchFrame(sink); });
  Graphics_SetBackEnd(nullptr);
}
BENCHMARK(BM_Batch)->Name("shapes/batch")->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
