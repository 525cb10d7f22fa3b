#pragma once

// Applying an animation's timelines to a posed skeleton.
//
// Values blend towards their keyed target by alpha: pose += (target - pose) *
// alpha, with targets relative to the setup pose (rotation, translation and
// shear add to it, scale multiplies it) and colours absolute. Between two keys
// a value follows the earlier key's curve: linear, stepped (holds the earlier
// key) or a cubic Bezier per channel whose control points are absolute
// (time, value) pairs. Before the first key a timeline leaves its property
// alone; after the last it holds the last key.

#include <vector>

#include "Files/Animation/SkelData.h"
#include "Files/Animation/SkelSkeleton.h"

namespace skel {

struct ApplyOptions {
  float alpha = 1;
  // Attachment and draw-order keys cannot blend: they are applied only when
  // this is set (the newest entry of a track).
  bool discrete = true;
};

// The value of channel `channel` of timeline keys at `time`. keys must not
// be empty and time must not lie before the first key.
float Timeline_Value(const Timeline& timeline, float time, int channel);

// Applies every timeline of animation at `time` (seconds within the
// animation).
void Animation_Apply(const Animation& animation, Skeleton& skeleton, float time, const ApplyOptions& options);

// Event keys with lastTime < key time <= time, in key order. lastTime < 0
// includes keys at 0. A step that wrapped (time < lastTime) collects the keys
// after lastTime to the end, then those from the start up to time.
void Animation_CollectEvents(const Animation& animation, float lastTime, float time,
                             std::vector<const TimelineKey*>& out);

// Puts every property the animation keys back to the setup pose; with
// continuousOnly, attachments and the draw order stay.
void Animation_ResetToSetup(const Animation& animation, Skeleton& skeleton, bool continuousOnly = false);

// Moves each continuous property the animation keys towards its setup
// value by alpha, skipping those `except` keys with a timeline of the same
// kind.
void Animation_FadeToSetup(const Animation& animation, Skeleton& skeleton, float alpha,
                           const Animation* except);

}  // namespace skel
