// One step of layer animation: layers scroll by their speed, backgrounds,
// sprites and tilemaps advance their frames. Instances animate themselves
// and sequence elements are advanced by the sequences.
#include <cmath>

#include "Files/Base/GameTimer.h"
#include "Files/Instance/Instance.h"
#include "Files/Instance/Room.h"
#include "Files/Room/LayerManager.h"
#include "Files/Room/LayerSeams.h"
#include "Files/Sprite/SkeletonInstance.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteTable.h"

int _GetSpriteFrames(int spriteIndex) {
  if (!Sprite_Exists(spriteIndex)) return 0;
  CSprite* sprite = Sprite_Data(spriteIndex);
  if (sprite == nullptr) return 0;
  // A skeleton counts the frames of its first animation (a temporary
  // skeleton with its default animation on track 0); without data, one.
  if (sprite->IsSkeleton()) {
    if (sprite->i_skeleton == nullptr || !sprite->i_skeleton->HasData()) return 1;
    const CSkeletonInstance skeleton(sprite->i_skeleton);
    return static_cast<int>(skeleton.FrameCount(sprite, 0));
  }
  return sprite->GetCount();
}

namespace {

// One wrap into [0, frames); a missing sprite (0 frames) never wraps.
float WrapImageIndex(float index, int frames) {
  if (index >= static_cast<float>(frames)) return index - static_cast<float>(frames);
  if (index < 0.0f) return index + static_cast<float>(frames);
  return index;
}

void AnimateBackground(CLayerBackgroundElement* element, double fps) {
  CBackKZ2* back = element->m_pBackground;
  if (back == nullptr) return;
  if (back->speedType == 1)
    back->imageIndex += back->imageSpeed;
  else if (fps != 0.0)
    back->imageIndex += static_cast<float>(back->imageSpeed / fps);
  back->imageIndex = WrapImageIndex(back->imageIndex, _GetSpriteFrames(back->index));
}

void AnimateSprite(CLayerSpriteElement* element, double fps) {
  if (!Sprite_Exists(element->m_spriteIndex)) return;
  CSprite* sprite = Sprite_Data(element->m_spriteIndex);
  if (sprite == nullptr) return;
  const float scale = sprite->i_playbackSpeedType != 0 ? 1.0f : static_cast<float>(fps);
  const auto& advance = Layer_Seams().advanceSpriteSequence;
  if (advance != nullptr && advance(element, sprite, scale)) return;
  if (fps != 0.0) element->m_imageIndex += sprite->i_playbackSpeed / scale * element->m_imageSpeed;
  element->m_imageIndex = WrapImageIndex(element->m_imageIndex, _GetSpriteFrames(element->m_spriteIndex));
}

void AnimateTilemap(CLayerTilemapElement* element, double fps) {
  const auto& timing = Layer_Seams().tilesetAnimation;
  int64_t frameTime = 0;
  int frames = 0;
  if (timing == nullptr || !timing(element->m_backgroundIndex, &frameTime, &frames)) return;
  // A zero rate, frame time or frame count would make the frame NaN for good.
  if (fps == 0.0 || frameTime == 0 || frames == 0) return;
  const double perStep = (1000000.0 / static_cast<double>(frameTime)) / fps;
  element->m_animationFrame =
      std::fmod(element->m_animationFrame + static_cast<float>(perStep), static_cast<float>(frames));
}

}  // namespace

void CLayerManager::UpdateLayers(CRoom* room) {
  if (room == nullptr) return;
  for (CLayer* layer = room->m_pLayersFirst; layer != nullptr; layer = layer->m_pNext) {
    const double fps = g_GameTimer.GetFPS();
    layer->m_xoffset += layer->m_hspeed;
    layer->m_yoffset += layer->m_vspeed;
    // A deactivated instance element is passed over like any instance: a UI
    // layer keeps no activity order, so the elements after it still animate.
    for (CLayerElementBase* e = layer->m_elements.m_pFirst; e != nullptr; e = e->m_pNext) {
      switch (e->m_type) {
        case eLayerElementType_Background:
          AnimateBackground(static_cast<CLayerBackgroundElement*>(e), fps);
          break;
        case eLayerElementType_Sprite:
          AnimateSprite(static_cast<CLayerSpriteElement*>(e), fps);
          break;
        case eLayerElementType_Tilemap:
          AnimateTilemap(static_cast<CLayerTilemapElement*>(e), fps);
          break;
        default:
          break;
      }
    }
  }
}
