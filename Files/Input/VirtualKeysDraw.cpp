// Drawing the visible virtual keys: once per frame after the step, plain
// opaque white rectangles placed from GUI coordinates onto the drawing area
// (inside the letterbox when the application surface keeps its aspect).
#include <cstdint>

#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Input/VirtualKeys.h"
#include "Files/RoomDraw/GuiView.h"

namespace {

constexpr int kTriangleListPrimitive = 4;
constexpr int kColourTexturedLayout = 24;  // x, y, z, colour, u, v
constexpr float kKeyDepth = 0.5f;
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;

struct KeyVertex {
  float x, y, z;
  uint32_t colour;
  float u, v;
};

VirtualKeysDrawHooks s_drawHooks;

struct GuiToDevice {
  float left, top, width, height, guiWidth, guiHeight;
  float X(float x) const { return x / guiWidth * width + left; }
  float Y(float y) const { return y / guiHeight * height + top; }
};

GuiToDevice Placement() {
  int left = 0, top = 0, right = 0, bottom = 0;
  Get_FullScreenOffset(&left, &top, &right, &bottom);
  GuiToDevice place;
  place.left = float(left);
  place.top = float(top);
  place.width = float(g_DeviceWidth) - 2.0f * float(left);
  place.height = float(g_DeviceHeight) - 2.0f * float(top);
  // A GUI size not given follows the device (never a division by 0).
  place.guiWidth = float(g_GUI_Width > 0 ? g_GUI_Width : g_DeviceWidth);
  place.guiHeight = float(g_GUI_Height > 0 ? g_GUI_Height : g_DeviceHeight);
  return place;
}

void WriteKey(KeyVertex* v, const GuiToDevice& place, const SVirtualKeyDef& key) {
  const float x1 = place.X(float(key.left)), y1 = place.Y(float(key.top));
  const float x2 = place.X(float(key.right)), y2 = place.Y(float(key.bottom));
  const float corners[6][2] = {{x1, y1}, {x2, y1}, {x2, y2}, {x2, y2}, {x1, y2}, {x1, y1}};
  for (int i = 0; i < 6; ++i) v[i] = KeyVertex{corners[i][0], corners[i][1], kKeyDepth, kOpaqueWhite, 0, 0};
}

}  // namespace

VirtualKeysDrawHooks& VirtualKeys_DrawHooks() { return s_drawHooks; }

void IO_Render() {
  // Visible keys whether in use or not (a restored state may hold such a slot).
  int visible = 0;
  for (int i = 0; i < VirtualKeys_Count(); ++i)
    if (VirtualKeys_Get(i)->flags & kVirtualKeyVisible) ++visible;
  if (visible == 0 || g_DeviceWidth <= 0 || g_DeviceHeight <= 0) return;
  if (s_drawHooks.begin != nullptr) s_drawHooks.begin();
  auto* v = static_cast<KeyVertex*>(
      Graphics::AllocVerts(kTriangleListPrimitive, nullptr, kColourTexturedLayout, 6 * visible));
  if (v != nullptr) {
    const GuiToDevice place = Placement();
    for (int i = 0; i < VirtualKeys_Count(); ++i) {
      const SVirtualKeyDef& key = *VirtualKeys_Get(i);
      if (!(key.flags & kVirtualKeyVisible)) continue;
      WriteKey(v, place, key);
      v += 6;
    }
  }
  if (s_drawHooks.end != nullptr) s_drawHooks.end();
}
