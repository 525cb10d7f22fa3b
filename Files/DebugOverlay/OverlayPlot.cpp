/*
 * Draws a plot in three stages: Begin reserves the space, paints the frame and axis labels and
 * fixes the plot area, each Line call maps its values to screen points and hands them to Draw, and
 * End lays the legend on top. The axes, the open flag and the legend set up by Begin are what the
 * later calls work from. With recording on, the data also goes into a map by plot id, whether or
 * not the plot is visible.
 */
#include "Files/DebugOverlay/OverlayPlot.h"

#include <cstdio>
#include <cstring>
#include <map>

// Shared by all plots and read only in Begin, so a change takes effect with a plot's next Begin.
bool OverlayPlot::ms_record = false;

namespace {

// Plots keep a pointer to their record between Begin and End; a map's entries stay in place when
// others are added, so that pointer holds.
std::map<std::string, OverlayPlotRecord>& Records() {
  static std::map<std::string, OverlayPlotRecord> records;
  return records;
}

const std::vector<ImU32>& DefaultColormap() {
  static const std::vector<ImU32> colours = {IM_COL32(0, 114, 189, 255),  IM_COL32(217, 83, 25, 255),
                                             IM_COL32(237, 177, 32, 255), IM_COL32(126, 47, 142, 255),
                                             IM_COL32(119, 172, 48, 255), IM_COL32(77, 190, 238, 255),
                                             IM_COL32(162, 20, 47, 255)};
  return colours;
}

// An empty or reversed range counts as 1, which keeps Map from dividing by zero, for example when
// a history holds only zeros and yMax stays 0.
double Span(double low, double high) { return high > low ? high - low : 1.0; }

}  // namespace

const OverlayPlotRecord* OverlayPlot_Last(const char* id) {
  auto found = Records().find(id);
  return found != Records().end() ? &found->second : nullptr;
}

// Must not run between a plot's Begin and End, and it ends the life of pointers got from
// OverlayPlot_Last.
void OverlayPlot_ClearRecords() { Records().clear(); }

bool OverlayPlot::Begin(const char* id, ImVec2 size, const OverlayPlotAxes& axes, const char* xLabel,
                        const char* yLabel) {
  m_axes = axes;
  m_legend.clear();
  m_colormap.clear();
  m_record = nullptr;
  if (ms_record) {
    m_record = &Records()[id];
    m_record->id = id;
    m_record->axes = axes;
    m_record->lines.clear();
  }
  if (size.x <= 0) size.x = ImGui::GetContentRegionAvail().x;
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  ImGui::PushID(id);
  ImGui::Dummy(size);
  ImGui::PopID();
  // The visibility test refers to the dummy item just submitted. A recorded plot counts as open
  // even when scrolled out of view, so its lines still reach the record.
  m_open = ImGui::IsItemVisible() || m_record != nullptr;
  const float labelHeight = ImGui::GetTextLineHeight();
  // The margins hold the labels: at origin (0, 0) with size 300 by 200 and a text height of 13,
  // the plot area runs from (17, 2) to (298, 183).
  m_min = ImVec2(origin.x + labelHeight + 4, origin.y + 2);
  m_max = ImVec2(origin.x + size.x - 2, origin.y + size.y - labelHeight - 4);
  // Zero stands for no colour set and takes the theme's.
  if (m_frame == 0) m_frame = ImGui::GetColorU32(ImGuiCol_FrameBg);
  if (m_background == 0) m_background = ImGui::GetColorU32(ImGuiCol_WindowBg);
  ImDrawList* list = ImGui::GetWindowDrawList();
  list->AddRectFilled(origin, ImVec2(origin.x + size.x, origin.y + size.y), m_frame);
  list->AddRectFilled(m_min, m_max, m_background);
  const ImU32 text = ImGui::GetColorU32(ImGuiCol_Text);
  char number[32];
  std::snprintf(number, sizeof number, "%g", axes.xMin);
  list->AddText(ImVec2(m_min.x, m_max.y + 2), text, number);
  std::snprintf(number, sizeof number, "%g", axes.xMax);
  list->AddText(ImVec2(m_max.x - ImGui::CalcTextSize(number).x, m_max.y + 2), text, number);
  std::snprintf(number, sizeof number, "%g", axes.yMax);
  list->AddText(ImVec2(m_min.x + 2, m_min.y), text, number);
  if (xLabel != nullptr) {
    const float width = ImGui::CalcTextSize(xLabel).x;
    list->AddText(ImVec2((m_min.x + m_max.x - width) / 2, m_max.y + 2), text, xLabel);
  }
  if (yLabel != nullptr) list->AddText(ImVec2(origin.x + 2, (m_min.y + m_max.y) / 2), text, yLabel);
  return m_open;
}

// Call after Begin, which clears the map.
void OverlayPlot::SetColormap(const std::vector<ImU32>& colours) { m_colormap = colours; }

// Call before Begin, which paints with these colours; End resets them, so they last for one plot.
void OverlayPlot::SetFrameColour(ImU32 frame, ImU32 background) {
  m_frame = frame;
  m_background = background;
}

