/*
 * Hands the step module two functions through Step_MotionHooks, each forwarding to the instance's
 * own method for adapting speed or path.
 */
#include "Files/Motion/MotionInit.h"

#include "Files/Instance/Instance.h"
#include "Files/Step/StepHooks.h"

namespace {
void AdaptInstanceSpeed(CInstance* instance) { instance->Adapt_Speed(); }
bool AdaptInstancePath(CInstance* instance) { return instance->Adapt_Path(); }
}  // namespace

void Motion_Init() {
  MotionHooks& hooks = Step_MotionHooks();
  hooks.adaptSpeed = AdaptInstanceSpeed;
  hooks.adaptPath = AdaptInstancePath;
}
