// What instances read of sprites: frame count, box, origin, kinds, playback speed.
// Replaced when the sprite module lands: until then the sprite table is
// empty unless a test puts a sprite fixture into it.
#pragma once

#include <cstdint>

class CSprite {
 public:
  int GetCount() const { return m_numb; }
  bool IsSkeleton() const { return m_type == 2; }

  int32_t m_numb = 1;              // frames
  float m_bbox[4] = {0, 0, 0, 0};  // left, top, right, bottom
  int32_t m_xorigin = 0;
  int32_t m_yorigin = 0;
  int32_t m_type = 0;               // 2: skeleton sprite
  int32_t m_colkind = 0;            // 0 box, 1 precise, 2 rotated box, 3 skeleton
  float m_playbackSpeed = 1.0f;     // frames per playback unit
  int32_t m_playbackSpeedType = 1;  // 0 frames per second, else per game frame
  const char* m_pName = "";
};

bool Sprite_Exists(int index);
CSprite* Sprite_Data(int index);
const char* Sprite_Name(int index);
// The image position of the sprite's own sequence for an image index; false
// when the sprite carries no sprite-frames track with keyframes.
bool Sprite_SequenceFramePosition(CSprite* sprite, float imageIndex, float* position);

// Test fixtures: put a sprite under an index / empty the table.
void SpriteStub_Set(int index, const CSprite& sprite);
void SpriteStub_Clear();
