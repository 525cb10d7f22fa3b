#include "Files/Step/StepHooks.h"

#include "Files/Code/Collector.h"

namespace {
StepHooks g_hooks;
MotionHooks g_motion;
RoomChangeHooks g_roomChanges;
ViewCornersSource g_viewCorners = nullptr;
}  // namespace

void Step_CollectGarbage() { DoGenerationalGC(-1); }

StepHooks& Step_Hooks() { return g_hooks; }
MotionHooks& Step_MotionHooks() { return g_motion; }
RoomChangeHooks& Step_RoomChangeHooks() { return g_roomChanges; }
void Step_SetViewCornersSource(ViewCornersSource source) { g_viewCorners = source; }
ViewCornersSource Step_ViewCornersSource() { return g_viewCorners; }

void Step_ResetHooks() {
  g_hooks = StepHooks();
  g_motion = MotionHooks();
  g_roomChanges = RoomChangeHooks();
  g_viewCorners = nullptr;
}
