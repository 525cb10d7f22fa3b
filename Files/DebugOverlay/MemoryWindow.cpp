/*
 * Samples the heap and the collector once per drawing and shows the figures as rows and two
 * graphs. Render calls Sample first, so the rows and the newest graph points belong to the same
 * drawing. Sample pushes one value into each of the four histories, which keeps them equally long,
 * and the frame counter moves the shared x axis along with them. One plot object serves both
 * graphs in turn.
 */
#include "Files/DebugOverlay/MemoryWindow.h"

#include <imgui.h>

#include <algorithm>
#include <cstdio>

#include "Files/Base/HeapFigures.h"
#include "Files/Code/Collector.h"
#include "Files/Code/QJObjectBase.h"
#include "Files/Code/SlotTable.h"
#include "Files/Graphics/GraphicsPerf.h"

namespace {

constexpr int kGenerations = 5;
constexpr double kMegabyte = 1024.0 * 1024.0;

// Drops the oldest value once 999 are held, then appends, so a history levels off at 999 entries
// and stays within the 1000 reserved by the constructor without reallocating.
template <typename T>
void Push(std::vector<T>& history, T value) {
  if (int(history.size()) >= KZMemoryView::kHistoryCapacity - 1) history.erase(history.begin());
  history.push_back(value);
}

// Needs a two-column layout with the cursor in the first column and leaves it there for the next
// row. The format must take exactly one long long.
void Row(const char* label, const char* format, long long value) {
  ImGui::TextUnformatted(label);
  ImGui::NextColumn();
  ImGui::Text(format, value);
  ImGui::NextColumn();
}

}  // namespace

KZMemoryView::KZMemoryView() : KZDebugWindowBase("Memory", kPerfWindowMemory) {
  m_allocated.reserve(kHistoryCapacity);
  m_free.reserve(kHistoryCapacity);
  m_touched.reserve(kHistoryCapacity);
  m_collected.reserve(kHistoryCapacity);
}

// Only leaves a request in the collector's globals; no collection runs inside this call.
void KZMemoryView::ForceCollection() {
  g_fForceSingleGC = true;
  g_GenToCollect = 3;
}

void KZMemoryView::ToggleCollection() { g_fDoGC = !g_fDoGC; }

void KZMemoryView::Sample() {
  Debug_QueryHeapMem(&m_allocatedBytes, &m_freeBytes, nullptr);
  Push(m_allocated, double(m_allocatedBytes) / kMegabyte);
  Push(m_free, double(m_freeBytes) / kMegabyte);
  int32_t touched = 0;
  int32_t collected = 0;
  m_traversalTime = 0;
  // Without a collection, or with a generation outside the table, zeros are pushed instead of
  // nothing, so these histories keep one entry per drawing and line up with the heap's. The range
  // check also guards the statistics lookup.
  if (g_fDidGC && g_LastGenCollected >= 0 && g_LastGenCollected < kGenerations) {
    const GCGenerationStats stats = GC_GenerationStats(g_LastGenCollected);
    touched = stats.touched;
    collected = stats.freed;
    m_traversalTime = stats.traversalTime;
  }
  Push(m_touched, touched);
  Push(m_collected, collected);
}

void KZMemoryView::Render() {
  Sample();
  ImGui::SetNextWindowSize(ImVec2(500, 400), ImGuiCond_Once);
  if (ImGui::Begin("Memory", &m_open)) {
    const int start = XStart();
    OverlayPlotAxes axes;
    // The axis is a fixed 1000 frames wide and starts to slide once the counter passes 1000: at
    // 1200 it runs from 200 to 1200.
    axes.xMin = start;
    axes.xMax = start + kHistoryCapacity;
    ImGui::Columns(1);
    if (ImGui::CollapsingHeader("Memory##header", ImGuiTreeNodeFlags_DefaultOpen)) {
      ImGui::Columns(2);
      ImGui::TextUnformatted("Allocated memory");
      ImGui::NextColumn();
      ImGui::Text("%lld (0x%08llx) bytes %.2fMB", (long long)m_allocatedBytes,
                  (unsigned long long)m_allocatedBytes, double(m_allocatedBytes) / kMegabyte);
      ImGui::NextColumn();
      ImGui::TextUnformatted("Free memory");
      ImGui::NextColumn();
      ImGui::Text("%lld (0x%08llx) bytes %.2fMB", (long long)m_freeBytes, (unsigned long long)m_freeBytes,
                  double(m_freeBytes) / kMegabyte);
      ImGui::NextColumn();
      // Back to one column, so that the graph gets the window's full width.
      ImGui::Columns(1);
      // The y axis fits the histories.
      axes.yMin = 0;
      axes.yMax = 0;
      // One index serves both histories because Sample always pushes to them together.
      for (size_t i = 0; i < m_allocated.size(); ++i)
        axes.yMax = std::max(axes.yMax, std::max(m_allocated[i], m_free[i]));
      if (m_plot.Begin("Memory Graph", ImVec2(-1, 200), axes, "frames", "MB")) {
        m_plot.Line("alloc", m_allocated.data(), int(m_allocated.size()), start, 1);
        m_plot.Line("free", m_free.data(), int(m_free.size()), start, 1);
      }
      m_plot.End();
    }
    if (ImGui::CollapsingHeader("Garbage Collector##header", ImGuiTreeNodeFlags_DefaultOpen)) {
      if (ImGui::Button("Force Collection")) ForceCollection();
      ImGui::SameLine();
      if (ImGui::Button("Toggle GC")) ToggleCollection();
      ImGui::Columns(2);
      ImGui::TextUnformatted("GC Enabled");
      ImGui::NextColumn();
      ImGui::TextUnformatted(g_fDoGC ? "true" : "false");
      ImGui::NextColumn();
      Row("Objects Touched", "%lld", m_touched.empty() ? 0 : m_touched.back());
      Row("Objects Collected", "%lld", m_collected.empty() ? 0 : m_collected.back());
      Row("Traversal Time", "%lld", (long long)m_traversalTime);
      Row("Collection Time", "%lld", (long long)g_GCThreadExecutionTime);
      Row("GC Frame", "%lld", g_GCframe);
      Row("Generation Collected", "%lld", g_LastGenCollected);
      long long counts[kGenerations] = {};
      // Walks the whole slot table on each drawing while this section is open. Empty slots and
      // objects with a generation outside 0 to 4 are left out, so the rows can add up to less than
      // the number of objects.
      for (int slot = 0; slot < g_slotObjects.capacity(); ++slot) {
        const QJObjectBase* object = g_slotObjects.at(slot);
        if (object != nullptr && object->m_GCgen >= 0 && object->m_GCgen < kGenerations)
          ++counts[object->m_GCgen];
      }
      for (int g = 0; g < kGenerations; ++g) {
        char label[32];
        std::snprintf(label, sizeof label, "Generation %d", g);
        Row(label, "%lld", counts[g]);
      }
      ImGui::Columns(1);
      axes.yMin = 0;
      axes.yMax = 0;
      for (size_t i = 0; i < m_touched.size(); ++i)
        axes.yMax = std::max(axes.yMax, double(std::max(m_touched[i], m_collected[i])));
      if (m_plot.Begin("GC graph", ImVec2(-1, 200), axes, "frames", "num objects")) {
        m_plot.Line("touched", m_touched.data(), int(m_touched.size()), start, 1);
        m_plot.Line("collected", m_collected.data(), int(m_collected.size()), start, 1);
      }
      m_plot.End();
    }
  }
  // Outside the condition, like End, so that both also run when the window is collapsed.
  UpdateWindowState();
  ImGui::End();
  ++m_frameCounter;
}
