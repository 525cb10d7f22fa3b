// The per-step image advance of an instance.
#include "Files/Base/GameTimer.h"
#include "Files/Event/EventDispatch.h"
#include "Files/Instance/Instance.h"
#include "Files/Object/Event.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteTable.h"
#include "Files/Step/Step.h"

namespace {

constexpr int OTHER_ANIMATION_END = 7;
constexpr int kSpeedPerGameFrame = 1;

float AdvanceOf(const CInstance* instance, const CSprite* sprite) {
  if (sprite == nullptr) return instance->i_imagespeed;
  if (sprite->i_playbackSpeedType == kSpeedPerGameFrame)
    return instance->i_imagespeed * sprite->i_playbackSpeed;
  // Frames per second: a zero rate holds the frame.
  const double fps = g_GameTimer.GetFPS();
  if (fps == 0) return 0.0f;
  return static_cast<float>(instance->i_imagespeed * sprite->i_playbackSpeed / fps);
}

}  // namespace

void Instance_Animate(CInstance* instance) {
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
  Perform_Event(instance, instance, EVENT_OTHER, OTHER_ANIMATION_END);
}
