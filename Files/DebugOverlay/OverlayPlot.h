// A small line plot over ImGui's draw list for the overlay's graph windows:
// fixed axes, lines in the colours of a colour map, a horizontal legend in
// the north-east corner and the axis labels. Main thread only, between
// ImGui's frame begin and render.
#pragma once

#include <imgui.h>

#include <cstdint>
#include <string>
#include <vector>

struct OverlayPlotAxes {
  double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
};

// What a plot drew in its last drawing (tests read it while recording is on).
struct OverlayPlotRecord {
  struct Line {
    std::string name;
    ImU32 colour = 0;
    std::vector<ImVec2> points;  // data coordinates in drawing order
  };
  std::string id;
  OverlayPlotAxes axes;
  std::vector<Line> lines;
};

class OverlayPlot {
 public:
  // Starts a plot at the cursor: width <= 0 takes the rest of the line.
  // False when nothing is to be drawn (End is still called).
  bool Begin(const char* id, ImVec2 size, const OverlayPlotAxes& axes, const char* xLabel = nullptr,
             const char* yLabel = nullptr);
  // Colours of the lines that follow, by line number; empty: the default map.
  void SetColormap(const std::vector<ImU32>& colours);
  void SetFrameColour(ImU32 frame, ImU32 background);
  // The next line's colour instead of the map's.
  void SetNextLineColour(ImU32 colour) { m_nextColour = colour; }
  // count points (x[i], y[i]) starting at offset and wrapping at count (a
  // ring read from its oldest point), stride bytes apart.
  void Line(const char* name, const float* xs, const float* ys, int count, int offset = 0,
            int stride = sizeof(float));
  void Line(const char* name, const double* ys, int count, double xStart, double xStep);
  void Line(const char* name, const int32_t* ys, int count, double xStart, double xStep);
  void End();

  // Whether drawings are recorded for OverlayPlot_Last.
  static bool ms_record;

 private:
  ImVec2 Map(double x, double y) const;
  void Draw(const char* name);

  OverlayPlotAxes m_axes;
  ImVec2 m_min{0, 0}, m_max{0, 0};
  bool m_open = false;
  std::vector<ImU32> m_colormap;
  ImU32 m_frame = 0, m_background = 0;
  ImU32 m_nextColour = 0;
  std::vector<std::pair<std::string, ImU32>> m_legend;
  std::vector<ImVec2> m_points;  // scratch, screen coordinates
  std::vector<ImVec2> m_data;    // scratch, data coordinates (recording)
  OverlayPlotRecord* m_record = nullptr;
};

// The last drawing of the plot named id, or null.
const OverlayPlotRecord* OverlayPlot_Last(const char* id);
void OverlayPlot_ClearRecords();
