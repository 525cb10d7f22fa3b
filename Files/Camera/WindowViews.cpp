/*
 * Keeps a fixed table of view records together with a running count of the defined ones. Defining,
 * undefining and resetting all update both, so WindowView_Count needs no scan.
 */
#include "Files/Camera/WindowViews.h"

namespace {
WindowViewRecord g_windowViews[kWindowViewSlots];
int g_windowViewCount = 0;

bool WindowViewSlotValid(int view) { return view >= 0 && view < kWindowViewSlots; }
}  // namespace

void GR_Window_View_Define(int view, float portX, float portY, float portW, float portH, float viewX,
                           float viewY, float viewW, float viewH, float angle, int surface, int camera) {
  if (!WindowViewSlotValid(view)) return;
  WindowViewRecord& record = g_windowViews[view];
  // Counted only when the slot was undefined, so redefining a view every frame leaves the count
  // alone.
  if (!record.defined) ++g_windowViewCount;
  record = {true, portX, portY, portW, portH, viewX, viewY, viewW, viewH, angle, surface, camera};
}

void GR_Window_View_UnDefine(int view) {
  if (!WindowViewSlotValid(view)) return;
  WindowViewRecord& record = g_windowViews[view];
  if (record.defined) --g_windowViewCount;
  record.defined = false;
}

void GR_View_Undefine_All() {
  // Clears just the flag, whereas WindowViews_Reset also wipes the stored rectangles and ids.
  for (WindowViewRecord& record : g_windowViews) record.defined = false;
  g_windowViewCount = 0;
}

const WindowViewRecord* WindowView_Get(int view) {
  return WindowViewSlotValid(view) ? &g_windowViews[view] : nullptr;
}

int WindowView_Count() { return g_windowViewCount; }

void WindowViews_Reset() {
  for (WindowViewRecord& record : g_windowViews) record = WindowViewRecord();
  g_windowViewCount = 0;
}
