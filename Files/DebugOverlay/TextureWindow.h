// The "Texture" window (title "Textures"): an inspector of the texture
// table. One texture chosen by index with its size, group, index in the
// group and mip count, over an optional checkerboard, optionally as its
// alpha channel, with point filtering and a magnifying tooltip. Filters and
// blend factors change in the middle of ImGui's drawing through draw-list
// callbacks, each put back by a later callback of the same list.
#pragma once

#include <imgui.h>

#include <cstdint>

#include "Files/DebugOverlay/DebugWindows.h"

// The displayed width for a content region of that width: the largest power
// of two not above the width less one pixel (600 gives 512, 512 gives 256); 0
// for regions narrower than 2 pixels.
int TextureView_DisplayWidth(float contentWidth);

// The magnifier under the mouse: the square (data side) and the tooltip's
// side for zoom 1 to 5, the square centred on the mouse and kept inside the
// display area [origin, origin + size].
struct TextureMagnifier {
  ImVec2 min;
  float side = 0;
  float shown = 0;
};
TextureMagnifier TextureView_Magnifier(ImVec2 mouse, ImVec2 origin, ImVec2 size, int zoom);

class KZTextureView final : public KZDebugWindowBase {
 public:
  KZTextureView();
  void Render() override;

  static void setNoTexFilter(const ImDrawList* list, const ImDrawCmd* command);
  static void storeDrawAlphaBlend(const ImDrawList* list, const ImDrawCmd* command);
  static void setDrawAlphaBlend(const ImDrawList* list, const ImDrawCmd* command);
  static void restoreDrawAlphaBlend(const ImDrawList* list, const ImDrawCmd* command);
  static void restoreTexFilter(const ImDrawList* list, const ImDrawCmd* command);

  int32_t m_textureIndex = 0;
  bool m_grid = true;
  bool m_drawAlpha = false;
  bool m_tooltipZoom = true;
  uint32_t m_savedBlend[4] = {};
  uint32_t m_savedFilter[2] = {};
  float m_dark[3] = {0.125f, 0.125f, 0.125f};
  float m_light[3] = {0.5f, 0.5f, 0.5f};
  int32_t m_zoom = 1;
  // The last drawing's display area (tests).
  ImVec2 m_displayOrigin{0, 0};
  ImVec2 m_displaySize{0, 0};

 private:
  // The texture (or part uv0..uv1) over [min, max] with the callbacks.
  void DrawImage(ImDrawList* list, void* texture, ImVec2 min, ImVec2 max, ImVec2 uv0, ImVec2 uv1, float cell);
};
