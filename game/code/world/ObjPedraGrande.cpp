// obj_pedra_grande: a big rock of the camp. meu_index (1 to 21, set by the
// room's pre-create code of each placed rock) names its sprite,
// "spr_acamp_pedras_" and the number in three digits; any other value is a
// script error at the list's look-up. It collides with the mask of the
// variant it shows. Like every camp prop it runs the inherited Create first,
// which registers it for depth sorting.
#include <cstdio>

#include "Files/Code/GameCodeApi.h"
#include "game/code/presentation/Presentation.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

namespace {

constexpr int kPedraSprites = 21;

QJBuiltin s_pedraEventInherited("event_inherited");
QJMemberName s_pedraMeuIndex("meu_index");
QJMemberName s_pedraListaSprites("lista_sprites");
QJMemberName s_pedraMaskIndex("mask_index");

}  // namespace

void kzl_Object_obj_pedra_grande_PreCreate_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_pedra_grande_PreCreate_0", 1);
  Call(s_pedraEventInherited, self, other);
  QJMemberSet(AsObject(self), s_pedraMeuIndex.Id(), QJRValue(0.0));
}

void kzl_Object_obj_pedra_grande_Create_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_pedra_grande_Create_0", 1);
  Call(s_pedraEventInherited, self, other);
  frame.Line(2);
  QJObjectBase* me = AsObject(self);
  QJRValue list = NewArray(self, other, kPedraSprites);
  for (int i = 0; i < kPedraSprites; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "spr_acamp_pedras_%03d", i + 1);
    QJArraySet(list, i, QJRValue(name));
  }
  QJMemberSet(me, s_pedraListaSprites.Id(), list);
  frame.Line(3);
  const int index = (QJMemberGet(me, s_pedraMeuIndex.Id()) - QJRValue(1.0)).asInt32();
  QJRValue sprite(list[index]), ignored;
  RValue* arguments[] = {&sprite};
  kzl_Script_texture_size_init(self, other, ignored, 1, arguments);
  frame.Line(4);
  QJMemberSet(me, s_pedraMaskIndex.Id(), QJRValue(-1.0));
}
