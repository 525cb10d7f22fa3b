// Replaced when the sprite module lands.
#include "Files/Instance/SpriteStub.h"

#include <map>

namespace {
std::map<int, CSprite>& Sprites() {
  // Built on first use, so initialisers of other globals can already call these functions.
  static std::map<int, CSprite> sprites;
  return sprites;
}
}  // namespace

bool Sprite_Exists(int index) { return Sprites().count(index) != 0; }

CSprite* Sprite_Data(int index) {
  auto it = Sprites().find(index);
  // Map entries do not move, so the pointer holds until SpriteStub_Clear, even when other sprites
  // are added.
  return it != Sprites().end() ? &it->second : nullptr;
}

const char* Sprite_Name(int index) {
  CSprite* sprite = Sprite_Data(index);
  return sprite != nullptr ? sprite->m_pName : "<undefined>";
}

bool Sprite_SequenceFramePosition(CSprite*, float, float*) { return false; }

// The copy shares m_pName's characters, which must outlive the entry.
void SpriteStub_Set(int index, const CSprite& sprite) { Sprites()[index] = sprite; }

void SpriteStub_Clear() { Sprites().clear(); }
