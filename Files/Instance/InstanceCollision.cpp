// Tests of a point, rectangle, ellipse, segment or another instance against
// an instance, in three stages: the bounding box, the rotated rectangle of a
// rotated-rectangle mask (separating axes), then, when asked for precision,
// the sprite's per-pixel masks. With compatibility off, edges are exclusive
// floats and a box overlap only counts when it survives snapping to pixels.
#include <algorithm>
#include <cmath>

#include "Files/Instance/Instance.h"
#include "Files/Instance/InstanceCollisionSprite.h"
#include "Files/Instance/SeparatingAxis.h"
#include "Files/Instance/SpriteMaskTests.h"
#include "Files/Option/Option.h"
#include "Files/Sprite/SkeletonInstance.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteTable.h"

namespace {
// Compared with a sprite's i_collisionKind. No test names kMaskBox: a kind that is neither precise
// nor rotated has no stage of its own here.
enum : int { kMaskBox = 0, kMaskPrecise = 1, kMaskRotated = 2 };

// Added to a right or bottom edge when compatibility is off, to stay just inside it. Above 256 a
// float is too coarse to hold the difference, so 300 plus the margin is 300 again.
constexpr float kExclusiveMargin = -1e-5f;

// Either bit is enough. Deactivation is not looked at, so a caller that wants to pass over
// deactivated instances has to do so itself.
bool Unavailable(const CInstance* instance) { return instance->Is(INSTANCE_MARKED | INSTANCE_DESTROYED); }

// In the default rounding mode halves go to the even neighbour (2.5 gives 2, 3.5 gives 4), unlike
// the floor(v + 0.5) used for snapping overlaps.
float Nearest(float value) { return std::nearbyint(value); }

bool HasFrames(const CSprite* sprite) { return sprite != nullptr && sprite->GetCount() > 0; }

// Copies i_bbox as it is, so the box has to be brought up to date first. Snapping rounds the
// position and leaves the box alone; the image index loses its fraction.
MaskPlacement PlacementOf(const CInstance* instance, const CSprite* sprite, bool snap) {
  return {sprite,
          static_cast<int>(instance->i_imageindex),
          instance->i_bbox,
          snap ? Nearest(instance->i_x) : instance->i_x,
          snap ? Nearest(instance->i_y) : instance->i_y,
          instance->i_imagescalex,
          instance->i_imagescaley,
          instance->i_imageangle};
}

// The overlap of [low, high] with the box edges is not empty once both ends
// are snapped to pixels.
bool SurvivesSnapping(float low, float high, float boxLow, float boxHigh) {
  // Against a box from 0 to 20, the range 10.2 to 10.4 snaps to 10 and 10 and is dropped, while
  // 10.2 to 10.6 snaps to 10 and 11 and counts.
  return std::floor(std::max(low, boxLow) + 0.5f) != std::floor(std::min(high, boxHigh) + 0.5f);
}

// Point (x, y) in the ellipse inscribed in the rectangle r (any corner order).
bool InEll(const float r[4], float x, float y) {
  // Swapped corners make a half size negative, which the squares cancel. A zero half size would
  // divide by zero, so the caller deals with flat ellipses beforehand. For corners (0,0) and
  // (10,6), the point (1,3) gives 0.64 and is inside, while (0,0) gives 2 and is not.
  const double cx = (static_cast<double>(r[0]) + r[2]) / 2.0;
  const double cy = (static_cast<double>(r[1]) + r[3]) / 2.0;
  const double hw = (static_cast<double>(r[2]) - r[0]) / 2.0;
  const double hh = (static_cast<double>(r[3]) - r[1]) / 2.0;
  const double dx = (x - cx) / hw;
  const double dy = (y - cy) / hh;
  return dx * dx + dy * dy <= 1.0;
}
}  // namespace

bool CInstance::Collision_Point(float x, float y, bool precise) {
  Maybe_Compute_BoundingBox(true);
  // Compatibility boxes end on their last pixel, so one is added to get an exclusive edge: a box
  // from 0 to 31 then takes x below 32, as a box from 0 to 32 does in the other mode.
  const float grow = g_Collision_Compatibility_Mode ? 1.0f : 0.0f;
  if (x >= i_bbox.right + grow || x < i_bbox.left || y >= i_bbox.bottom + grow || y < i_bbox.top)
    return false;
  if (Unavailable(this)) return false;
  const CSprite* sprite = Instance_CollisionSprite(this);
  // Without a sprite, or with one that has no frames, the instance cannot be hit, even where its
  // box matches.
  if (!HasFrames(sprite)) return false;
  if (sprite->i_collisionKind == kMaskRotated && !SeparatingAxisCollisionPoint(this, x, y)) return false;
  if (!precise) return true;
  // Asked before the kind is compared with kMaskPrecise, because that check answers true for other
  // kinds and the skeleton would never be tested.
  if (CSkeletonInstance* skeleton = GetCollisionSkeleton(); skeleton != nullptr)
    return skeleton->PointCollision(CollisionImageIndex(true), i_x, i_y, i_imagescalex, i_imagescaley,
                                    i_imageangle, x, y);
  if (sprite->i_collisionKind != kMaskPrecise) return true;
  const bool original = g_Collision_Compatibility_Mode;
  return SpriteMaskTests_Get()->Point(PlacementOf(this, sprite, original), original ? Nearest(x) : x,
                                      original ? Nearest(y) : y, original);
}

