// The "Memory" window: allocated and free heap with a history plot, the
// collector's state with buttons to force a collection or switch automatic
// collection off, objects per generation and a history of objects touched
// and collected. The histories only advance while the window is drawn.
#pragma once

#include <cstdint>
#include <vector>

#include "Files/DebugOverlay/DebugWindows.h"
#include "Files/DebugOverlay/OverlayPlot.h"

class KZMemoryView final : public KZDebugWindowBase {
 public:
  static constexpr int kHistoryCapacity = 1000;

  KZMemoryView();
  void Render() override;

  // This drawing's figures into the histories.
  void Sample();
  // The first frame on the plots' x axes.
  int XStart() const { return m_frameCounter > kHistoryCapacity ? m_frameCounter - kHistoryCapacity : 0; }
  static void ForceCollection();
  static void ToggleCollection();

  std::vector<double> m_allocated;
  std::vector<double> m_free;
  std::vector<int32_t> m_touched;
  std::vector<int32_t> m_collected;
  int32_t m_frameCounter = 0;

 private:
  int64_t m_allocatedBytes = 0;
  int64_t m_freeBytes = 0;
  int64_t m_traversalTime = 0;
  OverlayPlot m_plot;
};