// Screen y grows downwards, so y is measured up from the bottom edge: with an axis of 0 to 10 and
// an area from 100 to 200, 5 lands on 150 and 10 on 100. Values beyond the axes map outside the
// area and are clipped in Draw.
ImVec2 OverlayPlot::Map(double x, double y) const {
  const double fx = (x - m_axes.xMin) / Span(m_axes.xMin, m_axes.xMax);
  const double fy = (y - m_axes.yMin) / Span(m_axes.yMin, m_axes.yMax);
  return ImVec2(float(m_min.x + fx * (m_max.x - m_min.x)), float(m_max.y - fy * (m_max.y - m_min.y)));
}

void OverlayPlot::Draw(const char* name) {
  const std::vector<ImU32>& map = m_colormap.empty() ? DefaultColormap() : m_colormap;
  // The legend's size is the number of lines drawn so far, so it must be read before this line is
  // added. With the 7 default colours the eighth line gets 7 % 7 = 0, the first colour again. A
  // colour set for the next line is used once.
  const ImU32 colour = m_nextColour != 0 ? m_nextColour : map[m_legend.size() % map.size()];
  m_nextColour = 0;
  m_legend.emplace_back(name, colour);
  if (m_record != nullptr) m_record->lines.push_back({name, colour, m_data});
  // A line with fewer than two points draws nothing but keeps its legend entry and its colour's
  // place.
  if (m_points.size() < 2) return;
  ImDrawList* list = ImGui::GetWindowDrawList();
  list->PushClipRect(m_min, m_max, true);
  list->AddPolyline(m_points.data(), int(m_points.size()), colour, 0, 1.0f);
  list->PopClipRect();
}

void OverlayPlot::Line(const char* name, const float* xs, const float* ys, int count, int offset,
                       int stride) {
  m_points.clear();
  m_data.clear();
  if (!m_open) return;
  if (count > 0) {
    m_points.reserve(size_t(count));
    const auto* xBytes = reinterpret_cast<const char*>(xs);
    const auto* yBytes = reinterpret_cast<const char*>(ys);
    // An offset outside the ring falls back to 0. With count 4 and offset 2 the points are read in
    // the order 2, 3, 0, 1.
    const int start = offset >= 0 && offset < count ? offset : 0;
    for (int n = 0, i = start; n < count; ++n, i = i + 1 == count ? 0 : i + 1) {
      const float x = *reinterpret_cast<const float*>(xBytes + size_t(i) * size_t(stride));
      const float y = *reinterpret_cast<const float*>(yBytes + size_t(i) * size_t(stride));
      m_points.push_back(Map(x, y));
      if (m_record != nullptr) m_data.emplace_back(x, y);
    }
  }
  Draw(name);
}

void OverlayPlot::Line(const char* name, const double* ys, int count, double xStart, double xStep) {
  m_points.clear();
  m_data.clear();
  if (!m_open) return;
  for (int i = 0; i < count; ++i) {
    // Computed from the index rather than summed up, so rounding errors do not build up along the
    // line.
    const double x = xStart + xStep * i;
    m_points.push_back(Map(x, ys[i]));
    if (m_record != nullptr) m_data.emplace_back(float(x), float(ys[i]));
  }
  Draw(name);
}

void OverlayPlot::Line(const char* name, const int32_t* ys, int count, double xStart, double xStep) {
  m_points.clear();
  m_data.clear();
  if (!m_open) return;
  for (int i = 0; i < count; ++i) {
    const double x = xStart + xStep * i;
    m_points.push_back(Map(x, ys[i]));
    if (m_record != nullptr) m_data.emplace_back(float(x), float(ys[i]));
  }
  Draw(name);
}

void OverlayPlot::End() {
  if (m_open && !m_legend.empty()) {
    // Horizontal legend, right-aligned in the north-east corner.
    ImDrawList* list = ImGui::GetWindowDrawList();
    const float swatch = ImGui::GetTextLineHeight() * 0.6f;
    float width = 0;
    // Right alignment needs the total width first; the drawing loop below must advance x by the
    // same amounts, or the entries would leave the backdrop.
    for (const auto& entry : m_legend) width += swatch + 4 + ImGui::CalcTextSize(entry.first.c_str()).x + 8;
    float x = m_max.x - width - 4;
    const float y = m_min.y + 4;
    list->AddRectFilled(ImVec2(x - 4, y - 2), ImVec2(m_max.x - 2, y + ImGui::GetTextLineHeight() + 2),
                        IM_COL32(0, 0, 0, 128));
    for (const auto& entry : m_legend) {
      const float middle = y + ImGui::GetTextLineHeight() / 2;
      list->AddRectFilled(ImVec2(x, middle - swatch / 2), ImVec2(x + swatch, middle + swatch / 2),
                          entry.second);
      x += swatch + 4;
      list->AddText(ImVec2(x, y), ImGui::GetColorU32(ImGuiCol_Text), entry.first.c_str());
      x += ImGui::CalcTextSize(entry.first.c_str()).x + 8;
    }
  }
  // Runs for a closed plot too, so that nothing carries over into the next Begin.
  m_open = false;
  m_record = nullptr;
  m_frame = m_background = 0;
}
