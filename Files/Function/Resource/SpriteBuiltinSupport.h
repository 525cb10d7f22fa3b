// What the two sprite built-in files share: the three ways of reading a
// sprite argument and the sprite result.
#pragma once

#include "Files/Code/ArgReaders.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RefTypes.h"
#include "Files/Sprite/SpriteTable.h"

inline int StrictSprite(RValue* arguments, int index) {
  return QJGetRef(arguments, index, REFTYPE_SPRITE, Sprite_Exists);
}
inline int LenientSprite(RValue* arguments, int index) {
  return QJGetRef(arguments, index, REFTYPE_SPRITE, Sprite_Number(), nullptr, true);
}
inline int QuietSprite(RValue* arguments, int index) {
  return QJGetRef(arguments, index, REFTYPE_SPRITE, Sprite_Number(), nullptr, true, true);
}

// A sprite reference to `index` (-1: the reference whose index bits are all set).
inline void SetSpriteResult(RValue& result, int index) {
  FREE_RValue(&result);
  RValue_SetRef(&result, REFTYPE_SPRITE, index);
}

// Whether a sprite is an SWF or vector one ("vector sprites" in messages).
inline bool IsVectorKind(int kind) { return kind == 1 || kind == 3; }
