// The instance's axis-aligned box in room coordinates, recomputed lazily
// from its collision sprite, position, scales and angle. In compatibility
// mode boxes hold whole pixels with inclusive right and bottom edges.
#include <algorithm>
#include <cmath>

#include "Files/Code/ScriptError.h"
#include "Files/Instance/CollisionTreeHooks.h"
#include "Files/Instance/Instance.h"
#include "Files/Instance/InstanceCollisionSprite.h"
#include "Files/Object/ObjectKZ.h"
#include "Files/Option/Option.h"
#include "Files/Sprite/SkeletonHooks.h"
#include "Files/Sprite/SkeletonInstance.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteTable.h"

CSprite* Instance_CollisionSprite(const CInstance* instance) {
  return Sprite_Data(instance->i_maskindex >= 0 ? instance->i_maskindex : instance->i_spriteindex);
}

LocalBox Instance_LocalBox(const CInstance* instance, const CSprite* sprite) {
  if (sprite->NineSliceEnabled()) {
    const tagQJRECT box = sprite->GetScaledBoundingBox(instance->i_imagescalex, instance->i_imagescaley);
    return {box.left, box.top, box.right, box.bottom};
  }
  const float xorigin = static_cast<float>(sprite->i_xorigin);
  const float yorigin = static_cast<float>(sprite->i_yorigin);
  const tagQJRECT& box = sprite->i_bbox;
  return {(std::min(box.left, box.right) - xorigin) * instance->i_imagescalex,
          (std::min(box.top, box.bottom) - yorigin) * instance->i_imagescaley,
          (std::max(box.left, box.right) - xorigin + 1.0f) * instance->i_imagescalex,
          (std::max(box.top, box.bottom) - yorigin + 1.0f) * instance->i_imagescaley};
}

namespace {
float NearestInteger(float value) { return std::nearbyint(value); }

InstanceBox RotatedBox(const CInstance* instance, const CSprite* sprite) {
  LocalBox local = Instance_LocalBox(instance, sprite);
  // The scaled nine-slice box is inclusive in compatibility mode; turning
  // wants the exclusive edges the plain local box has.
  if (g_Collision_Compatibility_Mode && sprite->NineSliceEnabled()) {
    local.right += 1.0f;
    local.bottom += 1.0f;
  }
  const double radians = instance->i_imageangle * M_PI / 180.0;
  const float co = static_cast<float>(std::cos(radians));
  const float si = static_cast<float>(std::sin(radians));
  InstanceBox box;
  box.left = std::min(co * local.left, co * local.right) + instance->i_x +
             std::min(si * local.top, si * local.bottom);
  box.right = std::max(co * local.left, co * local.right) + instance->i_x +
              std::max(si * local.top, si * local.bottom);
  box.top = std::min(co * local.top, co * local.bottom) + instance->i_y -
            std::max(si * local.left, si * local.right);
  box.bottom = std::max(co * local.top, co * local.bottom) + instance->i_y -
               std::min(si * local.left, si * local.right);
  if (g_Collision_Compatibility_Mode) {
    box.left = NearestInteger(box.left);
    box.top = NearestInteger(box.top);
    box.right = NearestInteger(box.right) - 1.0f;
    box.bottom = NearestInteger(box.bottom) - 1.0f;
  }
  return box;
}

// One axis of the unrotated box: `low`/`high` are the sprite's inclusive
// pixel edges relative to nothing, `origin` its origin on that axis.
void StraightEdges(float low, float high, float origin, float scale, float position, float* first,
                   float* second) {
  *first = (low - origin) * scale + position;
  *second = (high - low + 1.0f) * scale + *first;
  if (g_Collision_Compatibility_Mode) {
    *first = NearestInteger(*first);
    *second = NearestInteger(*second);
  }
  if (*first > *second) std::swap(*first, *second);
  if (g_Collision_Compatibility_Mode) *second -= 1.0f;
}

InstanceBox StraightBox(const CInstance* instance, const CSprite* sprite) {
  if (sprite->NineSliceEnabled()) {
    const tagQJRECT local = sprite->GetScaledBoundingBox(instance->i_imagescalex, instance->i_imagescaley);
    return {local.left + instance->i_x, local.top + instance->i_y, local.right + instance->i_x,
            local.bottom + instance->i_y};
  }
  InstanceBox box;
  StraightEdges(sprite->i_bbox.left, sprite->i_bbox.right, static_cast<float>(sprite->i_xorigin),
                instance->i_imagescalex, instance->i_x, &box.left, &box.right);
  StraightEdges(sprite->i_bbox.top, sprite->i_bbox.bottom, static_cast<float>(sprite->i_yorigin),
                instance->i_imagescaley, instance->i_y, &box.top, &box.bottom);
  return box;
}

bool IsFiniteBox(const InstanceBox& box) {
  return std::isfinite(box.left) && std::isfinite(box.top) && std::isfinite(box.right) &&
         std::isfinite(box.bottom);
}
}  // namespace

