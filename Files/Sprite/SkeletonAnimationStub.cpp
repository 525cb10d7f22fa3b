// Replaced by the skeleton runtime.
#include "Files/Sprite/SkeletonAnimationStub.h"

float Sprite_SkeletonFirstAnimationDuration(const CSprite*) { return 0; }
