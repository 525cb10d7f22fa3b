// obj_planejamento_ativar_carta: a card slot of the planning screen. Its
// botao_id tells its role: 21, 22 and 23 are the real day, night and special
// slots the controller makes, which hold at most one card each; 25, 26 and 27
// are the two-step popup's proxies, which hold nothing and put the popup's
// pre-selected card into the real slot of their role. The slot takes the
// focus under the mouse, moves it on direction commands, and on confirm gives
// its card back to the hand (real) or places the popup's card (proxy).
#include "Files/Code/GameCodeApi.h"
#include "game/code/presentation/Presentation.h"
#include "game/code/slots/Slots.h"
#include "game/code/system/CodeValues.h"
#include "game/code/system/Utilitarios.h"
#include "game/code/world/WorldInstances.h"

using namespace game_code;

// Takes one card slot from creation through input. Create uses botao_id to pick the slot's place
// and markers, binds the geometry and card methods on the instance, and links a proxy to its real
// slot through meu_slot_real. Step then handles mouse, confirm, forward, backward and down in that
// order; a confirm runs the deselect method on a real slot and the select method on a proxy. A
// held card is recorded twice, in the slot's carta_encaixada and in the acting player's entry of
// the hand's cartas_encaixadas, and the two must change together. A proxy's placement finishes one
// step later in Alarm 0.
RValue& kzl_Script_slot_x_meio(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
RValue& kzl_Script_slot_y_meio(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
RValue& kzl_Script_slot_x_encaixe(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
RValue& kzl_Script_slot_y_encaixe(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
RValue& kzl_Script_slot_raio(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
RValue& kzl_Script_encaixar_carta(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
RValue& kzl_Script_acao_do_botao_planejamento_desselecionar_carta(CInstance* self, CInstance* other,
                                                                  RValue& result, int argc, RValue** args);
RValue& kzl_Script_acao_do_botao_planejamento_selecionar_carta(CInstance* self, CInstance* other, RValue& result,
                                                               int argc, RValue** args);

namespace {

constexpr double kSlotSprite = 727;
// Offsets from the camera and the screen stack.
constexpr double kSlotDayX = -1060, kSlotNightX = -395, kSlotSpecialX = -395;
// The screens are stacked 2560 apart, and y_telas shifts the whole stack. With cam_y and y_telas
// at 0 a day slot starts at -663 + 2560 = 1897; when y_telas reaches -2560 it stands at -663, in
// its place beside the camera.
constexpr double kSlotY = -663, kSlotSecondScreen = 2560, kSlotThirdScreen = 5120;
// The snap zone's centre and the slotted card's place, from the slot's x, y.
constexpr double kSlotMiddleX = 410, kSlotMiddleY = 490, kSlotCardX = 220, kSlotCardY = 255;
constexpr double kSlotRadiusMobile = 150, kSlotRadius = 250;
// The period markers' sprite pairs.
constexpr double kSlotDayMarker = 680, kSlotNightMarker = 678;

QJBuiltin s_slotInherited("event_inherited");
QJBuiltin s_slotArrayPush("array_push");

QJMemberName s_slotBotaoId("botao_id"), s_slotPai("pai"), s_slotCarta("carta_encaixada"),
    s_slotReal("meu_slot_real"), s_slotSprPersonagem("spr_identifica_slot_personagem"),
    s_slotSprTurno("spr_identifica_turno");
QJMemberName s_slotX("x"), s_slotY("y"), s_slotImageIndex("image_index"), s_slotImageSpeed("image_speed");
QJMemberName s_slotXMeio("x_meio"), s_slotYMeio("y_meio"), s_slotXEncaixe("x_encaixe"),
    s_slotYEncaixe("y_encaixe"), s_slotRaio("raio"), s_slotEncaixar("encaixar_carta"),
    s_slotDesselecionar("acao_do_botao_planejamento_desselecionar_carta"),
    s_slotSelecionar("acao_do_botao_planejamento_selecionar_carta");
QJMemberName s_slotCamX("cam_x"), s_slotCamY("cam_y"), s_slotYTelas("y_telas");
QJMemberName s_slotSubetapa("planejamento_subetapa"), s_slotEmPopup("em_popup_de"),
    s_slotBlock("check_block_pupup"), s_slotDia("slot_carta_dia"), s_slotNoite("slot_carta_noite"),
    s_slotEspecial("slot_carta_especial");
QJMemberName s_slotEncaixadas("cartas_encaixadas"), s_slotDragging("carta_selecionada_is_dragging"),
    s_slotPrimeira("carta_selecionar_primeira");
QJMemberName s_slotGrande("estou_grande"), s_slotPreSelecionada("carta_pre_selecionada");
QJMemberName s_slotPlayer("player_interacted"), s_slotPause("in_pause_any"), s_slotMobile("is_mobile_device");
QJMemberName s_slotPersonagem("personagem_jogador");
QJMemberName s_slotMarkerDay("conteudo_personagens_jogaveis_get_spr_dia_planejamento_identifica_slot"),
    s_slotMarkerNight("conteudo_personagens_jogaveis_get_spr_noite_planejamento_identifica_slot");

enum class SlotRole { kDay, kNight, kSpecial, kNone };

// A real slot and its proxy share a role, so Create gives both the same place and markers. An id
// outside the six listed here gets kNone.
SlotRole RoleOf(double id) {
  if (id == kFocusDaySlot || id == kFocusDayProxy) return SlotRole::kDay;
  if (id == kFocusNightSlot || id == kFocusNightProxy) return SlotRole::kNight;
  if (id == kFocusSpecialSlot || id == kFocusSpecialProxy) return SlotRole::kSpecial;
  return SlotRole::kNone;
}

double SlotId(CInstance* self) { return OwnGet(self, s_slotBotaoId).asReal(); }
bool SlotIsReal(double id) { return id == kFocusDaySlot || id == kFocusNightSlot || id == kFocusSpecialSlot; }
bool SlotIsProxy(double id) { return id == kFocusDayProxy || id == kFocusNightProxy || id == kFocusSpecialProxy; }

// The pair {-1, -1} stands for no marker: Draw compares the chosen entry with -1 before it draws
// anything.
QJRValue SlotPair(CInstance* self, CInstance* other, double first, double second) {
  QJRValue pair = NewArray(self, other, 2);
  QJArraySet(pair, 0, QJRValue(first));
  QJArraySet(pair, 1, QJRValue(second));
  return pair;
}

// The acting player's character marker for the period.
QJRValue SlotCharacterMarker(CInstance* self, CInstance* other, QJMemberName& getter) {
  // player_interacted must be a valid index into personagem_jogador. Create calls this once and
  // stores the result, so the marker belongs to whoever was acting when the slot was made.
  const QJRValue characters = Global(s_slotPersonagem);
  QJRValue character(characters[Global(s_slotPlayer).asInt32()]);
  return CallGlobal(self, other, getter, {&character});
}

// The hand holder's cartas_encaixadas entry of the acting player.
QJRValue SlotSlotted(CInstance* self, CInstance* other) {
  // Neither caller writes the list back after array_push or array_remove, so both depend on this
  // value referring to the hand's own array and not to a copy.
  const QJRValue all = PlanGet(self, other, PlanObject::kHand, s_slotEncaixadas);
  return QJRValue(all[Global(s_slotPlayer).asInt32()]);
}

double SlotNumber(CInstance* self, QJMemberName& name) { return OwnGet(self, name).asReal(); }

// The focus move of a forward, backward or down command; -1 when the id
// has no move.
double SlotForward(double id) {
  // Day leads to night and night to the day banner, while the special slot, on a screen of its
  // own, goes to the banner at once. The proxies follow the same pattern but end at the popup's
  // back button.
  switch (static_cast<int>(id)) {
    case kFocusDaySlot: return kFocusNightSlot;
    case kFocusNightSlot: return kFocusDayBanner;
    case kFocusSpecialSlot: return kFocusDayBanner;
    case kFocusDayProxy: return kFocusNightProxy;
    case kFocusNightProxy: return kFocusPopupBack;
    case kFocusSpecialProxy: return kFocusPopupBack;
    default: return -1;
  }
}
double SlotBackward(double id, bool up) {
  switch (static_cast<int>(id)) {
    case kFocusDaySlot: return kFocusNone;
    case kFocusNightSlot: return kFocusDaySlot;
    case kFocusSpecialSlot: return kFocusNone;
    case kFocusDayProxy: return kFocusPopupBack;
    // The one id for which the command matters: up leaves the row for the back button, while left
    // and previous step to the day proxy on its left.
    case kFocusNightProxy: return up ? kFocusPopupBack : kFocusDayProxy;
    case kFocusSpecialProxy: return kFocusPopupBack;
    default: return -1;
  }
}

// Both callers give the hand the focus first and then have it choose its first card.
void SlotHandSelectsFirst(CInstance* self, CInstance* other) {
  PlanCallObject(self, other, PlanObject::kHand, s_slotPrimeira);
}

}  // namespace

// Runs before Create, as GameMaker's Pre-Create event does, so that botao_id has a value when
// Create derives the role from it. A slot whose creator sets no id becomes a day slot.
void kzl_Object_obj_planejamento_ativar_carta_PreCreate_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_planejamento_ativar_carta_PreCreate_0", 1);
  QJRValue ignored;
  s_slotInherited.Call(self, other, ignored, {});
  OwnSet(self, s_slotBotaoId, QJRValue(double(kFocusDaySlot)));
  OwnSet(self, s_slotPai, QJRValue(kPlanNoone));
}

// botao_id must have its final value before this runs. The markers and the link to the real slot
// are worked out here once, so a later change of the id would leave them with the old role.
void kzl_Object_obj_planejamento_ativar_carta_Create_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_planejamento_ativar_carta_Create_0", 1);
  QJRValue sprite(kSlotSprite), ignored;
  RValue* arguments[] = {&sprite};
  kzl_Script_texture_size_init(self, other, ignored, 1, arguments);
  // A speed of 0 holds the sprite on frame 0, so the slot does not animate.
  OwnSet(self, s_slotImageIndex, QJRValue(0.0));
  OwnSet(self, s_slotImageSpeed, QJRValue(0.0));
  frame.Line(3);
  const double camX = Global(s_slotCamX).asReal(), camY = Global(s_slotCamY).asReal();
  const double yTelas = PlanGet(self, other, PlanObject::kBackground, s_slotYTelas).asReal();
  double x = 0, y = 0;
  QJRValue character = SlotPair(self, other, -1, -1), period = SlotPair(self, other, -1, -1);
  switch (RoleOf(SlotId(self))) {
    case SlotRole::kDay:
      x = camX + kSlotDayX;
      y = camY + kSlotY + yTelas + kSlotSecondScreen;
      character = SlotCharacterMarker(self, other, s_slotMarkerDay);
      // Entry 0 serves ram_texture_size 0 and entry 1 the larger textures: the day pair is {680,
      // 681}, and Draw indexes it with that global.
      period = SlotPair(self, other, kSlotDayMarker, kSlotDayMarker + 1);
      break;
    case SlotRole::kNight:
      x = camX + kSlotNightX;
      y = camY + kSlotY + yTelas + kSlotSecondScreen;
      character = SlotCharacterMarker(self, other, s_slotMarkerNight);
      period = SlotPair(self, other, kSlotNightMarker, kSlotNightMarker + 1);
      break;
    case SlotRole::kSpecial:
      // Neither marker is set here, so both pairs keep -1 and Draw skips them for the special
      // slot.
      x = camX + kSlotSpecialX;
      y = camY + kSlotY + yTelas + kSlotThirdScreen;
      break;
    case SlotRole::kNone:
      break;
  }
  OwnSet(self, s_slotSprPersonagem, character);
  OwnSet(self, s_slotSprTurno, period);
  frame.Line(4);
  // This place lasts until the slot is first drawn, when Draw starts to rewrite x and y each
  // frame. A proxy is not drawn while the popup is closed, so it keeps these values until then.
  OwnSet(self, s_slotX, QJRValue(x));
  OwnSet(self, s_slotY, QJRValue(y));
  frame.Line(5);
  // As methods, these work from x and y at the moment of the call and so follow the slot as Draw
  // moves it with the camera. Numbers stored here would go stale.
  BindOwnMethod(self, s_slotXMeio, kzl_Script_slot_x_meio);
  BindOwnMethod(self, s_slotYMeio, kzl_Script_slot_y_meio);
  BindOwnMethod(self, s_slotXEncaixe, kzl_Script_slot_x_encaixe);
  BindOwnMethod(self, s_slotYEncaixe, kzl_Script_slot_y_encaixe);
  BindOwnMethod(self, s_slotRaio, kzl_Script_slot_raio);
  frame.Line(6);
  // kPlanNoone means an empty slot in the first field and "not a proxy" in the second. Draw relies
  // on the second to tell whether to show the slot's own card or the real slot's.
  OwnSet(self, s_slotCarta, QJRValue(kPlanNoone));
  OwnSet(self, s_slotReal, QJRValue(kPlanNoone));
  frame.Line(7);
  QJMemberName* real = nullptr;
  switch (static_cast<int>(SlotId(self))) {
    case kFocusDayProxy: real = &s_slotDia; break;
    case kFocusNightProxy: real = &s_slotNoite; break;
    case kFocusSpecialProxy: real = &s_slotEspecial; break;
    default: break;
  }
  // The reference is read once and kept, so the controller's slot variables must already hold the
  // real slots when a proxy is created.
  if (real != nullptr) OwnSet(self, s_slotReal, PlanGet(self, other, PlanObject::kController, *real));
  frame.Line(8);
  BindOwnMethod(self, s_slotEncaixar, kzl_Script_encaixar_carta);
  BindOwnMethod(self, s_slotDesselecionar, kzl_Script_acao_do_botao_planejamento_desselecionar_carta);
  BindOwnMethod(self, s_slotSelecionar, kzl_Script_acao_do_botao_planejamento_selecionar_carta);
}

// The centre of the zone in which a card snaps to the slot: at x = -1060 it lies at -1060 + 410 =
// -650.
RValue& kzl_Script_slot_x_meio(CInstance* self, CInstance*, RValue& result, int, RValue**) {
  return Return(result, QJRValue(SlotNumber(self, s_slotX) + kSlotMiddleX));
}
RValue& kzl_Script_slot_y_meio(CInstance* self, CInstance*, RValue& result, int, RValue**) {
  return Return(result, QJRValue(SlotNumber(self, s_slotY) + kSlotMiddleY));
}
// Where the held card is drawn, which is not the snap centre: at x = -1060 the card stands at
// -840. Draw asks for this point for both the card and its halo.
RValue& kzl_Script_slot_x_encaixe(CInstance* self, CInstance*, RValue& result, int, RValue**) {
  return Return(result, QJRValue(SlotNumber(self, s_slotX) + kSlotCardX));
}
RValue& kzl_Script_slot_y_encaixe(CInstance* self, CInstance*, RValue& result, int, RValue**) {
  return Return(result, QJRValue(SlotNumber(self, s_slotY) + kSlotCardY));
}
// The snap radius: smaller under a finger's coarser aim.
RValue& kzl_Script_slot_raio(CInstance*, CInstance*, RValue& result, int, RValue**) {
  return Return(result, QJRValue(Global(s_slotMobile).asBool() ? kSlotRadiusMobile : kSlotRadius));
}

// encaixar_carta(carta): the slot holds the card; the caller lists it.
RValue& kzl_Script_encaixar_carta(CInstance* self, CInstance*, RValue& result, int argc, RValue** args) {
  QJStackFrame frame("kzl_Script_encaixar_carta", 1);
  // Any card already here is overwritten without being given back, so a caller must empty an
  // occupied slot first.
  OwnSet(self, s_slotCarta, QJRValue(QJArgument(argc, args, 0)));
  return ReturnUndefined(result);
}

// Gives the slotted card back to the hand: the card leaves the acting
// player's slotted list and the slot is empty. Nothing changes while the
// offer is shown.
RValue& kzl_Script_acao_do_botao_planejamento_desselecionar_carta(CInstance* self, CInstance* other,
                                                                  RValue& result, int, RValue**) {
  QJStackFrame frame("kzl_Script_acao_do_botao_planejamento_desselecionar_carta", 1);
  // The return comes before either record is touched, so the slot and the player's list still
  // agree.
  if (Equal(PlanGet(self, other, PlanObject::kController, s_slotSubetapa), QJRValue(0.0)))
    return ReturnUndefined(result);
  frame.Line(2);
  // The card is read before the slot is cleared below, because array_remove needs it to find the
  // entry. Step calls this without checking for a card, so for an empty slot the value passed is
  // kPlanNoone.
  QJRValue slotted = SlotSlotted(self, other), card = OwnGet(self, s_slotCarta), ignored;
  RValue* arguments[] = {&slotted, &card};
  kzl_Script_array_remove(self, other, ignored, 2, arguments);
  frame.Line(3);
  OwnSet(self, s_slotCarta, QJRValue(kPlanNoone));
  return ReturnUndefined(result);
}

// On a proxy: the popup's pre-selected card goes into the real slot of the
// proxy's role (whose card goes back to the hand), the popup closes, and one
// step later the hand takes the focus. While the popup shows its card
// enlarged the input is handed back untouched.
RValue& kzl_Script_acao_do_botao_planejamento_selecionar_carta(CInstance* self, CInstance* other,
                                                               RValue& result, int, RValue**) {
  QJStackFrame frame("kzl_Script_acao_do_botao_planejamento_selecionar_carta", 1);
  if (PlanGet(self, other, PlanObject::kPopup, s_slotGrande).asBool()) {
    // Step took the input just before calling, so it is released here; otherwise the confirm would
    // be used up although nothing was done.
    PlanTakeInput(false);
    return ReturnUndefined(result);
  }
  frame.Line(2);
  // Only a proxy has an instance here, since a real slot keeps kPlanNoone. Step checks SlotIsProxy
  // before it calls.
  const QJRValue real = OwnGet(self, s_slotReal);
  // This has to come before encaixar_carta, which would overwrite the old card and leave it in the
  // player's list with no slot holding it.
  if (!Equal(TargetVariable(real, s_slotCarta), QJRValue(kPlanNoone)))
    PlanCallMember(self, other, real, s_slotDesselecionar);
  frame.Line(3);
  // Read into a local because the popup's variable is cleared below, and the same card has to go
  // to both the slot and the list.
  QJRValue card = PlanGet(self, other, PlanObject::kPopup, s_slotPreSelecionada);
  PlanCallMember(self, other, real, s_slotEncaixar, {&card});
  frame.Line(5);
  QJRValue slotted = SlotSlotted(self, other);
  // encaixar_carta sets only the slot's own variable. Without this push the slot would hold a card
  // that the acting player's list does not show.
  Call(s_slotArrayPush, self, other, {&slotted, &card});
  frame.Line(6);
  PlanSetFocus(self, other, kFocusNone);
  PlanSet(self, other, PlanObject::kPopup, s_slotPreSelecionada, QJRValue(kPlanNoone));
  // This closes the popup as far as Draw is concerned: em_popup_de no longer equals the popup's
  // id, so the proxies hide and the real slots show again.
  PlanSet(self, other, PlanObject::kController, s_slotEmPopup, QJRValue(kPlanNoone));
  frame.Line(7);
  // An alarm of 1 fires in the next step. Until then this code leaves the hand without the focus,
  // so the confirm that placed the card is no longer a fresh press when the hand receives it.
  SetAlarm(self, 0, 1);
  return ReturnUndefined(result);
}

// One step after a proxy placed a card: the focus goes to the hand.
void kzl_Object_obj_planejamento_ativar_carta_Alarm_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_planejamento_ativar_carta_Alarm_0", 1);
  PlanSetFocus(self, other, kFocusHand);
  SlotHandSelectsFirst(self, other);
}

// Each stage asks PlanFocused again because an earlier one may have changed the answer. A slot
// that gains the focus from the mouse can be confirmed in the same step, and once a command has
// moved the focus to another id the later stages no longer apply.
void kzl_Object_obj_planejamento_ativar_carta_Step_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_planejamento_ativar_carta_Step_0", 1);
  if (PlanInputTaken() || Global(s_slotPause).asBool()) return;
  QJRValue pai = OwnGet(self, s_slotPai);
  // The block check is given pai and not the slot's own id, so a slot is judged by what it belongs
  // to.
  if (PlanCallObject(self, other, PlanObject::kController, s_slotBlock, {&pai}).asBool()) return;
  const double id = SlotId(self);
  frame.Line(1);
  if (PlanMouseActive(self, other)) {
    if (PlanMouseInside(self)) {
      // A card on its way to a slot keeps the focus where it is.
      if (Equal(PlanGet(self, other, PlanObject::kHand, s_slotDragging), QJRValue(0.0))) {
        PlanSetFocus(self, other, id);
        // This stops objects that check PlanInputTaken later in the step, but not this slot, whose
        // own check has passed: a click is still handled below.
        PlanTakeInput();
      }
    } else if (PlanFocused(self, other, id)) {
      // Reached only while this slot has the focus, so a mouse outside it does not clear the focus
      // of another item.
      PlanSetFocus(self, other, kFocusNone);
      PlanTakeInput();
    }
  }
  frame.Line(2);
  if (PlanFocused(self, other, id) &&
      (PlanCommand(self, other, kCmdConfirm, kModePressed) || PlanCommand(self, other, kCmdMouse, kModeReleased))) {
    // Taken before the action because the select method may release it again; in the reverse order
    // that release would be undone.
    PlanTakeInput();
    QJRValue ignored;
    if (SlotIsReal(id)) kzl_Script_acao_do_botao_planejamento_desselecionar_carta(self, other, ignored, 0, nullptr);
    if (SlotIsProxy(id)) kzl_Script_acao_do_botao_planejamento_selecionar_carta(self, other, ignored, 0, nullptr);
  }
  frame.Line(3);
  if (PlanFocused(self, other, id) &&
      (PlanCommand(self, other, kCmdRight, kModePressed) || PlanCommand(self, other, kCmdNext, kModePressed))) {
    const double next = SlotForward(id);
    // For -1 the focus stays where it is, yet the command still uses up the input.
    if (next >= 0) PlanSetFocus(self, other, next);
    PlanTakeInput();
  }
  frame.Line(4);
  if (PlanFocused(self, other, id)) {
    const bool left = PlanCommand(self, other, kCmdLeft, kModePressed);
    // Left wins when both are pressed, so the night proxy then goes to the day proxy and not to
    // the back button.
    const bool up = !left && PlanCommand(self, other, kCmdUp, kModePressed);
    if (left || up || PlanCommand(self, other, kCmdPrevious, kModePressed)) {
      const double previous = SlotBackward(id, up);
      if (previous >= 0) PlanSetFocus(self, other, previous);
      PlanTakeInput();
    }
  }
  frame.Line(5);
  if (PlanFocused(self, other, id) && PlanCommand(self, other, kCmdDown, kModePressed)) {
    // Down leaves the row: a real slot leads to the hand, a proxy to the popup's back button. Any
    // other id keeps the focus, but the input is taken all the same.
    if (SlotIsReal(id)) {
      PlanSetFocus(self, other, kFocusHand);
      SlotHandSelectsFirst(self, other);
    } else if (SlotIsProxy(id)) {
      PlanSetFocus(self, other, kFocusPopupBack);
    }
    PlanTakeInput();
  }
}
