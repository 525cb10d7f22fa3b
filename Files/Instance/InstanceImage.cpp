// Sprite, mask and image setters. Each change that moves, scales, turns or
// re-skins the instance marks its bounding box out of date.
#include <cmath>

#include "Files/Code/ScriptError.h"
#include "Files/Instance/Instance.h"
#include "Files/Sprite/SkeletonInstance.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteTable.h"

void CInstance::SetSpriteIndex(int sprite) {
  if (sprite == i_spriteindex) return;
  i_lastframecount = -1.0f;
  i_spriteindex = sprite;
  if (m_pAttachments != nullptr) {
    delete m_pAttachments->skeletonAnimation;
    m_pAttachments->skeletonAnimation = nullptr;
  }
  CSprite* data = Sprite_Data(sprite);
  int frames = 0;
  if (data != nullptr) {
    frames = data->GetCount();
    if (data->IsSkeleton()) SkeletonAnimation();
  }
  // The integer part, compared as a float: -0.5 counts as frame 0, and a huge
  // or NaN index (no integer part to convert) resets too.
  if (!(std::trunc(i_imageindex) < static_cast<float>(frames))) {
    i_imageindex = 0.0f;
    float position;
    if (data != nullptr && Sprite_SequenceFramePosition(data, 0.0f, &position)) i_sequencepos = position;
  }
  i_imagedelta = 0.0f;
  MarkBoxDirty();
}

void CInstance::SetImageIndexExt(float value) {
  CSprite* data = Sprite_Data(i_spriteindex);
  float position;
  if (data != nullptr && Sprite_SequenceFramePosition(data, value, &position)) i_sequencepos = position;
  i_imageindex = value;
}

float CInstance::GetImageIndex() {
  // Skeleton sprites rescale the index when their animation's frame count
  // changes; there are none until the skeleton runtime lands.
  CSprite* data = Sprite_Data(i_spriteindex);
  if (data != nullptr && data->IsSkeleton()) {
    const float frames = static_cast<float>(data->GetCount());
    if (frames > 0 && i_lastframecount > 0 && frames != i_lastframecount)
      i_imageindex *= frames / i_lastframecount;
    i_lastframecount = frames;
  }
  return i_imageindex;
}

// A skeleton sprite's frames are those of the animation on track 0 at the
// sprite's playback speed.
int CInstance::GetImageNumber() {
  CSprite* data = Sprite_Data(i_spriteindex);
  if (data == nullptr) return 0;
  if (data->IsSkeleton()) {
    CSkeletonInstance* skeleton = SkeletonAnimation();
    return skeleton != nullptr ? static_cast<int>(skeleton->FrameCount(data, 0)) : 0;
  }
  return data->GetCount();
}

void CInstance::Set_MaskIndex(int mask) {
  if (mask == i_maskindex) return;
  i_maskindex = mask;
  MarkBoxDirty();
}

void CInstance::MaintainDefaultTransform() {
  const bool standard = i_imagescalex == 1.0f && i_imagescaley == 1.0f && i_imageangle == 0.0f &&
                        i_imageblend == 0xFFFFFF && i_imagealpha == 1.0f;
  if (standard)
    i_flags |= INSTANCE_DEFAULT_TRANSFORM;
  else
    i_flags &= ~INSTANCE_DEFAULT_TRANSFORM;
  MarkBoxDirty();
}

void CInstance::SetImageScaleX(float value) {
  if (value == i_imagescalex) return;
  i_imagescalex = value;
  MaintainDefaultTransform();
}

void CInstance::SetImageScaleY(float value) {
  if (value == i_imagescaley) return;
  i_imagescaley = value;
  MaintainDefaultTransform();
}

void CInstance::SetImageAngle(float value) {
  if (value == i_imageangle) return;
  if (std::isnan(value)) QJError("Attempting to set image angle to NaN");
  i_imageangle = value;
  MaintainDefaultTransform();
}

void CInstance::SetPosition(float x, float y) {
  if (SkeletonAnimationOrNull() == nullptr && x == i_x && y == i_y) return;
  i_x = x;
  i_y = y;
  MarkBoxDirty();
}

// ---- skeletons ----

// Made on first use for a skeleton sprite; dropped as soon as the sprite is
// no longer one.
CSkeletonInstance* CInstance::SkeletonAnimation() {
  CheckSkeletonAnimation();
  CSprite* data = Sprite_Data(i_spriteindex);
  if (SkeletonAnimationOrNull() == nullptr && data != nullptr && data->IsSkeleton() &&
      data->i_skeleton != nullptr)
    Attach().skeletonAnimation = new CSkeletonInstance(data->i_skeleton);
  return SkeletonAnimationOrNull();
}

void CInstance::CheckSkeletonAnimation() {
  CSprite* data = Sprite_Data(i_spriteindex);
  if ((data == nullptr || !data->IsSkeleton()) && m_pAttachments != nullptr) {
    delete m_pAttachments->skeletonAnimation;
    m_pAttachments->skeletonAnimation = nullptr;
  }
}

namespace {

// A sprite with the skeleton collision kind and skeleton data to pose.
bool CollidesBySkeleton(const CSprite* sprite) {
  return sprite != nullptr && sprite->i_collisionKind == COLLISION_KIND_SKELETON && sprite->IsSkeleton() &&
         sprite->i_skeleton != nullptr && sprite->i_skeleton->HasData();
}

}  // namespace

CSkeletonInstance* CInstance::MaskCollisionSkeleton() {
  const CSprite* mask = i_maskindex >= 0 ? Sprite_Data(i_maskindex) : nullptr;
  CSkeletonInstance* current = MaskSkeletonOrNull();
  if (CollidesBySkeleton(mask)) {
    if (current != nullptr && current->GetSkeletonData() == mask->i_skeleton->Data()) return current;
    delete current;
    Attach().maskSkeleton = new CSkeletonInstance(mask->i_skeleton);
    MarkBoxDirty();
    return m_pAttachments->maskSkeleton;
  }
  if (current != nullptr) {
    delete current;
    m_pAttachments->maskSkeleton = nullptr;
    MarkBoxDirty();
  }
  return nullptr;
}

CSkeletonInstance* CInstance::GetCollisionSkeleton() {
  if (i_maskindex >= 0) return MaskCollisionSkeleton();
  return CollidesBySkeleton(Sprite_Data(i_spriteindex)) ? SkeletonAnimation() : nullptr;
}

bool CInstance::UseSkeletonCollision() { return GetCollisionSkeleton() != nullptr; }

float CInstance::CollisionImageIndex(bool consume) {
  if (i_maskindex >= 0 && CollidesBySkeleton(Sprite_Data(i_maskindex))) return 0;
  float frame = GetImageIndex();
  if (consume) {
    frame += i_imagedelta;
    i_imagedelta = 0;
  }
  return frame;
}