bool CInstance::Collision_Rectangle(float x1, float y1, float x2, float y2, bool precise) {
  Maybe_Compute_BoundingBox(true);
  const float m = g_Collision_Compatibility_Mode ? 1.0f : 0.0f;
  const float minX = std::min(x1, x2), maxX = std::max(x1, x2);
  const float minY = std::min(y1, y2), maxY = std::max(y1, y2);
  // The edges are half-open: a rectangle starting on the exclusive right edge misses, while one
  // ending exactly on the left edge passes this stage and is left to the later ones.
  if (minX >= i_bbox.right + m || i_bbox.left > maxX || minY >= i_bbox.bottom + m || i_bbox.top > maxY)
    return false;
  if (Unavailable(this)) return false;
  const CSprite* sprite = Instance_CollisionSprite(this);
  if (!HasFrames(sprite)) return false;
  if (sprite->i_collisionKind == kMaskRotated && !SeparatingAxisCollisionBox(this, x1, y1, x2, y2))
    return false;
  // Compute_BoundingBox sets this flag for a precise sprite or a collision skeleton with polygons,
  // so a skeleton without polygons falls through to the box result.
  if (precise && Is(INSTANCE_PRECISE_MASK)) {
    if (CSkeletonInstance* skeleton = GetCollisionSkeleton(); skeleton != nullptr)
      return skeleton->RectangleCollision(CollisionImageIndex(true), i_x, i_y, i_imagescalex, i_imagescaley,
                                          i_imageangle, x1, y1, x2, y2);
    const bool original = g_Collision_Compatibility_Mode;
    if (!original)
      return SpriteMaskTests_Get()->Rectangle(PlacementOf(this, sprite, false), minX, minY, maxX, maxY,
                                              false);
    return SpriteMaskTests_Get()->Rectangle(PlacementOf(this, sprite, true), Nearest(minX), Nearest(minY),
                                            Nearest(maxX), Nearest(maxY), true);
  }
  if (g_Collision_Compatibility_Mode) return true;
  // Drops overlaps thinner than a pixel step. A rectangle from -5 to 0 against a box from 0 to 32
  // has both ends of the overlap at 0, so it is no hit.
  return SurvivesSnapping(minX, maxX, i_bbox.left, i_bbox.right) &&
         SurvivesSnapping(minY, maxY, i_bbox.top, i_bbox.bottom);
}

bool CInstance::Collision_Ellipse(float x1, float y1, float x2, float y2, bool precise) {
  Maybe_Compute_BoundingBox(true);
  const float m = g_Collision_Compatibility_Mode ? 1.0f : kExclusiveMargin;
  const float minX = std::min(x1, x2), maxX = std::max(x1, x2);
  const float minY = std::min(y1, y2), maxY = std::max(y1, y2);
  if (minX >= i_bbox.right + m || i_bbox.left > maxX || minY >= i_bbox.bottom + m || i_bbox.top > maxY)
    return false;
  if (Unavailable(this)) return false;
  // A zero-width or zero-height ellipse is its rectangle.
  if (Nearest(x1) == Nearest(x2) || Nearest(y1) == Nearest(y2))
    return Collision_Rectangle(x1, y1, x2, y2, precise);
  // The check above guarantees that the rounded corners differ on both axes, so InEll does not
  // divide by zero.
  const float r[4] = {Nearest(x1), Nearest(y1), Nearest(x2), Nearest(y2)};
  const float cx = (x1 + x2) / 2.0f, cy = (y1 + y2) / 2.0f;
  // If the centre is level with the box on one axis, overlapping bounds are enough, as the
  // ellipse's extreme point lies in the box. Otherwise corners decide: for a box from 0 to 10 on
  // both axes and an ellipse from (8,8) to (28,28), the corner (10,10) gives 0.64 + 0.64 = 1.28,
  // so it misses although the bounds overlap.
  const bool beside = cx < i_bbox.left || cx > i_bbox.right;
  const bool aboveOrBelow = cy < i_bbox.top || cy > i_bbox.bottom;
  // Off a corner of the box, the ellipse touches the box only through a corner.
  if (beside && aboveOrBelow && !InEll(r, i_bbox.left, i_bbox.top) && !InEll(r, i_bbox.left, i_bbox.bottom) &&
      !InEll(r, i_bbox.right, i_bbox.top) && !InEll(r, i_bbox.right, i_bbox.bottom)) {
    return false;
  }
  const CSprite* sprite = Instance_CollisionSprite(this);
  if (!HasFrames(sprite)) return false;
  if (sprite->i_collisionKind == kMaskRotated && !SeparatingAxisCollisionEllipse(this, x1, y1, x2, y2))
    return false;
  if (!precise || !Is(INSTANCE_PRECISE_MASK)) return true;
  if (CSkeletonInstance* skeleton = GetCollisionSkeleton(); skeleton != nullptr)
    return skeleton->EllipseCollision(CollisionImageIndex(true), Nearest(i_x), Nearest(i_y), i_imagescalex,
                                      i_imagescaley, i_imageangle, tagQJRECT{r[0], r[1], r[2], r[3]});
  // Position and corners are whole pixels in both modes here, unlike in the point, rectangle and
  // line tests.
  return SpriteMaskTests_Get()->Ellipse(PlacementOf(this, sprite, true), r[0], r[1], r[2], r[3]);
}

