// What the rooms' pre-create code does (helpers, no script of the game): see
// PlacedInstanceCode.h. The pieces themselves are in Rm<Room>.cpp.
#include "game/code/world/PlacedInstanceCode.h"

namespace game_code {

// The static inside the function is built on the first call and then shared by every caller, so it
// does not depend on the order in which files initialise their globals.
QJMemberName& PlacedName::MeuIndex() {
  static QJMemberName name("meu_index");
  return name;
}
QJMemberName& PlacedName::Tipo() {
  static QJMemberName name("tipo");
  return name;
}
QJMemberName& PlacedName::PeriodoDoDia() {
  static QJMemberName name("periodo_do_dia");
  return name;
}
QJMemberName& PlacedName::LayerAssets() {
  static QJMemberName name("layer_assets");
  return name;
}

void SetPlacedReal(CInstance* self, QJMemberName& name, double value) {
  QJMemberSet(AsObject(self), name.Id(), QJRValue(value));
}

// Keeps the value a 64-bit integer, where SetPlacedReal would store a real.
void SetPlacedInt(CInstance* self, QJMemberName& name, long long value) {
  QJMemberSet(AsObject(self), name.Id(), QJRValue::Int64(value));
}

void SetPlacedText(CInstance* self, QJMemberName& name, const char* text) {
  QJMemberSet(AsObject(self), name.Id(), QJRValue(text));
}

// The list's order becomes the array's: three names fill slots 0, 1 and 2, and an empty list gives
// an array of length 0.
void SetPlacedLayers(CInstance* self, std::initializer_list<const char*> layers) {
  QJRValue array = QJNewArray(static_cast<int>(layers.size()));
  int i = 0;
  for (const char* layer : layers) QJArraySet(array, i++, QJRValue(layer));
  QJMemberSet(AsObject(self), PlacedName::LayerAssets().Id(), array);
}

}  // namespace game_code
