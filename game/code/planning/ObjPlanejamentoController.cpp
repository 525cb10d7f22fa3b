// obj_planejamento_controller: the single instance every planning object
// addresses. It holds the sub-step, the focus and popup model and the popup
// blur, makes the three card slots, the slot manager and the two-step
// selection popup, and, carried back into the battle room (it is
// persistent), advances the timeline by one turn and ends.
#include <string>

#include "Files/Code/CodeUnit.h"
#include "Files/Code/GameCodeApi.h"
#include "game/code/planning/PlanningModel.h"
#include "game/code/system/CodeValues.h"
#include "game/code/world/WorldInstances.h"

using namespace game_code;

namespace {

// Popup blur: its strength while a popup is open, the seconds it takes to
// close 99.9 % of the way, and the strength that darkens fully (0.3 at 15).
constexpr double kCtrlBlurOpen = 15, kCtrlBlurSeconds = 1, kCtrlDarkeningDivisor = 50;
constexpr double kCtrlDarkening = 987415;  // red 23, green 17, blue 15

QJBuiltin s_ctrlCreateLayer("instance_create_layer"), s_ctrlDestroy("instance_destroy"),
    s_ctrlLayerGetFx("layer_get_fx"), s_ctrlFxSetParameter("fx_set_parameter"),
    s_ctrlSetColour("draw_set_colour"), s_ctrlSetAlpha("draw_set_alpha"), s_ctrlRectangle("draw_rectangle"),
    s_ctrlRoomName("room_get_name");
QJBuiltinVariable s_ctrlMouseX("mouse_x"), s_ctrlMouseY("mouse_y"), s_ctrlRoom("room"),
    s_ctrlRoomWidth("room_width"), s_ctrlRoomHeight("room_height");

QJMemberName s_ctrlSubetapa("planejamento_subetapa"), s_ctrlEspecial("carta_especial_selecionada"),
    s_ctrlFocus("botao_selecionado"), s_ctrlPopupOwner("em_popup_de"), s_ctrlBlock("check_block_pupup"),
    s_ctrlDesfoque("desfoque"), s_ctrlMouseXPrev("mouse_x_prev"), s_ctrlMouseYPrev("mouse_y_prev"),
    s_ctrlMouseMoved("mouse_moveu"), s_ctrlDay("slot_carta_dia"), s_ctrlNight("slot_carta_noite"),
    s_ctrlSpecial("slot_carta_especial"), s_ctrlBotaoId("botao_id"), s_ctrlPai("pai"), s_ctrlId("id"),
    s_ctrlNext("linha_do_tempo_next"), s_ctrlLerp("lerp_delta_time");

// room_persistent = value, the running room's flag.
void CtrlSetRoomPersistent(CInstance* self, bool value) {
  static const int id = Variable_BuiltIn_Find("room_persistent");
  QJRValue flag(value);
  Variable_SetBuiltIn_Direct(self, id, ARRAY_INDEX_NO_INDEX, &flag);
}

// A card slot on "UI_Entalhes" with its widget id and the controller as its
// parent, both in place before the slot's Create runs.
QJRValue CtrlCreateSlot(CInstance* self, CInstance* other, double focus) {
  QJRValue values;
  QJSetInstance(&values);
  QJMemberSet(values.pObj, s_ctrlBotaoId.Id(), QJRValue(focus));
  QJMemberSet(values.pObj, s_ctrlPai.Id(), OwnGet(self, s_ctrlId));
  QJRValue zero(0.0), layer("UI_Entalhes"), object(PlanObjectIndex(self, other, PlanObject::kSlot));
  return Call(s_ctrlCreateLayer, self, other, {&zero, &zero, &layer, &object, &values});
}

}  // namespace

