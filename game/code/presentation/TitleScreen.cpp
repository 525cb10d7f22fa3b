// The title screen's shared names and look-ups (TitleScreen.h).
#include "game/code/presentation/TitleScreen.h"

#include "Files/Code/InstanceTarget.h"
#include "game/code/system/CodeValues.h"

namespace game_code {

namespace {

QJBuiltin s_titleAssetGetIndex("asset_get_index");
QJBuiltin s_titleInstanceNumber("instance_number");
QJBuiltin s_titleInstanceFind("instance_find");
QJBuiltin s_titleLayerGetAllElements("layer_get_all_elements");
QJBuiltin s_titleLayerSpriteGetX("layer_sprite_get_x");
QJBuiltin s_titleLayerSpriteGetY("layer_sprite_get_y");

// asset_get_index answers -1 for a name that no asset has; TitleFirstOf relies on that being
// negative.
QJRValue TitleObjectIndex(CInstance* self, CInstance* other, const char* object) {
  QJRValue name(object);
  return Call(s_titleAssetGetIndex, self, other, {&name});
}

}  // namespace

QJMemberName& TitleNames::BotaoSelecionado() {
  static QJMemberName name("botao_selecionado");
  return name;
}
QJMemberName& TitleNames::BotaoClicadoSubmenu() {
  static QJMemberName name("botao_clicado_submenu");
  return name;
}
QJMemberName& TitleNames::SubmenuVisivel() {
  static QJMemberName name("submenu_visivel");
  return name;
}
QJMemberName& TitleNames::Tipo() {
  static QJMemberName name("tipo");
  return name;
}
// Only the name is shared. The caller picks the object it is read from: the controller in
// TelaPlaceDecoration, the calling cloud in girar_nuvem.
QJMemberName& TitleNames::XPontoRef() {
  static QJMemberName name("x_ponto_ref");
  return name;
}
QJMemberName& TitleNames::YPontoRef() {
  static QJMemberName name("y_ponto_ref");
  return name;
}

std::vector<CInstance*> TitleInstancesOf(CInstance* self, CInstance* other, const char* object) {
  QJRValue index = TitleObjectIndex(self, other, object);
  // The count is taken once, before the loop, and the whole list is built before a caller runs
  // script code on its instances.
  const int count = Call(s_titleInstanceNumber, self, other, {&index}).asInt32();
  std::vector<CInstance*> instances;
  for (int i = 0; i < count; ++i) {
    QJRValue n(i);
    const QJRValue id = Call(s_titleInstanceFind, self, other, {&index, &n});
    // An id that resolves to nothing is skipped, so the list holds no null but can be shorter than
    // count.
    if (QJObjectBase* found = InstanceTarget_Find(self, other, id.asInt32()))
      instances.push_back(AsInstance(found));
  }
  return instances;
}

QJObjectBase* TitleFirstOf(CInstance* self, CInstance* other, const char* object) {
  const int index = TitleObjectIndex(self, other, object).asInt32();
  // The sign is tested before the search because negative numbers are instance keywords in the
  // game's language: -1, the answer for an unknown name, also means self. An unknown name and an
  // object without instances thus both reach the error below.
  QJObjectBase* found = index >= 0 ? InstanceTarget_Find(self, other, index) : nullptr;
  if (found == nullptr) QJError("Unable to find any instance for object index '%d' name '%s'", index, object);
  return found;
}

// Callers pick elements by position, as gira_cenario does with 0 to 5 of "Fundo", so the order of
// a layer's elements decides which sprite turns with which group.
QJRValue TitleLayerElements(CInstance* self, CInstance* other, const char* layer) {
  QJRValue name(layer);
  return Call(s_titleLayerGetAllElements, self, other, {&name});
}

QJRValue TitleElementX(CInstance* self, CInstance* other, const RValue& element) {
  QJRValue e(element);
  return Call(s_titleLayerSpriteGetX, self, other, {&e});
}
QJRValue TitleElementY(CInstance* self, CInstance* other, const RValue& element) {
  QJRValue e(element);
  return Call(s_titleLayerSpriteGetY, self, other, {&e});
}

}  // namespace game_code
