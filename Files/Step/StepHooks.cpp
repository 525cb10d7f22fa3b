/*
 * Holds the single copy of each hook table and hands it out by reference, so a module that writes
 * through an accessor changes what the step calls from then on. Nothing here locks the tables.
 */
#include "Files/Step/StepHooks.h"

#include "Files/Code/Collector.h"
#include "Files/Step/Step.h"
#include "Files/TimeSource/TimeSources.h"

namespace {
StepHooks g_hooks;
MotionHooks g_motion;
RoomChangeHooks g_roomChanges;
ViewCornersSource g_viewCorners = nullptr;
}  // namespace

void Step_CollectGarbage() { DoGenerationalGC(-1); }

void Step_HandleTimeSources() {
  if (g_GlobalTimeSource != nullptr) HandleTimeSources(g_KZL_DeltaTime);
}

StepHooks& Step_Hooks() { return g_hooks; }
MotionHooks& Step_MotionHooks() { return g_motion; }
RoomChangeHooks& Step_RoomChangeHooks() { return g_roomChanges; }
void Step_SetViewCornersSource(ViewCornersSource source) { g_viewCorners = source; }
ViewCornersSource Step_ViewCornersSource() { return g_viewCorners; }

SpriteSequenceMessageHook& Step_SpriteSequenceMessageHook() {
  static SpriteSequenceMessageHook hook = nullptr;
  return hook;
}

void Step_ResetHooks() {
  // A fresh StepHooks brings back the defaults written in the struct, which is how timeSources and
  // collect become filled again.
  g_hooks = StepHooks();
  Step_SpriteSequenceMessageHook() = nullptr;
  g_motion = MotionHooks();
  g_roomChanges = RoomChangeHooks();
  g_viewCorners = nullptr;
}
