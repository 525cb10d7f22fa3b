// The gesture built-ins: a setter and a getter for each recogniser setting
// (times in seconds, distances in inches, angles in degrees), registered by
// AddGestureFunctions in a fixed order.
#pragma once

#include "Files/Function/Common/BuiltinNameTable.h"

extern const BuiltinName kGestureNames[22];
