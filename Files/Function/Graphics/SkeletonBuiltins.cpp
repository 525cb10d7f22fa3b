// The skeleton built-ins: tracks and play position of the calling instance's
// skeleton, its attachments, skins, bones and slot colours, and the lists a
// skeleton sprite gives. Each self-based handler starts from the result -1
// (unless its default differs) and does nothing more when the instance has no
// skeleton.
#include <cmath>
#include <cstdint>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Code/ArgReaders.h"
#include "Files/Code/ArrayBuild.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/RefString.h"
#include "Files/Code/RefTypes.h"
#include "Files/Code/ScriptError.h"
#include "Files/DataStructures/DsService.h"
#include "Files/Function/Graphics/GraphicFamilies.h"
#include "Files/Instance/Instance.h"
#include "Files/Sprite/SkeletonHooks.h"
#include "Files/Sprite/SkeletonInstance.h"
#include "Files/Sprite/SkeletonSkin.h"
#include "Files/Sprite/SkeletonSprite.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteTable.h"

bool g_SkeletonPerSlotBlendModes = false;

namespace {

CSkeletonInstance* SelfSkeleton(RValue& result, CInstance* self, double defaultResult = -1) {
  RValue_SetReal(&result, defaultResult);
  QJEnsureSelfInstance(self);
  return self->SkeletonAnimation();
}

// Poses the skeleton for the instance's current image index (with the frames
// it wrapped past since) so that the queries see where it is now.
void PoseForInstance(CInstance* self, CSkeletonInstance* skeleton) {
  const float frame = self->GetImageIndex() + self->i_imagedelta;
  self->i_imagedelta = 0;
  CInstance* previous = g_SkeletonDrawInstance;
  g_SkeletonDrawInstance = self;
  skeleton->SetAnimationTransform(frame, self->i_x, self->i_y, self->i_imagescalex, self->i_imagescaley,
                                  self->i_imageangle, nullptr, Sprite_Data(self->i_spriteindex));
  g_SkeletonDrawInstance = previous;
}

// No mix into the new animation: the instance starts it from frame 0.
void RestartTrackZero(CInstance* self, CSkeletonInstance* skeleton) {
  self->SetImageIndexExt(0);
  self->i_imagedelta = 0;
  skeleton->SetImageIndex(0, 0);
}

void F_SkeletonSetAnimation(RValue& result, CInstance* self, CInstance*, int count, RValue* args) {
  CSkeletonInstance* skeleton = SelfSkeleton(result, self, 0);
  if (skeleton == nullptr) return;
  const char* name = QJGetString(args, 0);
  const bool loop = count < 2 || QJGetBool(args, 1);
  if (!skeleton->SelectAnimation(name, loop, self)) RestartTrackZero(self, skeleton);
  RValue_SetReal(&result, 1);
}

void F_SkeletonSetAnimationExt(RValue& result, CInstance* self, CInstance*, int count, RValue* args) {
  CSkeletonInstance* skeleton = SelfSkeleton(result, self);
  if (skeleton == nullptr) return;
  const char* name = QJGetString(args, 0);
  const int track = QJGetInt32(args, 1);
  const bool loop = count < 3 || QJGetBool(args, 2);
  if (!skeleton->SelectAnimationExt(name, track, loop, self) && track == 0) RestartTrackZero(self, skeleton);
  RValue_SetReal(&result, 1);
}

void F_SkeletonGetAnimation(RValue& result, CInstance* self, CInstance*, int count, RValue* args) {
  CSkeletonInstance* skeleton = SelfSkeleton(result, self);
  const int track = count == 1 ? QJGetInt32(args, 0) : 0;
  QJSetString(&result, skeleton != nullptr ? skeleton->GetAnimation(track) : "");
}

void F_SkeletonAnimationMix(RValue& result, CInstance* self, CInstance*, int, RValue* args) {
  CSkeletonInstance* skeleton = SelfSkeleton(result, self);
  if (skeleton == nullptr) return;
  skeleton->SetAnimationMix(QJGetString(args, 0), QJGetString(args, 1), QJGetFloat(args, 2));
  RValue_SetReal(&result, 1);
}

void F_SkeletonClearAnimation(RValue& result, CInstance* self, CInstance*, int count, RValue* args) {
  CSkeletonInstance* skeleton = SelfSkeleton(result, self);
  if (skeleton == nullptr) return;
  const int track = QJGetInt32(args, 0);
  const bool reset = count > 1 && QJGetBool(args, 1);
  const float duration = count > 2 ? QJGetFloat(args, 2) : 0;
  skeleton->ClearAnimation(track, reset, duration);
  RValue_SetReal(&result, 0);
}

void F_SkeletonGetDuration(RValue& result, CInstance* self, CInstance*, int, RValue* args) {
  CSkeletonInstance* skeleton = SelfSkeleton(result, self, 0);
  if (skeleton != nullptr) RValue_SetReal(&result, skeleton->GetDuration(QJGetString(args, 0)));
}

void F_SkeletonGetFrames(RValue& result, CInstance* self, CInstance*, int, RValue* args) {
  CSkeletonInstance* skeleton = SelfSkeleton(result, self, 0);
  if (skeleton != nullptr) RValue_SetReal(&result, skeleton->GetFrames(QJGetString(args, 0)));
}

void F_SkeletonAnimationGetFrame(RValue& result, CInstance* self, CInstance*, int, RValue* args) {
  CSkeletonInstance* skeleton = SelfSkeleton(result, self);
  if (skeleton == nullptr) return;
  const int track = QJGetInt32(args, 0);
  PoseForInstance(self, skeleton);
  RValue_SetReal(&result, skeleton->ImageIndex(track));
}

void F_SkeletonAnimationSetFrame(RValue& result, CInstance* self, CInstance*, int, RValue* args) {
  CSkeletonInstance* skeleton = SelfSkeleton(result, self);
  if (skeleton == nullptr) return;
  skeleton->SetImageIndex(QJGetInt32(args, 0), QJGetFloat(args, 1));
  RValue_SetReal(&result, 0);
}

void F_SkeletonAnimationGetPosition(RValue& result, CInstance* self, CInstance*, int, RValue* args) {
  CSkeletonInstance* skeleton = SelfSkeleton(result, self);
  if (skeleton == nullptr) return;
  const int track = QJGetInt32(args, 0);
  PoseForInstance(self, skeleton);
  const float frames = std::trunc(skeleton->FrameCount(nullptr, track));
  if (frames == 0) return;
  const float position = std::trunc(skeleton->ImageIndex(track)) / frames;
  RValue_SetReal(&result, std::fmin(1.0f, std::fmax(0.0f, position)));
}

void F_SkeletonAnimationSetPosition(RValue& result, CInstance* self, CInstance*, int, RValue* args) {
  CSkeletonInstance* skeleton = SelfSkeleton(result, self, 0);
  const int track = QJGetInt32(args, 0);
  const float position = QJGetFloat(args, 1);
  RValue_SetReal(&result, 0);
  if (skeleton == nullptr) return;
  const int count = int(skeleton->FrameCount(nullptr, track));
  if (count == 0) return;
  float fraction = position - std::trunc(position);
  if (std::isnan(position)) fraction = position;
  if (fraction < 0) fraction += 1;
  // A NaN position picks frame 0 rather than converting NaN to an integer.
  const float scaled = float(count) * fraction;
  int frame = scaled > 0 ? int(scaled) : 0;
  if (frame >= count) frame = count - 1;
  skeleton->SetImageIndex(track, float(frame));
}

void F_SkeletonAnimationIsLooping(RValue& result, CInstance* self, CInstance*, int, RValue* args) {
  CSkeletonInstance* skeleton = SelfSkeleton(result, self);
  const int track = QJGetInt32(args, 0);
  RValue_SetBool(&result, skeleton != nullptr && skeleton->Looping(track));
}

void F_SkeletonAnimationIsFinished(RValue& result, CInstance* self, CInstance*, int, RValue* args) {
  CSkeletonInstance* skeleton = SelfSkeleton(result, self);
  const int track = QJGetInt32(args, 0);
  if (skeleton != nullptr) PoseForInstance(self, skeleton);
  RValue_SetBool(&result, skeleton != nullptr && skeleton->Finished(track));
}

void F_SkeletonAnimationGetEventFrames(RValue& result, CInstance* self, CInstance*, int, RValue* args) {
  CSkeletonInstance* skeleton = SelfSkeleton(result, self);
  std::vector<float> frames;
  if (skeleton != nullptr)
    frames = skeleton->GetAnimationEventFrames(QJGetString(args, 0), QJGetString(args, 1));
  if (frames.empty()) {
    CreateArray(&result, 1, -1.0);
    return;
  }
  CreateArray(&result, 0);
  for (const float frame : frames) {
    RValue value{};
    RValue_SetReal(&value, frame);
    AddRValueToArray(&result, &value);
  }
}

void F_SkeletonSetDrawCollision(RValue& result, CInstance* self, CInstance*, int, RValue* args) {
  CSkeletonInstance* skeleton = SelfSkeleton(result, self);
  if (skeleton == nullptr) return;
  skeleton->SetDrawCollision(QJGetBool(args, 0));
  RValue_SetReal(&result, 1);
}

void F_DrawEnableSkeletonBlendmodes(RValue& result, CInstance*, CInstance*, int, RValue* args) {
  g_SkeletonPerSlotBlendModes = QJGetBool(args, 0);
  RValue_SetReal(&result, -1);
}

void F_DrawGetEnableSkeletonBlendmodes(RValue& result, CInstance*, CInstance*, int, RValue*) {
  RValue_SetReal(&result, g_SkeletonPerSlotBlendModes ? 1 : 0);
}

}  // namespace

