// Helpers of the sprite-variant scripts (no script of the game): the names
// they share, the texture-size index, name resolution and the instance
// changes that both the texture-size and the battle-sprite scripts make.
#pragma once

#include <string_view>

#include "Files/Code/GameCodeApi.h"

namespace game_code {

// Member names the variant scripts share, found once.
struct SpriteVariantNames {
  static QJMemberName& RamTextureSize();
  static QJMemberName& TextureSizeAtual();
  static QJMemberName& SpriteIndex();
  static QJMemberName& ImageIndex();
  static QJMemberName& ImageXscale();
  static QJMemberName& ImageYscale();
};

// The global ram_texture_size: 0 for the 1k variants, 1 for the 2k ones.
QJRValue TextureSizeIndex();

// Whether the value is an existing sprite (only numbers and references are
// asked; text, arrays and undefined are not sprites).
bool SpriteExists(CInstance* self, CInstance* other, const RValue& value);
// Text as it is, an existing sprite's name, any other value unchanged.
QJRValue SpriteName(CInstance* self, CInstance* other, const RValue& value);

// texture_size_get_sprites: an array unchanged, else the pair of the name's
// base with "_1k"/"_2k" (and "_1K"/"_2K" where those are missing).
QJRValue VariantPair(CInstance* self, CInstance* other, const RValue& sprite);
// The same for a name given as text.
QJRValue VariantPairOfText(CInstance* self, CInstance* other, std::string_view text);

// The period of the day now, through the global the timeline binds:
// "Dia", "Noite", "Planejamento" or "Acampamento".
QJRValue PeriodNow(CInstance* self, CInstance* other);
// 1 in the period "Noite", else 0: the index of a battle sprite set.
int PeriodIndex(const RValue& period);

// Doubles the instance's image scales for the 1k size, else halves them.
void ScaleForSize(CInstance* self, bool oneK);
// sprite_index = sprite with image_index kept, so an animation carries over.
void SetSpriteKeepingFrame(CInstance* self, const RValue& sprite);

}  // namespace game_code
