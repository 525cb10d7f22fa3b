// Stand-ins for the planning screen's controller, background and hand holder
// until their own code is written (not a script of the game): what the card
// slots, the selectable kinds and the activation button need of them. The
// controller keeps the focus and popup state, makes the three real slots and
// the kinds object, and sees the mouse move; the background puts its screen
// stack at its target at once and draws nothing; the holder sets up and
// draws the hand as the planning screen does. Each part goes when its object
// is written.
#include <algorithm>
#include <array>

#include "Files/Code/CodeUnit.h"
#include "Files/Code/GameCodeApi.h"
#include "game/code/cards/Cards.h"
#include "game/code/slots/Slots.h"
#include "game/code/system/CodeValues.h"
#include "game/code/world/WorldInstances.h"

using namespace game_code;

namespace {

constexpr double kStubScreenHeight = 2560;

QJBuiltin s_stubCreateLayer("instance_create_layer");
QJBuiltinVariable s_stubMouseX("mouse_x");
QJBuiltinVariable s_stubMouseY("mouse_y");

QJMemberName s_stubSubetapa("planejamento_subetapa"), s_stubEspecial("carta_especial_selecionada"),
    s_stubFocus("botao_selecionado"), s_stubEmPopup("em_popup_de"), s_stubBlock("check_block_pupup"),
    s_stubDesfoque("desfoque"), s_stubMouseXPrev("mouse_x_prev"), s_stubMouseYPrev("mouse_y_prev"),
    s_stubMouseMoved("mouse_moveu"), s_stubDia("slot_carta_dia"), s_stubNoite("slot_carta_noite"),
    s_stubSlotEspecial("slot_carta_especial");
QJMemberName s_stubBotaoId("botao_id"), s_stubPai("pai"), s_stubId("id");
QJMemberName s_stubYTelas("y_telas");
QJMemberName s_stubHands("cartas_em_maos"), s_stubHandSelected("cartas_em_maos_selecionada"),
    s_stubInteracted("player_interacted"), s_stubDrawX("draw_x"), s_stubDrawY("draw_y"),
    s_stubDrawScale("draw_scale"), s_stubDrawRot("draw_rot"), s_stubCamX("cam_x"), s_stubCamY("cam_y"),
    s_stubXMeio("xMEIO"), s_stubYMeio("yMEIO");

// check_block_pupup(owner): a popup is open and it is not the owner's.
RValue& StubCheckBlockPopup(CInstance* self, CInstance*, RValue& result, int argc, RValue** args) {
  QJStackFrame frame("check_block_pupup (stand-in)", 1);
  const QJRValue open = OwnGet(self, s_stubEmPopup);
  if (Equal(open, QJRValue(kPlanNoone))) return Return(result, QJRValue(false));
  return Return(result, QJRValue(!Equal(open, QJRValue(QJArgument(argc, args, 0)))));
}

QJRValue StubCreateSlot(CInstance* self, CInstance* other, double focus) {
  QJRValue values;
  QJSetInstance(&values);
  QJMemberSet(values.pObj, s_stubBotaoId.Id(), QJRValue(focus));
  QJMemberSet(values.pObj, s_stubPai.Id(), OwnGet(self, s_stubId));
  QJRValue zero(0.0), layer("UI_Entalhes"), object(PlanObjectIndex(self, other, PlanObject::kSlot));
  return Call(s_stubCreateLayer, self, other, {&zero, &zero, &layer, &object, &values});
}

}  // namespace

// The controller's Create: its state, the three real slots, the kinds object
// and the two-step popup.
void kzl_Object_obj_planejamento_controller_Create_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_planejamento_controller_Create_0 (stand-in)", 1);
  OwnSet(self, s_stubSubetapa, QJRValue(0.0));
  OwnSet(self, s_stubEspecial, QJRValue(false));
  OwnSet(self, s_stubFocus, QJRValue(double(kFocusNone)));
  OwnSet(self, s_stubEmPopup, QJRValue(kPlanNoone));
  BindOwnMethod(self, s_stubBlock, StubCheckBlockPopup);
  frame.Line(3);
  OwnSet(self, s_stubDesfoque, QJRValue(0.0));
  OwnSet(self, s_stubMouseXPrev, s_stubMouseX.Get(self));
  OwnSet(self, s_stubMouseYPrev, s_stubMouseY.Get(self));
  OwnSet(self, s_stubMouseMoved, QJRValue(false));
  frame.Line(4);
  OwnSet(self, s_stubDia, StubCreateSlot(self, other, kFocusDaySlot));
  OwnSet(self, s_stubNoite, StubCreateSlot(self, other, kFocusNightSlot));
  OwnSet(self, s_stubSlotEspecial, StubCreateSlot(self, other, kFocusSpecialSlot));
  frame.Line(7);
  QJRValue zero(0.0), layer("UI_Entalhes"), object(PlanObjectIndex(self, other, PlanObject::kKinds));
  const QJRValue kinds = Call(s_stubCreateLayer, self, other, {&zero, &zero, &layer, &object});
  for (QJMemberName* slot : {&s_stubDia, &s_stubNoite, &s_stubSlotEspecial})
    SetTargetVariable(kinds, *slot, OwnGet(self, *slot));
  frame.Line(8);
  // After the real slots: the popup's proxies read them in their Create.
  QJRValue popupLayer("UI_Plano_2"), popup(PlanObjectIndex(self, other, PlanObject::kPopup));
  Call(s_stubCreateLayer, self, other, {&zero, &zero, &popupLayer, &popup});
}

