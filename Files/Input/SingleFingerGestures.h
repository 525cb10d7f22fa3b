// The one-pointer recognisers: undecided, tap, double tap and drag (with its
// flick). A press becomes an undecided recogniser; at release it becomes a
// tap, after the drag time or a large step movement a drag.
#pragma once

#include <cstdint>

// Appends an undecided recogniser for a device just seen held.
void StartUndecidedGesture(int device, int64_t time);
