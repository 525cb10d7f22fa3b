// The "FPS" window: the frame's figures in its title, a bar of the frame's
// timing blocks in the title bar, and a plot of the frame time over a
// sliding time window, optionally stacked by timing block.
#pragma once

#include <imgui.h>

#include <vector>

#include "Files/DebugOverlay/DebugWindows.h"
#include "Files/DebugOverlay/OverlayPlot.h"

// A ring of at most kMaxSize points: once full, each new point overwrites
// the oldest, at the offset, which then advances.
struct ScrollingBuffer {
  static constexpr int kMaxSize = 2000;
  ScrollingBuffer() { m_data.reserve(kMaxSize); }
  void AddPoint(float x, float y) {
    if (m_data.Size < kMaxSize) {
      m_data.push_back(ImVec2(x, y));
    } else {
      m_data[m_offset] = ImVec2(x, y);
      m_offset = (m_offset + 1) % kMaxSize;
    }
  }
  int m_offset = 0;
  ImVector<ImVec2> m_data;
};

class KZFPSWindow final : public KZDebugWindowBase {
 public:
  KZFPSWindow();
  void Render() override;

  // Adds the frame's timing blocks to the buffers (remade when the block
  // count changed) and raises the y maximum.
  void Sample(float frameSeconds);
  // The plot of the buffers (the benchmark draws it too).
  void Plot(float width);

  std::vector<ScrollingBuffer> m_buffers;
  double m_yMax = 0;
  float m_time = 0;
  float m_history = 10;
  bool m_stacked = false;
  int m_skip = 5;
  int m_bufferCount = 0;
  std::vector<ImU32> m_colormap;  // empty until made
  std::vector<const char*> m_names;

 private:
  void TimingBar();
  OverlayPlot m_plot;
};