bool CInstance::Collision_Line(float x1, float y1, float x2, float y2, bool precise) {
  Maybe_Compute_BoundingBox(true);
  const bool compatible = g_Collision_Compatibility_Mode;
  const float minX = std::min(x1, x2), maxX = std::max(x1, x2);
  const float minY = std::min(y1, y2), maxY = std::max(y1, y2);
  if (compatible) {
    if (minX >= i_bbox.right + 1.0f || i_bbox.left > maxX || minY >= i_bbox.bottom + 1.0f ||
        i_bbox.top > maxY) {
      return false;
    }
  } else if (i_bbox.right <= minX || i_bbox.left > maxX || i_bbox.bottom <= minY || i_bbox.top > maxY) {
    return false;
  }
  if (Unavailable(this)) return false;
  const float m = compatible ? 1.0f : kExclusiveMargin;
  // The clipping below expects the left end first; both coordinates are swapped so the segment
  // itself stays the same.
  if (x1 > x2) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  // A vertical segment needs no clipping on x (and interpolating it would
  // divide by zero when it stands within the margin of the right edge).
  if (x1 < x2) {
    // Taken once from the unclipped ends, so that both clips slide along the same line. In each
    // clip y moves before x, since it needs the old x.
    const float slope = (y2 - y1) / (x2 - x1);
    if (x1 < i_bbox.left) {
      y1 += slope * (i_bbox.left - x1);
      x1 = i_bbox.left;
    }
    if (x2 > i_bbox.right + m) {
      y2 += slope * (i_bbox.right + m - x2);
      x2 = i_bbox.right + m;
    }
  }
  // The segment now lies within the box's columns, so it misses only if both ends are above or
  // both below. With a box from 0 to 10, the segment (-10,5) to (5,20) passes the first test, but
  // clipping at x = 0 lifts y1 to 15, and both ends are past the bottom.
  if (y1 < i_bbox.top && y2 < i_bbox.top) return false;
  if (compatible ? (y1 >= i_bbox.bottom + 1.0f && y2 >= i_bbox.bottom + 1.0f)
                 : (y1 > i_bbox.bottom && y2 > i_bbox.bottom)) {
    return false;
  }
  // The later stages receive the clipped segment, not the one the caller passed.
  const CSprite* sprite = Instance_CollisionSprite(this);
  if (!HasFrames(sprite)) return false;
  if (sprite->i_collisionKind == kMaskRotated && !SeparatingAxisCollisionLine(this, x1, y1, x2, y2))
    return false;
  if (!precise || !Is(INSTANCE_PRECISE_MASK)) return true;
  if (CSkeletonInstance* skeleton = GetCollisionSkeleton(); skeleton != nullptr)
    return skeleton->LineCollision(CollisionImageIndex(true), i_x, i_y, i_imagescalex, i_imagescaley,
                                   i_imageangle, x1, y1, x2, y2);
  if (!compatible)
    return SpriteMaskTests_Get()->Line(PlacementOf(this, sprite, false), x1, y1, x2, y2, false);
  return SpriteMaskTests_Get()->Line(PlacementOf(this, sprite, true), Nearest(x1), Nearest(y1), Nearest(x2),
                                     Nearest(y2), true);
}