void InstallSkeletonFunctions() {
  Function_Replace("skeleton_animation_set", Padded<2, F_SkeletonSetAnimation>);
  Function_Replace("skeleton_animation_set_ext", Padded<3, F_SkeletonSetAnimationExt>);
  Function_Replace("skeleton_animation_get", Padded<1, F_SkeletonGetAnimation>);
  Function_Replace("skeleton_animation_get_ext", Padded<1, F_SkeletonGetAnimation>);
  Function_Replace("skeleton_animation_mix", Padded<3, F_SkeletonAnimationMix>);
  Function_Replace("skeleton_animation_clear", Padded<3, F_SkeletonClearAnimation>);
  Function_Replace("skeleton_animation_get_duration", Padded<1, F_SkeletonGetDuration>);
  Function_Replace("skeleton_animation_get_frames", Padded<1, F_SkeletonGetFrames>);
  Function_Replace("skeleton_animation_get_frame", Padded<1, F_SkeletonAnimationGetFrame>);
  Function_Replace("skeleton_animation_set_frame", Padded<2, F_SkeletonAnimationSetFrame>);
  Function_Replace("skeleton_animation_get_position", Padded<1, F_SkeletonAnimationGetPosition>);
  Function_Replace("skeleton_animation_set_position", Padded<2, F_SkeletonAnimationSetPosition>);
  Function_Replace("skeleton_animation_is_looping", Padded<1, F_SkeletonAnimationIsLooping>);
  Function_Replace("skeleton_animation_is_finished", Padded<1, F_SkeletonAnimationIsFinished>);
  Function_Replace("skeleton_animation_get_event_frames", Padded<2, F_SkeletonAnimationGetEventFrames>);
  Function_Replace("skeleton_collision_draw_set", Padded<1, F_SkeletonSetDrawCollision>);
  Function_Replace("draw_enable_skeleton_blendmodes", Padded<1, F_DrawEnableSkeletonBlendmodes>);
  Function_Replace("draw_get_enable_skeleton_blendmodes", F_DrawGetEnableSkeletonBlendmodes);
}
