// obj_planejamento_mao_cartas: the planning screen's view of player 0's
// hand, widget 13. It sets up the hand display on itself (the display's
// state and the selection methods other widgets call through it) and draws
// and drives the hand along the bottom of the view every frame.
#include <array>

#include "Files/Code/CodeUnit.h"
#include "Files/Code/GameCodeApi.h"
#include "game/code/cards/Cards.h"
#include "game/code/planning/PlanningModel.h"
#include "game/code/planning/PlanningRules.h"
#include "game/code/system/CodeValues.h"
#include "game/code/world/WorldInstances.h"

using namespace game_code;

namespace {

QJMemberName s_maoBotaoId("botao_id"), s_maoHands("cartas_em_maos"),
    s_maoSelected("cartas_em_maos_selecionada"), s_maoInteracted("player_interacted"), s_maoDrawX("draw_x"),
    s_maoDrawY("draw_y"), s_maoDrawScale("draw_scale"), s_maoDrawRot("draw_rot"), s_maoCamX("cam_x"),
    s_maoCamY("cam_y"), s_maoXMeio("xMEIO"), s_maoYMeio("yMEIO");

}  // namespace

void kzl_Object_obj_planejamento_mao_cartas_Create_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_planejamento_mao_cartas_Create_0", 1);
  QJRValue ignored;
  kzl_Script_cartas_em_maos_draw_init(self, other, ignored, 0, nullptr);
  frame.Line(2);
  OwnSet(self, s_maoBotaoId, QJRValue(double(kFocusHand)));
  frame.Line(3);
  QJRValue none = Global(s_maoSelected);
  for (int p = 0; p < kCardPlayers; ++p) QJArraySet(none, p, QJRValue(-1.0));
  frame.Line(4);
  // Every card is laid out afresh. A card that ended since it joined the
  // hand (the feedback screens end cards) has no pose to reset.
  const QJRValue hand(Global(s_maoHands)[Global(s_maoInteracted).asInt32()]);
  for (int i = 0; i < Length(hand); ++i) {
    const QJRValue card(hand[i]);
    if (InstanceGone(card)) continue;
    for (QJMemberName* field : {&s_maoDrawX, &s_maoDrawY, &s_maoDrawScale, &s_maoDrawRot})
      SetTargetVariable(card, *field, QJRValue(-1.0));
  }
}

void kzl_Object_obj_planejamento_mao_cartas_Draw_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_planejamento_mao_cartas_Draw_0", 1);
  const PlanHandBand band = PlanningHandBand(Global(s_maoCamX).asReal(), Global(s_maoCamY).asReal(),
                                             Global(s_maoXMeio).asReal(), Global(s_maoYMeio).asReal());
  frame.Line(4);
  std::array<QJRValue, 4> values{QJRValue(0.0), QJRValue(band.left), QJRValue(band.top),
                                 QJRValue(band.width)};
  std::array<RValue*, 4> pointers{&values[0], &values[1], &values[2], &values[3]};
  QJRValue ignored;
  kzl_Script_cartas_em_maos_draw(self, other, ignored, 4, pointers.data());
}
