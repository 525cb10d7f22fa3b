// The event phases of a step: each walks the objects listed for its event
// and, per object, its own live instances in creation order, dispatching the
// event with the instance as self and other. A pass takes one creation stamp
// and skips instances made during it, and those marked, deactivated or
// provisionally dead.
#pragma once

enum StepKind : int { STEP_NORMAL = 0, STEP_BEGIN = 1, STEP_END = 2 };

void HandleStep(int kind);
// Counts the alarms down and runs those that reach 0.
void HandleAlarm();
// Advances running timelines and runs the moments they pass.
void HandleTimeLine();
void HandleTimeSources();
// Outside room, intersect boundary, and the outside-view and view-boundary
// events of the visible views.
void HandleOther();
