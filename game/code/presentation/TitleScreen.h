// What the title screen's objects and scripts share (not a script of the
// game): the names of the controller's fields, and finding the instances of
// an object and the sprite elements of a layer as the scripts address them.
#pragma once

#include <vector>

#include "Files/Code/GameCodeApi.h"

namespace game_code {

struct TitleNames {
  // obj_tela_inicial_controle's menu fields.
  static QJMemberName& BotaoSelecionado();
  static QJMemberName& BotaoClicadoSubmenu();
  static QJMemberName& SubmenuVisivel();
  // A button's kind and action value.
  static QJMemberName& Tipo();
  // The pivot of the scenery's turns, kept by the controller and the clouds.
  static QJMemberName& XPontoRef();
  static QJMemberName& YPontoRef();
};

// Every instance of the named object, in the order instance_find gives them.
std::vector<CInstance*> TitleInstancesOf(CInstance* self, CInstance* other, const char* object);

// The first instance of the named object, as the object's name stands for it
// where an instance is expected; a script error when there is none.
QJObjectBase* TitleFirstOf(CInstance* self, CInstance* other, const char* object);

// layer_get_all_elements of the named layer of the current room.
QJRValue TitleLayerElements(CInstance* self, CInstance* other, const char* layer);

// The position of a layer's sprite element.
QJRValue TitleElementX(CInstance* self, CInstance* other, const RValue& element);
QJRValue TitleElementY(CInstance* self, CInstance* other, const RValue& element);

}  // namespace game_code
