#include "Files/Graphics/DrawClear.h"

#include <algorithm>

#include "Files/Graphics/ColourConversions.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/ViewArea.h"

namespace {

ClearTargetSource g_clearTarget = nullptr;

// The viewport to widen to for a whole-surface clear, or false when the clear
// is plain: the target is the window, the viewport is not exactly the
// surface, or the texture has no spare row or column.
bool SpareEdgeViewport(int* width, int* height) {
  int w = 0, h = 0, tw = 0, th = 0;
  if (g_clearTarget == nullptr || !g_clearTarget(&w, &h, &tw, &th)) return false;
  if (g_ViewPortX != 0 || g_ViewPortY != 0 || g_ViewPortW != w || g_ViewPortH != h) return false;
  if (tw <= w && th <= h) return false;
  *width = std::min(w + 1, tw);
  *height = std::min(h + 1, th);
  return true;
}

}  // namespace

void DrawClear_SetTargetSource(ClearTargetSource source) { g_clearTarget = source; }

void GR_Draw_Clear(uint32_t colour) {
  Graphics::Flush();
  int width = 0, height = 0;
  if (!SpareEdgeViewport(&width, &height)) {
    Graphics::Clear(colour, 1.0f, 0, kClearColour | kClearDepth | kClearStencil);
    return;
  }
  const int savedW = g_ViewPortW, savedH = g_ViewPortH;
  GR_D3D_Set_View_Port(0, 0, width, height);
  Graphics::Clear(colour, 1.0f, 0, kClearColour | kClearDepth | kClearStencil);
  GR_D3D_Set_View_Port(0, 0, savedW, savedH);
}

void GR_Draw_Clear_Alpha(uint32_t colour, float alpha) {
  GR_Draw_Clear(colour | (uint32_t(ConvertAlpha(alpha)) << 24));
}

void GR_Draw_Clear_Depth(float depth) {
  Graphics::Flush();
  Graphics::Clear(0, depth, 0, kClearDepth);
}

void GR_Draw_Clear_Stencil(int value) {
  Graphics::Flush();
  Graphics::Clear(0, 1.0f, value, kClearStencil);
}

void GR_Draw_Clear_Ext(bool colour, uint32_t value, bool depth, float depthValue, bool stencil,
                       int stencilValue) {
  Graphics::Flush();
  const int flags = (colour ? kClearColour : 0) | (depth ? kClearDepth : 0) | (stencil ? kClearStencil : 0);
  Graphics::Clear(value, depthValue, stencilValue, flags);
}
