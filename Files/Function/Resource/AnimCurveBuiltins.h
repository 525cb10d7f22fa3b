// The animation curve built-ins ("animcurve_get" ... "animcurve_point_new"):
// curves are named by their struct or by a handle (a reference of the
// animcurve kind or a plain number, bounded by the curve table's size).
#pragma once

// Registers the nine names in their order; run from the "Resource.." group
// entry.
void InitAnimCurveFunctions();