bool CInstance::Collision_Instance(CInstance* other, bool refresh) {
  if (other == this || Unavailable(this) || Unavailable(other)) return false;
  // Skeletons take precedence, with the roles swapped when only the other instance has one. That
  // path refreshes both boxes itself, whatever `refresh` says.
  if (UseSkeletonCollision()) return Collision_Skeleton(other, true);
  if (other->UseSkeletonCollision()) return other->Collision_Skeleton(this, true);
  // With skeletons dealt with above, the dirty flag is enough to spot a stale box. Without
  // `refresh`, the boxes are used as they stand.
  if (refresh) {
    if (other->Is(INSTANCE_BBOX_DIRTY)) other->Compute_BoundingBox(true);
    if (Is(INSTANCE_BBOX_DIRTY)) Compute_BoundingBox(true);
  }
  const InstanceBox& a = i_bbox;
  const InstanceBox& b = other->i_bbox;
  const float d = g_Collision_Compatibility_Mode ? 1.0f : 0.0f;
  if (b.left >= a.right + d || a.left >= b.right + d || b.top >= a.bottom + d || a.top >= b.bottom + d)
    return false;
  const CSprite* mine = Instance_CollisionSprite(this);
  const CSprite* theirs = Instance_CollisionSprite(other);
  if (!HasFrames(mine) || !HasFrames(theirs)) return false;
  const int k1 = mine->i_collisionKind, k2 = theirs->i_collisionKind;
  const bool anyRotated = k1 == kMaskRotated || k2 == kMaskRotated;
  const bool anyPrecise = k1 == kMaskPrecise || k2 == kMaskPrecise;
  const bool straight = i_imageangle == 0.0f && other->i_imageangle == 0.0f;
  // An unturned precise mask fills its box, which has just been tested, so the axis test is
  // skipped for it. Two plain box masks are settled by their boxes even when turned.
  if (anyRotated || (anyPrecise && !straight)) {
    if (!SeparatingAxisCollision(this, other)) return false;
  }
  if (anyPrecise) {
    const bool original = g_Collision_Compatibility_Mode;
    return SpriteMaskTests_Get()->Instances(PlacementOf(this, mine, false), PlacementOf(other, theirs, false),
                                            original);
  }
  if (g_Collision_Compatibility_Mode) return true;
  // The slightly smaller offset sends a low edge on an exact half down. An overlap from 10.5 to
  // 11.4 snaps to 10 and 11 and counts; with 0.5 on both ends it would be 11 and 11 and be lost.
  return std::floor(std::max(a.left, b.left) + 0.49999f) != std::floor(std::min(a.right, b.right) + 0.5f) &&
         std::floor(std::max(a.top, b.top) + 0.49999f) != std::floor(std::min(a.bottom, b.bottom) + 0.5f);
}

bool CInstance::Collision_Skeleton(CInstance* other, bool precise) {
  CSkeletonInstance* skeleton = GetCollisionSkeleton();
  if (skeleton == nullptr) return false;
  // Refreshed through the Maybe form, because a skeleton's animation can outdate a box without
  // setting the dirty flag.
  Maybe_Compute_BoundingBox(true);
  other->Maybe_Compute_BoundingBox(true);
  const InstanceBox& a = i_bbox;
  const InstanceBox& b = other->i_bbox;
  const float m = g_Collision_Compatibility_Mode ? 1.0f : 0.0f;
  if (b.left >= a.right + m || a.left >= b.right + 1.0f || b.top >= a.bottom + m || a.top >= b.bottom + 1.0f)
    return false;
  const CSprite* theirs = Instance_CollisionSprite(other);
  if (theirs == nullptr) return false;
  // The boxes overlap by now, so an imprecise test is a hit as long as the other sprite has
  // frames.
  if (!HasFrames(theirs) || !precise) return HasFrames(theirs);
  if (CSkeletonInstance* otherSkeleton = other->GetCollisionSkeleton(); otherSkeleton != nullptr) {
    const float frame = CollisionImageIndex(true);
    const float otherFrame = other->CollisionImageIndex(true);
    return skeleton->SkeletonCollision(frame, i_x, i_y, i_imagescalex, i_imagescaley, i_imageangle,
                                       *otherSkeleton, otherFrame, other->i_x, other->i_y,
                                       other->i_imagescalex, other->i_imagescaley, other->i_imageangle);
  }
  if (theirs->i_collisionKind != kMaskPrecise) return true;
  // Read without consuming the other's wrapped frames, since here it just picks a sprite frame.
  const float otherFrame = std::trunc(other->CollisionImageIndex(false));
  // Converting a float outside the int range is undefined, so such values become frame 0, as does
  // NaN, which fails both comparisons. A frame of 3.7 becomes 3.
  const int otherIndex = otherFrame > -2147483648.0f && otherFrame < 2147483648.0f ? int(otherFrame) : 0;
  return skeleton->SpriteCollision(CollisionImageIndex(true), i_x, i_y, i_imagescalex, i_imagescaley,
                                   i_imageangle, theirs, tagQJRECT{b.left, b.top, b.right, b.bottom},
                                   otherIndex, other->i_x, other->i_y, other->i_imagescalex,
                                   other->i_imagescaley, other->i_imageangle);
}
