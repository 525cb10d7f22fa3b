// The script properties of curves ("name", "channels"), channels ("name",
// "type", "iterations", "points") and points ("posx", "value"). Setters take
// the stamps that keep the channels' caches current.
#pragma once

#include "Files/Code/SharedPrototypes.h"

constexpr int kAnimCurveProperties = 2;
constexpr int kAnimCurveChannelProperties = 4;
constexpr int kCurvePointProperties = 2;

PropListEntry* AnimCurve_Properties();
PropListEntry* AnimCurveChannel_Properties();
PropListEntry* CurvePoint_Properties();
