/*
 * Draws the frame's timing records as a bar across the window's top and as a scrolling plot. A
 * rendered frame samples first: record 0, plotted as the frame time, goes into buffer 0, and the
 * later records go into theirs as running sums, so their lines stack without further work in the
 * plot. The buffers, names and block count are remade together when the record count changes, and
 * the plot relies on them matching. The bar reads the current records directly and needs no
 * samples.
 */
#include "Files/DebugOverlay/FpsWindow.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/GraphicsPerf.h"
#include "Files/OpenGL/GLTextureBinding.h"
#include "Files/OpenGL/VertexBatch.h"

namespace {

constexpr int kColormapSize = 1024;

// Packed ImGui colour of a timing block's colour (0xAABBGGRR, as drawn).
ImU32 BlockColour(uint32_t colour) { return ImU32(colour); }

// The division by 1e6 takes record times as microseconds: 16000 gives 0.016 s.
double Seconds(const GraphicsPerf::TimingRecord& record) { return double(record.end - record.start) / 1e6; }

}  // namespace

KZFPSWindow::KZFPSWindow() : KZDebugWindowBase("FPS", kPerfWindowFps) {}

void KZFPSWindow::Sample(float frameSeconds) {
  const int count = GraphicsPerf::RecordCount();
  if (m_buffers.empty() || count != m_bufferCount) {
    // Made in place: ImGui's vector copies through memcpy, even when empty.
    m_buffers.clear();
    m_buffers.reserve(size_t(count > 0 ? count : 0));
    for (int i = 0; i < count; ++i) m_buffers.emplace_back();
    m_bufferCount = count;
    m_names.assign(size_t(m_bufferCount), nullptr);
    if (m_colormap.empty()) {
      m_colormap.push_back(IM_COL32_WHITE);
      // The blocks between the first and the last bring their own colours; with five records the
      // map starts white, 1, 2, 3, white.
      for (int i = 1; i <= count - 2; ++i) m_colormap.push_back(BlockColour(GraphicsPerf::Record(i).colour));
      m_colormap.push_back(IM_COL32_WHITE);
      // The rest of the map repeats its entries.
      const size_t made = m_colormap.size();
      while (m_colormap.size() < kColormapSize) m_colormap.push_back(m_colormap[m_colormap.size() % made]);
    }
  }
  if (count <= 0) return;
  m_time += frameSeconds;
  m_buffers[0].AddPoint(m_time, float(Seconds(GraphicsPerf::Record(0))));
  double sum = 0;
  // Each buffer gets the total so far: blocks of 2, 3 and 1 ms are stored as 0.002, 0.005 and
  // 0.006.
  for (int i = 1; i < count; ++i) {
    sum += Seconds(GraphicsPerf::Record(i));
    m_buffers[size_t(i)].AddPoint(m_time, float(sum));
    m_names[size_t(i)] = GraphicsPerf::Record(i).name;
  }
  // The axis only grows, to the next power of ten: a sum of 0.012 s has a logarithm of about
  // -1.92, rounded up to -1, so 0.1. Zero has no logarithm, and a sum of 1/30 s or longer is left
  // out, so one stall cannot flatten the plot.
  if (sum > 0 && sum < 1.0 / 30) m_yMax = std::max(m_yMax, std::pow(10.0, std::ceil(std::log10(sum))));
}

