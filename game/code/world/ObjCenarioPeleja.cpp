// obj_cenario_peleja: a prop of the battle ground, made by the ground's cells.
// It rolls its size class (10 % large, 20 % medium, the rest small), then one
// battle sprite of that class, drawing random_range then irandom_range; it
// shows the sprite's day or night variant of the texture size.
#include <iterator>

#include "Files/Code/GameCodeApi.h"
#include "game/code/presentation/Presentation.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

namespace {

constexpr double kPropChanceMedium = 0.3;
constexpr double kPropChanceLarge = 0.1;

// The order fixes which roll gives which sprite.
const char* const kPropSmall[] = {"spr_peleja_calango_001", "spr_peleja_calango_002", "spr_peleja_cacto_001",
                                  "spr_peleja_cacto_002",   "spr_peleja_cacto_003",   "spr_peleja_cacto_004",
                                  "spr_peleja_cacto_005",   "spr_peleja_bloco_001",   "spr_peleja_cranio_001",
                                  "spr_peleja_mato_001",    "spr_peleja_mato_002",    "spr_peleja_osso_001",
                                  "spr_peleja_pedra_001",   "spr_peleja_pedra_002"};
const char* const kPropMedium[] = {"spr_peleja_arvore_001", "spr_peleja_arvore_002", "spr_peleja_arvore_004"};
const char* const kPropLarge[] = {"spr_peleja_casa_001", "spr_peleja_arvore_003", "spr_peleja_casa_002",
                                  "spr_peleja_casa_003", "spr_peleja_casa_004",   "spr_peleja_calango_003"};

QJBuiltin s_propEventInherited("event_inherited");
QJBuiltin s_propRandomRange("random_range");
QJBuiltin s_propIrandomRange("irandom_range");
QJBuiltin s_propDrawSelf("draw_self");

QJMemberName s_propChanceMedium("chance_de_cenario_medio");
QJMemberName s_propChanceLarge("chance_de_cenario_grande");
QJMemberName s_propSpritePelejaInit("sprite_peleja_init");

struct PropClass {
  const char* const* names;
  int count;
};

void PropTakesOneOf(CInstance* self, CInstance* other, const PropClass& chosen) {
  QJRValue low(0.0), high(double(chosen.count - 1));
  const int i = Call(s_propIrandomRange, self, other, {&low, &high}).asInt32();
  QJRValue sprite(chosen.names[i]);
  CallGlobal(self, other, s_propSpritePelejaInit, {&sprite});
}

}  // namespace

void kzl_Object_obj_cenario_peleja_Create_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_cenario_peleja_Create_0", 1);
  Call(s_propEventInherited, self, other);
  frame.Line(2);
  QJObjectBase* me = AsObject(self);
  QJMemberSet(me, s_propChanceMedium.Id(), QJRValue(kPropChanceMedium));
  QJMemberSet(me, s_propChanceLarge.Id(), QJRValue(kPropChanceLarge));
  frame.Line(3);
  QJRValue low(0.0), high(1.0);
  const QJRValue r = Call(s_propRandomRange, self, other, {&low, &high});
  frame.Line(4);
  // The runtime's comparisons: a roll of exactly 0.1 is medium, 0.3 small.
  if (r < QJMemberGet(me, s_propChanceLarge.Id()))
    PropTakesOneOf(self, other, {kPropLarge, int(std::size(kPropLarge))});
  else if (r < QJMemberGet(me, s_propChanceMedium.Id()))
    PropTakesOneOf(self, other, {kPropMedium, int(std::size(kPropMedium))});
  else
    PropTakesOneOf(self, other, {kPropSmall, int(std::size(kPropSmall))});
}

void kzl_Object_obj_cenario_peleja_Draw_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_cenario_peleja_Draw_0", 1);
  QJRValue ignored;
  kzl_Script_sprite_peleja_update(self, other, ignored, 0, nullptr);
  frame.Line(2);
  Call(s_propDrawSelf, self, other);
}