// The controller's Begin Step: whether the mouse moved or its button was
// used in this step.
void kzl_Object_obj_planejamento_controller_Step_1(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_planejamento_controller_Step_1 (stand-in)", 2);
  const QJRValue mx = s_stubMouseX.Get(self), my = s_stubMouseY.Get(self);
  const bool moved =
      !Equal(OwnGet(self, s_stubMouseXPrev), mx) || !Equal(OwnGet(self, s_stubMouseYPrev), my) ||
      PlanCommand(self, other, kCmdMouse, kModePressed) || PlanCommand(self, other, kCmdMouse, kModeHeld) ||
      PlanCommand(self, other, kCmdMouse, kModeReleased);
  OwnSet(self, s_stubMouseMoved, QJRValue(moved));
  frame.Line(3);
  OwnSet(self, s_stubMouseXPrev, mx);
  OwnSet(self, s_stubMouseYPrev, my);
}

void kzl_Object_obj_planejamento_background_Create_0(CInstance* self, CInstance*) {
  QJStackFrame frame("kzl_Object_obj_planejamento_background_Create_0 (stand-in)", 1);
  OwnSet(self, s_stubYTelas, QJRValue(0.0));
}

// The screen stack at its target at once: the offer, the slots, or the
// special card's screen.
void kzl_Object_obj_planejamento_background_Draw_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_planejamento_background_Draw_0 (stand-in)", 1);
  const QJRValue screen = PlanGet(self, other, PlanObject::kController, s_stubSubetapa) +
                          PlanGet(self, other, PlanObject::kController, s_stubEspecial);
  OwnSet(self, s_stubYTelas, QJRValue(-kStubScreenHeight * screen.asReal()));
}

// The hand's holder: its display state, focus id 13, no selection for any
// player, and the planning player's cards laid out afresh (cards that ended
// since, as the feedback screens end them, are skipped).
void kzl_Object_obj_planejamento_mao_cartas_Create_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_planejamento_mao_cartas_Create_0 (stand-in)", 1);
  QJRValue ignored;
  kzl_Script_cartas_em_maos_draw_init(self, other, ignored, 0, nullptr);
  OwnSet(self, s_stubBotaoId, QJRValue(double(kFocusHand)));
  QJRValue none = NewArray(self, other, kCardPlayers);
  for (int p = 0; p < kCardPlayers; ++p) QJArraySet(none, p, QJRValue(-1.0));
  SetGlobal(s_stubHandSelected, none);
  frame.Line(4);
  const QJRValue hand(Global(s_stubHands)[Global(s_stubInteracted).asInt32()]);
  for (int i = 0; i < Length(hand); ++i) {
    const QJRValue card(hand[i]);
    if (InstanceGone(card)) continue;
    for (QJMemberName* field : {&s_stubDrawX, &s_stubDrawY, &s_stubDrawScale, &s_stubDrawRot})
      SetTargetVariable(card, *field, QJRValue(-1.0));
  }
}

// The hand along the view's bottom: 270 right of its left edge (never left
// of 310), 490 above its bottom (never below 1950), up to 1450 short of its
// right edge and at most 1600 wide.
void kzl_Object_obj_planejamento_mao_cartas_Draw_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_planejamento_mao_cartas_Draw_0 (stand-in)", 1);
  const double camX = Global(s_stubCamX).asReal(), camY = Global(s_stubCamY).asReal(),
               halfW = Global(s_stubXMeio).asReal(), halfH = Global(s_stubYMeio).asReal();
  const double left = std::max(200.0, camX - halfW + 160) + 110;
  const double top = std::min(1950.0, camY + halfH - 490);
  const double width = std::min(1600.0, camX + halfW - left - 1050 - 250 - 150);
  std::array<QJRValue, 4> values{QJRValue(0.0), QJRValue(left), QJRValue(top), QJRValue(width)};
  std::array<RValue*, 4> pointers{&values[0], &values[1], &values[2], &values[3]};
  QJRValue ignored;
  kzl_Script_cartas_em_maos_draw(self, other, ignored, 4, pointers.data());
}
