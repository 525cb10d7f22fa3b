// obj_chao: a ground tile of the camp, on one of the seven ground sprites
// picked at random. Like every camp prop it runs the inherited Create first,
// which registers it for depth sorting.
#include <iterator>

#include "Files/Code/GameCodeApi.h"
#include "game/code/presentation/Presentation.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

namespace {

const char* const kChaoSprites[] = {"spr_acamp_chao_001", "spr_acamp_chao_002", "spr_acamp_chao_003",
                                    "spr_acamp_chao_004", "spr_acamp_chao_005", "spr_acamp_chao_006",
                                    "spr_acamp_chao_007"};

QJBuiltin s_chaoEventInherited("event_inherited");
QJBuiltin s_chaoIrandom("irandom");
QJMemberName s_chaoListaSprites("lista_sprites");

}  // namespace

void kzl_Object_obj_chao_PreCreate_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_chao_PreCreate_0", 1);
  Call(s_chaoEventInherited, self, other);
}

void kzl_Object_obj_chao_Create_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_chao_Create_0", 1);
  Call(s_chaoEventInherited, self, other);
  frame.Line(2);
  QJRValue list = NewArray(self, other, int(std::size(kChaoSprites)));
  for (int i = 0; i < int(std::size(kChaoSprites)); ++i) QJArraySet(list, i, QJRValue(kChaoSprites[i]));
  QJMemberSet(AsObject(self), s_chaoListaSprites.Id(), list);
  frame.Line(3);
  QJRValue last(double(std::size(kChaoSprites) - 1));
  const int i = Call(s_chaoIrandom, self, other, {&last}).asInt32();
  QJRValue sprite(list[i]), ignored;
  RValue* arguments[] = {&sprite};
  kzl_Script_texture_size_init(self, other, ignored, 1, arguments);
}
