/*
 * Holds the records the view step defines in a fixed table and lets them be read back, with a
 * count kept in step with the defined flags.
 */
#include "Files/Camera/WindowViewsStub.h"

namespace {
WindowViewRecord g_windowViews[kWindowViewSlots];
int g_windowViewCount = 0;

bool WindowViewSlotValid(int view) { return view >= 0 && view < kWindowViewSlots; }
}  // namespace

void GR_Window_View_Define(int view, float portX, float portY, float portW, float portH, float viewX,
                           float viewY, float viewW, float viewH, float angle, int surface, int camera) {
  if (!WindowViewSlotValid(view)) return;
  WindowViewRecord& record = g_windowViews[view];
  // Defining slot 3 twice counts once, as the flag is already set the second time.
  if (!record.defined) ++g_windowViewCount;
  record = {true, portX, portY, portW, portH, viewX, viewY, viewW, viewH, angle, surface, camera};
}

void GR_Window_View_UnDefine(int view) {
  if (!WindowViewSlotValid(view)) return;
  WindowViewRecord& record = g_windowViews[view];
  // Guarded by the flag, so undefining an empty slot cannot push the count below zero.
  if (record.defined) --g_windowViewCount;
  record.defined = false;
}

const WindowViewRecord* WindowViewsStub_Get(int view) {
  return WindowViewSlotValid(view) ? &g_windowViews[view] : nullptr;
}

int WindowViewsStub_Count() { return g_windowViewCount; }

void WindowViewsStub_Reset() {
  for (WindowViewRecord& record : g_windowViews) record = WindowViewRecord();
  g_windowViewCount = 0;
}
