// What skeleton instances need of the instance and event layers, which sit
// above sprites: an instance's image speed and sprite, whether it is an
// object instance, and performing its other events (the animation update
// before a pose's world transform, the animation event for each event key).
// The event layer fills the table when it starts; empty entries do nothing.
#pragma once

class CInstance;
class CSkeletonInstance;
class CSprite;

struct SkeletonInstanceHooks {
  float (*imageSpeed)(CInstance* instance) = nullptr;
  CSprite* (*spriteOf)(CInstance* instance) = nullptr;
  // The instance's skeleton (made on first use), null when its sprite is
  // not a skeleton sprite.
  CSkeletonInstance* (*skeletonOf)(CInstance* instance) = nullptr;
  bool (*isObjectInstance)(CInstance* instance) = nullptr;
  // Other event `subtype` with the instance as self and other.
  void (*performOtherEvent)(CInstance* instance, int subtype) = nullptr;
};

extern SkeletonInstanceHooks g_SkeletonInstanceHooks;

// The instance being drawn, or posed for an instance: event keys fired now
// run its animation event. Null otherwise; whoever sets it puts the previous
// value back.
extern CInstance* g_SkeletonDrawInstance;

// Other events a skeleton instance performs.
constexpr int kOtherAnimationUpdate = 58;
constexpr int kOtherAnimationEvent = 59;
