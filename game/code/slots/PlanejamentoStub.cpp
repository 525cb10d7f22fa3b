// Stand-ins for the planning screen's controller, background and hand holder
// until their own code is written (not a script of the game): what the card
// slots, the selectable kinds and the activation button need of them. The
// controller keeps the focus and popup state, makes the three real slots and
// the kinds object, and sees the mouse move; the background puts its screen
// stack at its target at once and draws nothing; the holder has its fields
// as they stand after creation. Each part goes when its object is written.
#include "Files/Code/CodeUnit.h"
#include "Files/Code/GameCodeApi.h"
#include "game/code/cards/Cards.h"
#include "game/code/slots/Slots.h"
#include "game/code/system/CodeValues.h"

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
QJMemberName s_stubEncaixadas("cartas_encaixadas"), s_stubInDragging("carta_in_dragging"),
    s_stubDragging("carta_selecionada_is_dragging"), s_stubPrimeira("carta_selecionar_primeira"),
    s_stubUltima("carta_selecionar_ultima");
QJMemberName s_stubAparecer("aparecer");

// check_block_pupup(owner): a popup is open and it is not the owner's.
RValue& StubCheckBlockPopup(CInstance* self, CInstance*, RValue& result, int argc, RValue** args) {
  QJStackFrame frame("check_block_pupup (stand-in)", 1);
  const QJRValue open = OwnGet(self, s_stubEmPopup);
  if (Equal(open, QJRValue(kPlanNoone))) return Return(result, QJRValue(false));
  return Return(result, QJRValue(!Equal(open, QJRValue(QJArgument(argc, args, 0)))));
}

// The hand's selection methods: while the activation button shows, the
// focus goes to it; the hand's own selection is not kept here.
RValue& StubSelectInHand(CInstance* self, CInstance* other, RValue& result, int, RValue**) {
  QJStackFrame frame("carta_selecionar (stand-in)", 1);
  if (PlanGet(self, other, PlanObject::kPlayButton, s_stubAparecer).asBool())
    PlanSetFocus(self, other, kFocusPlayButton);
  return ReturnUndefined(result);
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

// The controller's Create, up to the kinds object (the two-step popup is not
// made here).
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
}

// The controller's Begin Step: whether the mouse moved or its button was
// used in this step.
void kzl_Object_obj_planejamento_controller_Step_1(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_planejamento_controller_Step_1 (stand-in)", 2);
  const QJRValue mx = s_stubMouseX.Get(self), my = s_stubMouseY.Get(self);
  const bool moved = !Equal(OwnGet(self, s_stubMouseXPrev), mx) || !Equal(OwnGet(self, s_stubMouseYPrev), my) ||
                     PlanCommand(self, other, kCmdMouse, kModePressed) ||
                     PlanCommand(self, other, kCmdMouse, kModeHeld) ||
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

void kzl_Object_obj_planejamento_mao_cartas_Create_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_planejamento_mao_cartas_Create_0 (stand-in)", 1);
  OwnSet(self, s_stubBotaoId, QJRValue(double(kFocusHand)));
  QJRValue slotted = NewArray(self, other, kCardPlayers);
  for (int p = 0; p < kCardPlayers; ++p) QJArraySet(slotted, p, NewArray(self, other, 0));
  OwnSet(self, s_stubEncaixadas, slotted);
  OwnSet(self, s_stubInDragging, QJRValue(kPlanNoone));
  OwnSet(self, s_stubDragging, QJRValue(0.0));
  BindOwnMethod(self, s_stubPrimeira, StubSelectInHand);
  BindOwnMethod(self, s_stubUltima, StubSelectInHand);
}
