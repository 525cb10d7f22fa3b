// Helpers the planning slots' files share (not a script of the game).
#include "game/code/slots/Slots.h"

#include "game/code/system/CodeValues.h"
#include "game/code/world/WorldInstances.h"

namespace {

QJBuiltin s_slotsAssetGetIndex("asset_get_index");
QJBuiltinVariable s_slotsMouseX("mouse_x");
QJBuiltinVariable s_slotsMouseY("mouse_y");

QJMemberName s_slotsFocus("botao_selecionado");
QJMemberName s_slotsMouseMoved("mouse_moveu");
QJMemberName s_slotsTaken("ui_clicou_nesse_step");
QJMemberName s_slotsPlayer("player_interacted");
QJMemberName s_slotsCheck("comando_check");
QJMemberName s_slotsClicked("comando_player_clicked");
QJMemberName s_slotsBboxLeft("bbox_left"), s_slotsBboxRight("bbox_right"), s_slotsBboxTop("bbox_top"),
    s_slotsBboxBottom("bbox_bottom");

// Indexed by the value of PlanObject, so a name's place here must match its enumerator: kHand is 1
// and picks obj_planejamento_mao_cartas.
const char* const kSlotsObjectNames[] = {
    "obj_planejamento_controller",
    "obj_planejamento_mao_cartas",
    "obj_planejamento_selecionar_carta_em_duas_etapas",
    "obj_planejamento_background",
    "obj_planejamento_ativar_carta",
    "obj_planejamento_gerir_cartas_selecionadas",
    "obj_planejamento_botao_ativar_cartas",
};
// Catches a name added or dropped on one side only. Two swapped names would still pass, so the
// order has to be kept by hand.
static_assert(sizeof(kSlotsObjectNames) / sizeof(kSlotsObjectNames[0]) ==
              static_cast<size_t>(game_code::PlanObject::kCount));

}  // namespace

namespace game_code {

double PlanObjectIndex(CInstance* self, CInstance* other, PlanObject object) {
  // Found once: the game data's objects do not change while it runs.
  static double indices[static_cast<int>(PlanObject::kCount)] = {};
  // A flag of its own, since 0 counts as a found index and so cannot mark an entry not looked up
  // yet.
  static bool found[static_cast<int>(PlanObject::kCount)] = {};
  const int i = static_cast<int>(object);
  if (!found[i]) {
    QJRValue name(kSlotsObjectNames[i]);
    indices[i] = Call(s_slotsAssetGetIndex, self, other, {&name}).asReal();
    // A negative answer is not remembered, so the name is looked up again at the next call.
    found[i] = indices[i] >= 0;
  }
  return indices[i];
}

QJRValue PlanGet(CInstance* self, CInstance* other, PlanObject object, QJMemberName& name) {
  // Widgets read the controller this way dozens of times a frame: the
  // object's index as a plain number, read into the answer in place.
  RValue target;
  RValue_SetReal(&target, PlanObjectIndex(self, other, object));
  QJRValue value;
  QJKZL_Variable_GetValue(target, name.Id(), ARRAY_INDEX_NO_INDEX, &value);
  return value;
}

void PlanSet(CInstance* self, CInstance* other, PlanObject object, QJMemberName& name, const QJRValue& value) {
  SetTargetVariable(QJRValue(PlanObjectIndex(self, other, object)), name, value);
}

// Reads the member first, then calls the method found there. Only pointers are handed on, so the
// caller's argument values must live until the call returns.
QJRValue PlanCallMember(CInstance* self, CInstance* other, const RValue& target, QJMemberName& name,
                        std::initializer_list<RValue*> arguments) {
  QJRValue method = TargetVariable(target, name);
  RValue* pointers[4] = {};
  int n = 0;
  // Stops at the size of pointers; a fifth argument would be left out, not written past the end.
  for (RValue* argument : arguments)
    if (n < 4) pointers[n++] = argument;
  QJRValue answer;
  QJKZL_CallMethod(self, other, answer, n, &method, pointers);
  return answer;
}

QJRValue PlanCallObject(CInstance* self, CInstance* other, PlanObject object, QJMemberName& name,
                        std::initializer_list<RValue*> arguments) {
  // The temporary holding the index lives until the whole return expression is done, so the
  // reference to it stays valid through the call.
  return PlanCallMember(self, other, QJRValue(PlanObjectIndex(self, other, object)), name, arguments);
}

void BindOwnMethod(CInstance* self, QJMemberName& name, PFUNC_QJC function) {
  QJRValue bound;
  // Tied to self, so the function runs on this instance whoever calls it; BindGlobalFunction
  // passes no instance instead.
  QJSetScriptRef(&bound, function, AsObject(self));
  OwnSet(self, name, bound);
}

bool PlanFocused(CInstance* self, CInstance* other, double focus) {
  return Equal(PlanGet(self, other, PlanObject::kController, s_slotsFocus), QJRValue(focus));
}

void PlanSetFocus(CInstance* self, CInstance* other, double focus) {
  PlanSet(self, other, PlanObject::kController, s_slotsFocus, QJRValue(focus));
}

// Reading leaves the flag as it is; it stays set until PlanTakeInput(false) or another writer of
// the global clears it.
bool PlanInputTaken() { return Global(s_slotsTaken).asBool(); }
void PlanTakeInput(bool taken) { SetGlobal(s_slotsTaken, QJRValue(taken)); }

bool PlanCommand(CInstance* self, CInstance* other, double command, double mode) {
  // The acting player is read from the global at each call, so the answer follows a change of
  // player at once.
  QJRValue player = Global(s_slotsPlayer), which(command), how(mode);
  return CallGlobal(self, other, s_slotsCheck, {&player, &which, &how}).asBool();
}

bool PlanMouseActive(CInstance* self, CInstance* other) {
  // The player test comes first; the controller is not read when another player clicked.
  if (!Equal(CallGlobal(self, other, s_slotsClicked), Global(s_slotsPlayer))) return false;
  return PlanGet(self, other, PlanObject::kController, s_slotsMouseMoved).asBool();
}

bool PlanMouseInside(CInstance* self) {
  const double mx = s_slotsMouseX.Get(self).asReal(), my = s_slotsMouseY.Get(self).asReal();
  // Edges count as outside: with left 10 and right 20, an x of 10 or 20 fails and 11 passes. A box
  // without width or height therefore holds no point.
  return mx > OwnGet(self, s_slotsBboxLeft).asReal() && mx < OwnGet(self, s_slotsBboxRight).asReal() &&
         my > OwnGet(self, s_slotsBboxTop).asReal() && my < OwnGet(self, s_slotsBboxBottom).asReal();
}

const QJRValue& PeriodDay() {
  // Made at the first call and never deleted, so the reference stays valid for as long as the
  // program runs and no destructor touches the runtime at exit. The two below work the same way.
  static const QJRValue* text = new QJRValue("Dia");
  return *text;
}
const QJRValue& PeriodNight() {
  static const QJRValue* text = new QJRValue("Noite");
  return *text;
}
const QJRValue& PeriodPlanning() {
  static const QJRValue* text = new QJRValue("Planejamento");
  return *text;
}

}  // namespace game_code
