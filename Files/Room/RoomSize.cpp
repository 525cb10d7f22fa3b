/*
 * Measures the area the current room draws into and hands it to the graphics layer as the new
 * region size.
 */
#include "Files/Room/RoomSize.h"

#include <algorithm>

#include "Files/Graphics/ViewArea.h"
#include "Files/Instance/Room.h"

namespace {
constexpr int kSmallestViewRegion = 8;
}

void Room_RegionSize(const CRoom* room, int* width, int* height) {
  if (!room->m_enableViews) {
    *width = room->m_width;
    *height = room->m_height;
    return;
  }
  *width = *height = kSmallestViewRegion;
  // Ports are measured from 0, so one visible view at x 100 with a width of 640 asks for 740.
  for (const CViewKZ& view : room->m_Views) {
    if (!view.visible) continue;
    *width = std::max(*width, view.xport + view.wport);
    *height = std::max(*height, view.yport + view.hport);
  }
}

void Draw_Room_SetSize() {
  if (Run_Room == nullptr) return;
  int width = 0, height = 0;
  Room_RegionSize(Run_Room, &width, &height);
  // Limits to the display and does nothing when the region keeps its size.
  GR_D3D_Set_Region(width, height);
}