namespace {

// The box of the collision skeleton's polygons; false (the box then the
// instance's position) without polygons. The animation skeleton poses with
// the frames wrapped since and tells the instance of its events; a mask
// skeleton tells no one.
bool SkeletonBox(CInstance* instance, CSkeletonInstance* skeleton, bool animation) {
  const float frame = instance->CollisionImageIndex(animation);
  CInstance* previous = g_SkeletonDrawInstance;
  g_SkeletonDrawInstance = animation ? instance : nullptr;
  tagQJRECT box{};
  const bool found =
      skeleton->ComputeBoundingBox(box, frame, instance->i_x, instance->i_y, instance->i_imagescalex,
                                   instance->i_imagescaley, instance->i_imageangle);
  g_SkeletonDrawInstance = previous;
  instance->i_bbox = found ? InstanceBox{box.left, box.top, box.right, box.bottom}
                           : InstanceBox{instance->i_x, instance->i_y, instance->i_x, instance->i_y};
  return found;
}

}  // namespace

void CInstance::Compute_BoundingBox(bool updateTree) {
  const InstanceBox old = i_bbox;
  if (CSkeletonInstance* skeleton = GetCollisionSkeleton(); skeleton != nullptr) {
    const bool found = SkeletonBox(this, skeleton, skeleton != MaskSkeletonOrNull());
    i_flags &= ~INSTANCE_BBOX_DIRTY;
    if (!found) {
      i_flags &= ~INSTANCE_PRECISE_MASK;
      return;
    }
    i_flags |= INSTANCE_PRECISE_MASK;
    if (IsFiniteBox(i_bbox) && updateTree) Instance_CollisionTrees()->Update(this, old);
    return;
  }
  const CSprite* sprite = Instance_CollisionSprite(this);
  if (sprite == nullptr) {
    i_bbox = {i_x, i_y, i_x, i_y};
    i_flags &= ~(INSTANCE_PRECISE_MASK | INSTANCE_BBOX_DIRTY);
    return;
  }
  i_bbox = i_imageangle != 0.0f ? RotatedBox(this, sprite) : StraightBox(this, sprite);
  if (sprite->i_collisionKind == 1) {
    i_flags |= INSTANCE_PRECISE_MASK;
  } else {
    i_flags &= ~INSTANCE_PRECISE_MASK;
  }
  i_flags &= ~INSTANCE_BBOX_DIRTY;
  if (!IsFiniteBox(i_bbox)) {
    // The invalid box is kept (scripts can read it) but never filed in a tree.
    if (m_pObject != nullptr) {
      QJError(
          "Attempting to set Instance id %d with Object Index %d (%s) with invalid bound top %f bottom %f "
          "left %f "
          "right %f\n",
          i_id, i_objindex, m_pObject->GetName(), i_bbox.top, i_bbox.bottom, i_bbox.left, i_bbox.right);
    } else {
      QJError(
          "Attempting to set Instance id %d with Object Index %d with invalid bound top %f bottom %f left %f "
          "right %f\n",
          i_id, i_objindex, i_bbox.top, i_bbox.bottom, i_bbox.left, i_bbox.right);
    }
    return;
  }
  if (updateTree) Instance_CollisionTrees()->Update(this, old);
}

void CInstance::Maybe_Compute_BoundingBox(bool updateTree) {
  MaskCollisionSkeleton();
  if (Is(INSTANCE_BBOX_DIRTY)) {
    Compute_BoundingBox(updateTree);
    return;
  }
  // A clean box goes stale through the setters (which set the flag) or
  // through the collision skeleton's animation moving on.
  CSkeletonInstance* skeleton = GetCollisionSkeleton();
  if (skeleton == nullptr) return;
  const bool animation = skeleton != MaskSkeletonOrNull();
  const float frame = CollisionImageIndex(animation);
  CInstance* previous = g_SkeletonDrawInstance;
  g_SkeletonDrawInstance = animation ? this : nullptr;
  const bool changed = skeleton->SetAnimationTransform(frame, i_x, i_y, i_imagescalex, i_imagescaley,
                                                       i_imageangle, nullptr, Instance_CollisionSprite(this));
  g_SkeletonDrawInstance = previous;
  if (changed) Compute_BoundingBox(updateTree);
}