void KZFPSWindow::TimingBar() {
  ImDrawList* list = ImGui::GetWindowDrawList();
  const ImVec2 position = ImGui::GetWindowPos();
  const float windowWidth = ImGui::GetWindowWidth();
  char text[128];
  std::snprintf(text, sizeof text, "FPS - tswaps=%d, vbatches=%d, %dfps", g_numTextureSwaps,
                g_numVertexBatches, int(g_curRoomFPS));
  const ImVec2 textSize = ImGui::CalcTextSize(text);
  // Rounds up to a multiple of 75 strictly past the text: widths of 150 and 200 both give 225.
  const int offset = ((int(textSize.x) + 75) / 75) * 75;
  const float left = position.x + float(offset);
  const float width = windowWidth - 75 - float(offset);
  const float top = position.y + ImGui::GetStyle().FramePadding.y;
  const float height = textSize.y;
  if (width <= 0) return;
  list->PushClipRect(position, ImVec2(position.x + windowWidth, position.y + ImGui::GetWindowHeight()), true);
  const float resolution = GraphicsPerf::ms_Resolution > 0 ? GraphicsPerf::ms_Resolution : 1.0f;
  for (int i = 1; i < GraphicsPerf::RecordCount(); ++i) {
    const GraphicsPerf::TimingRecord& record = GraphicsPerf::Record(i);
    // A block's place is its share of ms_Resolution after ms_Time: half of it lands in the middle
    // of the bar.
    const float x0 = left + float(record.start - GraphicsPerf::ms_Time) / resolution * width;
    const float x1 = left + float(record.end - GraphicsPerf::ms_Time) / resolution * width;
    list->AddRectFilled(ImVec2(x0, top), ImVec2(x1, top + height), BlockColour(record.colour));
  }
  for (int k = 0; k <= 4; ++k) {
    const float x = left + float(k) * (width / 4);
    list->AddLine(ImVec2(x, top), ImVec2(x, top + height), IM_COL32_WHITE, 1.0f);
  }
  list->PopClipRect();
}

void KZFPSWindow::Plot(float width) {
  OverlayPlotAxes axes;
  axes.xMin = double(m_time) - m_history;
  axes.xMax = m_time;
  axes.yMin = 0;
  axes.yMax = m_yMax;
  const float alpha = GraphicsPerf::ms_debugAlpha;
  m_plot.SetFrameColour(ImGui::GetColorU32(ImVec4(0.2f, 0.2f, 0.2f, alpha)),
                        ImGui::GetColorU32(ImVec4(0.2f, 0.2f, 0.2f, alpha)));
  if (m_plot.Begin("##Scrolling", ImVec2(width, 200), axes)) {
    if (m_stacked) {
      // The map's first entry is the white of "FrameTime": block i takes
      // entry i, its own colour (the last block the closing white).
      m_plot.SetColormap(std::vector<ImU32>(m_colormap.begin() + 1, m_colormap.end()));
      for (int i = 1; i < m_bufferCount; ++i) {
        const ScrollingBuffer& buffer = m_buffers[size_t(i)];
        if (buffer.m_data.Size == 0) continue;
        const char* name = m_names[size_t(i)] != nullptr ? m_names[size_t(i)] : "";
        m_plot.Line(name, &buffer.m_data[0].x, &buffer.m_data[0].y, buffer.m_data.Size, buffer.m_offset,
                    sizeof(ImVec2));
      }
    }
    if (m_bufferCount > 0 && m_buffers[0].m_data.Size > 0) {
      const ScrollingBuffer& buffer = m_buffers[0];
      m_plot.SetNextLineColour(m_colormap.empty() ? IM_COL32_WHITE : m_colormap[0]);
      m_plot.Line("FrameTime", &buffer.m_data[0].x, &buffer.m_data[0].y, buffer.m_data.Size, buffer.m_offset,
                  sizeof(ImVec2));
    }
  }
  m_plot.End();
}

void KZFPSWindow::Render() {
  // The first five calls neither sample nor draw.
  if (m_skip > 0) {
    --m_skip;
    return;
  }
  Sample(ImGui::GetIO().DeltaTime);
  ImGui::SetNextWindowSize(ImVec2(0.8f * float(g_DeviceWidth), 0), ImGuiCond_FirstUseEver);
  char title[160];
  // ImGui takes the window's identity from what follows ###, so the changing figures do not make a
  // new window each time.
  std::snprintf(title, sizeof title, "FPS - tswaps=%d, vbatches=%d, %dfps###%s", g_numTextureSwaps,
                g_numVertexBatches, int(g_curRoomFPS), m_pName);
  if (ImGui::Begin(title, &m_open)) {
    TimingBar();
    ImGui::BeginGroup();
    ImGui::Checkbox("Stacked", &m_stacked);
    ImGui::SameLine();
    ImGui::TextUnformatted("       ");
    ImGui::SameLine();
    ImGui::SliderFloat("History", &m_history, 1, 30, "%.1f s");
    ImGui::EndGroup();
    Plot(-1);
  } else {
    // A collapsed window still gets its bar, and End is due whatever Begin returned.
    TimingBar();
  }
  UpdateWindowState();
  ImGui::End();
}
