// The per-step image advance of an instance.
#include <cmath>

#include "Files/Base/GameTimer.h"
#include "Files/Event/EventDispatch.h"
#include "Files/Instance/Instance.h"
#include "Files/Object/Event.h"
#include "Files/Object/ObjectKZ.h"
#include "Files/Object/ObjectTable.h"
#include "Files/Sequence/Sequence.h"
#include "Files/Sequence/SequencePlayback.h"
#include "Files/Sequence/SequenceTrackKinds.h"
#include "Files/Sequence/SpriteSequence.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteTable.h"
#include "Files/Step/Step.h"
#include "Files/Step/StepHooks.h"

namespace {

constexpr int OTHER_ANIMATION_END = 7;
constexpr int kSpeedPerGameFrame = 1;
// A script moved image_index when it differs from the shown frame by more.
constexpr float kIndexEpsilon = 1e-5f;

float AdvanceOf(const CInstance* instance, const CSprite* sprite) {
  if (sprite == nullptr) return instance->i_imagespeed;
  if (sprite->i_playbackSpeedType == kSpeedPerGameFrame)
    return instance->i_imagespeed * sprite->i_playbackSpeed;
  // Frames per second: a zero rate holds the frame.
  const double fps = g_GameTimer.GetFPS();
  if (fps == 0) return 0.0f;
  return static_cast<float>(instance->i_imagespeed * sprite->i_playbackSpeed / fps);
}

CSequence* SpriteSequenceOf(const CInstance* instance) {
  const CSprite* sprite = Sprite_Data(instance->i_spriteindex);
  return sprite != nullptr ? sprite->i_sequence : nullptr;
}

// The sprite's sequence moves the instance's frames.
void AnimateBySequence(CInstance* instance, CSequence* sequence) {
  if (CSequenceSpriteFramesTrack* frames = SpriteSequence_FramesTrack(sequence)) {
    const float shown = frames->getValue(instance->i_sequencepos);
    if (std::fabs(instance->i_imageindex - shown) > kIndexEpsilon &&
        SpriteSequence_KeyframeCount(sequence) > 0)
      SetNewSequencePosition(instance, ConvertImageIndexToSequencePos(instance, instance->i_imageindex),
                             true);
  }
  float rate = sequence->playbackSpeed;
  if (sequence->playbackSpeedType == 0) {
    // Without a frame rate a per-second speed has no step to take.
    const double fps = g_GameTimer.GetFPS();
    rate = fps != 0 ? static_cast<float>(rate / fps) : 0.0f;
  }
  SetNewSequencePosition(
      instance, instance->i_sequencepos + instance->i_seqvalue2 * instance->i_imagespeed * rate, false);
}

// Whether the animation end event would run anything on the instance: its
// object, or an ancestor, has one. Nearly every animated instance wraps
// round every few steps, and for most the dispatch would find no event after
// reading the instance's header, a cache miss of its own in a large room.
bool AnimationEndListened(const CInstance* instance) {
  const CObjectKZ* object = Object_Data(instance->i_objindex);
  return object != nullptr && object->HasEventRecursive(EVENT_OTHER, OTHER_ANIMATION_END);
}

}  // namespace

void Instance_Animate(CInstance* instance) {
  if (CSequence* sequence = SpriteSequenceOf(instance)) {
    AnimateBySequence(instance, sequence);
    return;
  }
  const CSprite* sprite = Sprite_Data(instance->i_spriteindex);
  instance->i_imageindex += AdvanceOf(instance, sprite);
  // Without images there is nothing to wrap round (and no animation to end).
  const float count = static_cast<float>(instance->GetImageNumber());
  if (count <= 0) return;
  if (instance->i_imageindex >= count) {
    instance->i_imagedelta += count;
    instance->i_imageindex -= count;
  } else if (instance->i_imageindex < 0) {
    instance->i_imagedelta -= count;
    instance->i_imageindex += count;
  } else {
    return;
  }
  if (AnimationEndListened(instance)) Perform_Event(instance, instance, EVENT_OTHER, OTHER_ANIMATION_END);
}

void SetNewSequencePosition(CInstance* instance, float position, bool fromImageIndex) {
  CSequence* sequence = SpriteSequenceOf(instance);
  instance->i_seqvalue1 = instance->i_sequencepos;
  instance->i_sequencepos = position;
  if (sequence == nullptr) return;
  const float before = instance->i_seqvalue2 * instance->i_imagespeed;
  float speed = before;
  bool reachedEnd = false;
  bool wrapped = false;
  HandleSequenceWrapping(sequence, instance->i_sequencepos, speed, reachedEnd, wrapped);
  // A ping-pong turn is kept in the instance's direction, so the next step
  // moves the other way (the image speed's own sign counted).
  if (speed != before && instance->i_imagespeed != 0)
    instance->i_seqvalue2 = (speed > 0) == (instance->i_imagespeed > 0) ? 1.0f : -1.0f;
  if (CSequenceSpriteFramesTrack* frames = SpriteSequence_FramesTrack(sequence))
    instance->i_imageindex = frames->getValue(instance->i_sequencepos);
  SpriteSequenceMessageHook messages = Step_SpriteSequenceMessageHook();
  if (!fromImageIndex && sequence->playbackSpeed != 0 && messages != nullptr &&
      sequence->messageEventKeyframes != nullptr && sequence->messageEventKeyframes->getKeyframeCount() > 0)
    messages(instance, sequence, g_GameTimer.GetFPS(), sequence->playbackSpeed, speed, instance->i_seqvalue1,
             instance->i_sequencepos);
  if (reachedEnd) Perform_Event(instance, instance, EVENT_OTHER, OTHER_ANIMATION_END);
}

float ConvertImageIndexToSequencePos(CInstance* instance, float imageIndex) {
  CSequence* sequence = SpriteSequenceOf(instance);
  CSequenceSpriteFramesTrack* frames = SpriteSequence_FramesTrack(sequence);
  IKeyframeStore* store = frames != nullptr ? frames->getKeyframes() : nullptr;
  const int keyframes = store != nullptr ? store->getKeyframeCount() : 0;
  if (keyframes == 0) return imageIndex;
  const int images = instance->GetImageNumber();
  if (images <= 0 || !std::isfinite(imageIndex)) return imageIndex;
  float whole = 0;
  float fraction = std::modf(imageIndex / float(images), &whole);
  if (fraction < 0) fraction += 1.0f;
  const float x = float(keyframes) * fraction;
  int k = int(x);
  float r = x - float(k);
  if (r + kIndexEpsilon >= 1.0f) {
    ++k;
    r = 0;
  }
  if (k < 0) k = 0;
  if (k > keyframes - 1) k = keyframes - 1;
  const CKeyframeBase* keyframe = store->keyframes[size_t(k)];
  return keyframe->key + r * keyframe->length;
}
