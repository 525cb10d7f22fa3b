// What the skeleton runtime answers about a skeleton sprite's animations.
// Stands in until that runtime exists: no skeleton has an animation.
#pragma once

class CSprite;

// The duration of the first animation of the sprite's skeleton; 0 for a
// null sprite, one without a skeleton or a skeleton without animations.
float Sprite_SkeletonFirstAnimationDuration(const CSprite* sprite);
