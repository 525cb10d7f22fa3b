// What the rooms' pre-create code does (helpers, no script of the game):
// each piece sets one variable of its placed instance, after the object's
// Pre-Create event gave the default and before its Create event reads it.
#pragma once

#include <initializer_list>

#include "Files/Code/GameCodeApi.h"

namespace game_code {

// The variables the pre-create code sets.
struct PlacedName {
  static QJMemberName& MeuIndex();
  static QJMemberName& Tipo();
  static QJMemberName& PeriodoDoDia();
  static QJMemberName& LayerAssets();
};

// A real number (the big rocks' sprite number), a whole number as the
// scripting language's named constants give it (a 64-bit integer value), a
// string, and a new array of layer names on every call.
void SetPlacedReal(CInstance* self, QJMemberName& name, double value);
void SetPlacedInt(CInstance* self, QJMemberName& name, long long value);
void SetPlacedText(CInstance* self, QJMemberName& name, const char* text);
void SetPlacedLayers(CInstance* self, std::initializer_list<const char*> layers);

}  // namespace game_code
