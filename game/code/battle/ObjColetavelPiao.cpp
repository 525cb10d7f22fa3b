// obj_coletavel_piao: the spinning top a character turns into. It follows
// its character's position, knocks back every enemy it touches each step,
// and is drawn in the character's place; while its smoke puffs (the first
// frames of the first puff, the whole final puff) the character shows
// instead. Its smoke ends it; it also ends when its character is gone.
#include "Files/Code/GameCodeApi.h"
#include "game/code/attributes/EfeitosTemp.h"
#include "game/code/battle/Battle.h"
#include "game/code/system/CodeValues.h"
#include "game/code/world/WorldInstances.h"

using namespace game_code;

namespace {

constexpr double kPiaoEmpurrao = 3000;
constexpr double kPiaoFrenagem = 0.25;
constexpr double kPiaoDesvio = 20;
constexpr double kPiaoDano = 1;
// The smoke's frames through which the character still shows.
constexpr double kPiaoFumacaCobre = 1;

QJBuiltin s_piaoInherited("event_inherited");
QJBuiltin s_piaoExists("instance_exists");
QJBuiltin s_piaoDestroy("instance_destroy");
QJBuiltin s_piaoCreateLayer("instance_create_layer");
QJBuiltin s_piaoPointDirection("point_direction");
QJBuiltin s_piaoDrawSelf("draw_self");
QJBuiltin s_piaoDrawSpriteExt("draw_sprite_ext");

QJMemberName s_piaoId("id");
QJMemberName s_piaoX("x");
QJMemberName s_piaoY("y");
QJMemberName s_piaoInstPlayer("inst_player");
QJMemberName s_piaoInstFumaca("inst_fumaca");
QJMemberName s_piaoInstPai("inst_pai");
QJMemberName s_piaoFim("fim");
QJMemberName s_piaoImageIndex("image_index");
QJMemberName s_piaoAfastarStart("afastar_start");
QJMemberName s_piaoSpriteCreate("sprite_peleja_create");
QJMemberName s_piaoSpriteInit("sprite_peleja_init");
QJMemberName s_piaoSpriteUpdate("sprite_peleja_update");

// The instance's own variables draw_sprite_ext takes, in its order after
// the sprite, the frame and the position.
QJMemberName s_piaoDrawnAs[] = {QJMemberName("sprite_index"),
                                QJMemberName("image_index"),
                                QJMemberName("x"),
                                QJMemberName("y"),
                                QJMemberName("image_xscale"),
                                QJMemberName("image_yscale"),
                                QJMemberName("image_angle"),
                                QJMemberName("image_blend")};

bool PiaoSemJogador(CInstance* self, CInstance* other) {
  QJRValue player = SelfGet(self, s_piaoInstPlayer);
  if (Call(s_piaoExists, self, other, {&player}).asBool()) return false;
  QJRValue ignored;
  s_piaoDestroy.Call(self, other, ignored);
  return true;
}

// The character as it stands, at full opacity.
void PiaoDesenharJogador(CInstance* self) {
  QJObjectBase* character = LiveInstance(SelfGet(self, s_piaoInstPlayer));
  QJRValue values[9];
  RValue* arguments[9];
  for (int i = 0; i < 8; ++i) {
    values[i] = QJMemberGet(character, s_piaoDrawnAs[i].Id());
    arguments[i] = &values[i];
  }
  values[8] = QJRValue(1.0);
  arguments[8] = &values[8];
  QJRValue ignored;
  CInstance* drawn = AsInstance(character);
  QJKZL_CallLegacyFunction(drawn, self, ignored, 9, s_piaoDrawSpriteExt.Index(), arguments);
}

}  // namespace

void kzl_Object_obj_coletavel_piao_Create_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_coletavel_piao_Create_0", 1);
  QJRValue ignored;
  s_piaoInherited.Call(self, other, ignored);
  SelfSet(self, s_piaoInstPlayer, QJRValue(kEfeitoTempNoone));
  frame.Line(3);
  QJRValue x = SelfGet(self, s_piaoX), y = SelfGet(self, s_piaoY);
  QJRValue layer("Ataques"), object(kPiaoFumacaObject);
  const QJRValue smoke = Call(s_piaoCreateLayer, self, other, {&x, &y, &layer, &object});
  SelfSet(self, s_piaoInstFumaca, smoke);
  SetTargetVariable(smoke, s_piaoInstPai, SelfGet(self, s_piaoId));
  frame.Line(5);
  QJRValue name("spr_peleja_piaogrande_001");
  QJRValue set = CallGlobal(self, other, s_piaoSpriteCreate, {&name});
  CallGlobal(self, other, s_piaoSpriteInit, {&set});
}

void kzl_Object_obj_coletavel_piao_Step_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_coletavel_piao_Step_0", 1);
  if (PiaoSemJogador(self, other)) return;
  const QJRValue player = SelfGet(self, s_piaoInstPlayer);
  SelfSet(self, s_piaoX, TargetVariable(player, s_piaoX));
  SelfSet(self, s_piaoY, TargetVariable(player, s_piaoY));
}

// Every step of overlap pushes the enemy (other) away from the top.
void kzl_Object_obj_coletavel_piao_Collision_96(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_coletavel_piao_Collision_96", 1);
  QJObjectBase* enemy = AsObject(other);
  QJRValue fromX = SelfGet(self, s_piaoX), fromY = SelfGet(self, s_piaoY);
  QJRValue toX = QJMemberGet(enemy, s_piaoX.Id()), toY = QJMemberGet(enemy, s_piaoY.Id());
  QJRValue direction = Call(s_piaoPointDirection, self, other, {&fromX, &fromY, &toX, &toY});
  QJRValue push(kPiaoEmpurrao), braking(kPiaoFrenagem), offset(kPiaoDesvio), damage(kPiaoDano);
  CallInstanceMethod(QJMemberGet(enemy, s_piaoId.Id()), s_piaoAfastarStart,
                     {&push, &braking, &direction, &offset, &damage});
}

void kzl_Object_obj_coletavel_piao_Draw_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_coletavel_piao_Draw_0", 1);
  if (PiaoSemJogador(self, other)) return;
  frame.Line(2);
  const QJRValue smoke = SelfGet(self, s_piaoInstFumaca);
  if (TargetVariable(smoke, s_piaoImageIndex).asReal() <= kPiaoFumacaCobre ||
      Truth(TargetVariable(smoke, s_piaoFim))) {
    PiaoDesenharJogador(self);
  } else {
    CallGlobal(self, other, s_piaoSpriteUpdate);
    QJRValue ignored;
    s_piaoDrawSelf.Call(self, other, ignored);
  }
  frame.Line(6);
  CInstance* puff = AsInstance(LiveInstance(smoke));
  if (puff == nullptr) return;
  QJRValue ignored;
  s_piaoDrawSelf.Call(puff, self, ignored);
}