void kzl_Object_obj_planejamento_controller_Create_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_planejamento_controller_Create_0", 1);
  OwnSet(self, s_ctrlSubetapa, QJRValue(0.0));
  OwnSet(self, s_ctrlEspecial, QJRValue(false));
  OwnSet(self, s_ctrlFocus, QJRValue(double(kFocusNone)));
  OwnSet(self, s_ctrlPopupOwner, QJRValue(kPlanNoone));
  frame.Line(2);
  BindOwnMethod(self, s_ctrlBlock, PlanCheckBlockPopup);
  frame.Line(3);
  OwnSet(self, s_ctrlDesfoque, QJRValue(0.0));
  OwnSet(self, s_ctrlMouseXPrev, s_ctrlMouseX.Get(self));
  OwnSet(self, s_ctrlMouseYPrev, s_ctrlMouseY.Get(self));
  OwnSet(self, s_ctrlMouseMoved, QJRValue(false));
  frame.Line(4);
  OwnSet(self, s_ctrlDay, CtrlCreateSlot(self, other, kFocusDaySlot));
  OwnSet(self, s_ctrlNight, CtrlCreateSlot(self, other, kFocusNightSlot));
  OwnSet(self, s_ctrlSpecial, CtrlCreateSlot(self, other, kFocusSpecialSlot));
  frame.Line(7);
  // The manager's Create set its slots to none; they are told here.
  QJRValue zero(0.0), slotsLayer("UI_Entalhes"), kinds(PlanObjectIndex(self, other, PlanObject::kKinds));
  const QJRValue manager = Call(s_ctrlCreateLayer, self, other, {&zero, &zero, &slotsLayer, &kinds});
  for (QJMemberName* slot : {&s_ctrlDay, &s_ctrlNight, &s_ctrlSpecial})
    SetTargetVariable(manager, *slot, OwnGet(self, *slot));
  frame.Line(8);
  // Last: the popup's own slots read the three real ones as they are made.
  QJRValue popupLayer("UI_Plano_2"), popup(PlanObjectIndex(self, other, PlanObject::kPopup));
  Call(s_ctrlCreateLayer, self, other, {&zero, &zero, &popupLayer, &popup});
}

void kzl_Object_obj_planejamento_controller_Step_1(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_planejamento_controller_Step_1", 1);
  const double room = s_ctrlRoom.Get(self).asReal();
  if (room == kPlanBattleRoomIndex) {
    CallGlobal(self, other, s_ctrlNext);
    CtrlSetRoomPersistent(self, false);
    Call(s_ctrlDestroy, self, other);
    // The rest of the event still runs in this step.
  } else if (room != kPlanRoomIndex) {
    // Planning was left another way than back to the battle: the timeline
    // belongs to a battle no longer running, so it is not advanced.
    QJRValue index(room);
    const QJRValue name = Call(s_ctrlRoomName, self, other, {&index});
    DebugLine(self, other,
              "The planning controller ends in room " + Text(self, other, name) + " (" +
                  Text(self, other, index) + "), not the battle: the turn is not advanced.");
    Call(s_ctrlDestroy, self, other);
    return;
  }
  frame.Line(2);
  const QJRValue mouseX = s_ctrlMouseX.Get(self), mouseY = s_ctrlMouseY.Get(self);
  OwnSet(
      self, s_ctrlMouseMoved,
      QJRValue(PlanMouseUsed(self, other, OwnGet(self, s_ctrlMouseXPrev), OwnGet(self, s_ctrlMouseYPrev))));
  frame.Line(3);
  OwnSet(self, s_ctrlMouseXPrev, mouseX);
  OwnSet(self, s_ctrlMouseYPrev, mouseY);
  frame.Line(4);
  const bool popup = !Equal(OwnGet(self, s_ctrlPopupOwner), QJRValue(kPlanNoone));
  QJRValue from = OwnGet(self, s_ctrlDesfoque), to(popup ? kCtrlBlurOpen : 0.0), seconds(kCtrlBlurSeconds);
  frame.Line(5);
  OwnSet(self, s_ctrlDesfoque, CallGlobal(self, other, s_ctrlLerp, {&from, &to, &seconds}));
  frame.Line(6);
  QJRValue layer("Blur_UI");
  QJRValue fx = Call(s_ctrlLayerGetFx, self, other, {&layer});
  if (Equal(fx, QJRValue(-1.0))) return;
  QJRValue parameter("g_Radius"), radius = OwnGet(self, s_ctrlDesfoque);
  Call(s_ctrlFxSetParameter, self, other, {&fx, &parameter, &radius});
}

// The room darkened behind an open popup, one pixel past each side.
void kzl_Object_obj_planejamento_controller_Draw_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_planejamento_controller_Draw_0", 1);
  QJRValue colour(kCtrlDarkening);
  Call(s_ctrlSetColour, self, other, {&colour});
  frame.Line(2);
  QJRValue alpha = OwnGet(self, s_ctrlDesfoque) / QJRValue(kCtrlDarkeningDivisor);
  Call(s_ctrlSetAlpha, self, other, {&alpha});
  frame.Line(3);
  QJRValue left(-1.0), top(-1.0), right = s_ctrlRoomWidth.Get(self) + QJRValue(1.0),
                                  bottom = s_ctrlRoomHeight.Get(self) + QJRValue(1.0), outline(false);
  Call(s_ctrlRectangle, self, other, {&left, &top, &right, &bottom, &outline});
  frame.Line(4);
  QJRValue opaque(1.0);
  Call(s_ctrlSetAlpha, self, other, {&opaque});
}
