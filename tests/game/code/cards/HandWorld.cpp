#include "tests/game/code/cards/HandWorld.h"

#include <array>
#include <cstdio>
#include <utility>

#include "Files/Code/GameCodeApi.h"
#include "Files/Code/ScriptRef.h"
#include "Files/Function/Interaction/InputBuiltins.h"
#include "Files/Step/Step.h"
#include "Files/Variable/BuiltInVariables.h"
#include "Files/Variable/GlobalVariables.h"
#include "game/code/system/CodeValues.h"
#include "game/code/world/WorldInstances.h"

namespace hand_world {

namespace {

using game_world::Builtin;

// A name's place here is its Object value: AddHandWorld adds the objects in this order and SetUp
// pairs name i with ObjectIndex(Object(i)). Changing the order without the enum would make Create
// build the wrong object.
const char* const kNeighbourNames[] = {"obj_planejamento_controller",
                                       "obj_planejamento_gerir_cartas_selecionadas",
                                       "obj_planejamento_botao_ativar_cartas",
                                       "obj_planejamento_selecionar_carta_em_duas_etapas",
                                       "obj_planejamento_ativar_carta",
                                       "obj_efeitos_controle",
                                       "obj_planejamento_mao_cartas",
                                       "obj_planejamento_background",
                                       "obj_planejamento_visores"};

std::string Shown(const RValue& value) { return game_world::Show(value); }

// The logging doubles: one wrapper per slot, each knowing its slot.
constexpr int kLoggedSlots = 16;
// One replaced global. A null answer makes the wrapper return an undefined value, and original is
// what the destructor puts back.
struct LoggedSlot {
  std::string name;
  LoggedGlobals::Answer answer = nullptr;
  QJRValue original;
};
// The position in this list is the wrapper's number, so entries are only appended or cleared
// together. The list is shared by the whole file, so one LoggedGlobals may live at a time.
std::vector<LoggedSlot>& Slots() {
  static std::vector<LoggedSlot> slots;
  return slots;
}
// A PFUNC_QJC carries no data, so the slot number is a template argument: each number gives a
// separate function that finds its own name and answer.
template <int kSlot>
RValue& LoggedWrapper(CInstance*, CInstance*, RValue& result, int argc, RValue** args) {
  // A script may still hold the method after the slots were cleared; the call then leaves result
  // as it was and logs nothing.
  if (kSlot >= int(Slots().size())) return result;
  const LoggedSlot& slot = Slots()[kSlot];
  std::string line = slot.name + "(";
  for (int i = 0; i < argc; ++i) line += (i > 0 ? ", " : "") + Shown(QJArgument(argc, args, i));
  // Logged before the answer runs, so anything the answer logs itself comes after this line. The
  // form is name(a, b), which Only() cuts at the first bracket.
  game_world::LogCall(line + ")");
  const QJRValue answer = slot.answer != nullptr ? slot.answer(argc, args) : QJRValue();
  return game_code::Return(result, answer);
}
// Expands the numbers 0 to 15 into one wrapper address each, so that element k of the array is the
// wrapper for slot k.
template <int... kSlot>
std::array<PFUNC_QJC, kLoggedSlots> MakeLoggedWrappers(std::integer_sequence<int, kSlot...>) {
  return {&LoggedWrapper<kSlot>...};
}
const std::array<PFUNC_QJC, kLoggedSlots>& LoggedWrappers() {
  static const auto wrappers = MakeLoggedWrappers(std::make_integer_sequence<int, kLoggedSlots>{});
  return wrappers;
}

std::set<int> s_held, s_pressed, s_released;
double s_mouseX = 0, s_mouseY = 0;
std::set<double> s_unselectable;
HandTest::SlotPlace s_places[3];
std::vector<std::string> s_snaps;
int64_t s_savedDeltaTime = 0;
// Stays -1 until AddHandWorld has run; object indices worked out before that are meaningless.
int s_firstObject = -1;

CInstance* InstanceOf(const QJRValue& id) { return AsInstance(game_code::LiveInstance(id)); }

QJRValue Field(const QJRValue& target, const char* name) {
  QJMemberName member(name);
  return game_code::TargetVariable(target, member);
}
void SetField(const QJRValue& target, const char* name, const QJRValue& value) {
  QJMemberName member(name);
  game_code::SetTargetVariable(target, member, value);
}
// Binds the function to the target, which the slot doubles rely on: they read botao_id from self
// to learn which slot they answer for.
void SetMethod(const QJRValue& target, const char* name, PFUNC_QJC function) {
  QJRValue method;
  QJSetScriptRef(&method, function, game_code::LiveInstance(target));
  SetField(target, name, method);
}

// Argument 1 is the command and argument 2 the mode: 1 asks for pressed, 2 for released, and
// anything else or no mode for held. The three sets are independent, so a command that should be
// both pressed and held must be put into both.
RValue& CommandDouble(CInstance*, CInstance*, RValue& result, int argc, RValue** args) {
  const int command = QJRValue(QJArgument(argc, args, 1)).asInt32();
  const int mode = argc > 2 ? QJRValue(QJArgument(argc, args, 2)).asInt32() : 0;
  const std::set<int>& set = mode == 1 ? s_pressed : mode == 2 ? s_released : s_held;
  return game_code::Return(result, QJRValue(set.count(command) != 0));
}
RValue& MouseOwnerDouble(CInstance*, CInstance*, RValue& result, int, RValue**) {
  return game_code::Return(result, QJRValue(0.0));
}
bool MouseXDouble(CInstance*, int, RValue* value) {
  RValue_SetReal(value, s_mouseX);
  return true;
}
bool MouseYDouble(CInstance*, int, RValue* value) {
  RValue_SetReal(value, s_mouseY);
  return true;
}

// The controller's check_block_pupup(instance).
RValue& BlockDouble(CInstance* self, CInstance*, RValue& result, int argc, RValue** args) {
  // Blocked only when a popup is open and belongs to someone else. With em_popup_de at -4 nobody
  // is blocked; with it at slots[0], slots[0] itself passes and slots[1] is blocked.
  const QJRValue open = QJMemberGet(AsObject(self), QJMemberName("em_popup_de").Id());
  const bool blocked =
      !game_code::Equal(open, QJRValue(-4.0)) && !game_code::Equal(open, QJArgument(argc, args, 0));
  return game_code::Return(result, QJRValue(blocked));
}
// check_carta_pode_selecionar(card).
RValue& SelectableDouble(CInstance*, CInstance*, RValue& result, int argc, RValue** args) {
  // The set lists the refused kinds, so while it is empty, as after SetUp, each card can be
  // selected.
  const double kind = Field(QJRValue(QJArgument(argc, args, 0)), "tipo_de_carta").asReal();
  return game_code::Return(result, QJRValue(s_unselectable.count(kind) == 0));
}
// SetUp numbers the slots 21, 22 and 23, which become 0, 1 and 2 here. The result indexes s_places
// unchecked, so self must be one of those three instances.
int SlotIndex(CInstance* self) {
  return QJMemberGet(AsObject(self), QJMemberName("botao_id").Id()).asInt32() - 21;
}
// The place is looked up at each call, so a test can move a slot through Place() in the middle of
// a run.
RValue& SlotMiddleX(CInstance* self, CInstance*, RValue& result, int, RValue**) {
  return game_code::Return(result, QJRValue(s_places[SlotIndex(self)].middleX));
}
RValue& SlotMiddleY(CInstance* self, CInstance*, RValue& result, int, RValue**) {
  return game_code::Return(result, QJRValue(s_places[SlotIndex(self)].middleY));
}
RValue& SlotRadius(CInstance*, CInstance*, RValue& result, int, RValue**) {
  return game_code::Return(result, QJRValue(100.0));
}
RValue& SlotSnapX(CInstance* self, CInstance*, RValue& result, int, RValue**) {
  return game_code::Return(result, QJRValue(s_places[SlotIndex(self)].snapX));
}
RValue& SlotSnapY(CInstance* self, CInstance*, RValue& result, int, RValue**) {
  return game_code::Return(result, QJRValue(s_places[SlotIndex(self)].snapY));
}
// encaixar_carta(card): the slot holds the card.
RValue& SlotSnap(CInstance* self, CInstance*, RValue& result, int argc, RValue** args) {
  const QJRValue card(QJArgument(argc, args, 0));
  // Each snap is recorded as slot and card, such as 1(card), while the field below keeps only the
  // latest. A second snap to the same slot therefore replaces the card but leaves both entries in
  // Snaps().
  s_snaps.push_back(std::to_string(SlotIndex(self)) + "(" + Shown(card) + ")");
  QJMemberSet(AsObject(self), QJMemberName("carta_encaixada").Id(), card);
  return game_code::ReturnUndefined(result);
}

QJRValue Create(Object object) {
  return Builtin("instance_create_depth", {0.0, 0.0, 0.0, double(ObjectIndex(object))});
}

}  // namespace

// With 5 objects already in the list when AddHandWorld ran, Object value 2 has index 5 + 2 = 7.
int ObjectIndex(Object object) { return s_firstObject + int(object); }

void AddHandWorld(gamedata::ObjectListSpec& objects) {
  // An object's index is its position in the list, so this is read before the first push.
  // Inserting anything ahead of these objects later would shift them away from the noted index.
  s_firstObject = int(objects.objects.size());
  for (const char* name : kNeighbourNames) {
    gamedata::ObjectSpec object;
    object.name = name;
    objects.objects.push_back(object);
  }
}

LoggedGlobals::LoggedGlobals(std::initializer_list<std::pair<const char*, Answer>> globals) {
  Slots().clear();
  for (const auto& [name, answer] : globals) {
    // Globals beyond the sixteenth are left unreplaced and unlogged, since there is no wrapper for
    // them. Raise kLoggedSlots to log more.
    if (int(Slots().size()) >= kLoggedSlots) break;
    QJMemberName member(name);
    // The old value is read before the global is overwritten. The push also has to come before the
    // wrapper is chosen, because size - 1 is then this entry's own slot.
    Slots().push_back({name, answer, QJMemberGet(g_pGlobal, member.Id())});
    QJRValue method;
    QJSetScriptRef(&method, LoggedWrappers()[Slots().size() - 1], nullptr);
    QJMemberSet(g_pGlobal, member.Id(), method);
  }
}
LoggedGlobals::~LoggedGlobals() {
  // The originals live in the slots, so they are written back before the list is cleared.
  for (LoggedSlot& slot : Slots())
    QJMemberSet(g_pGlobal, QJMemberName(slot.name.c_str()).Id(), slot.original);
  Slots().clear();
}

// Keeps the calls whose text before the first bracket is in names, with their order and repeats.
// An entry without a bracket is compared whole.
std::vector<std::string> Only(const std::vector<std::string>& calls, std::set<std::string> names) {
  std::vector<std::string> kept;
  for (const std::string& call : calls)
    if (names.count(call.substr(0, call.find('('))) != 0) kept.push_back(call);
  return kept;
}

std::set<int>& HandTest::Held() { return s_held; }
std::set<int>& HandTest::Pressed() { return s_pressed; }
std::set<int>& HandTest::Released() { return s_released; }
double& HandTest::MouseX() { return s_mouseX; }
double& HandTest::MouseY() { return s_mouseY; }
std::set<double>& HandTest::UnselectableKinds() { return s_unselectable; }
// Takes 0 to 2 without a check and returns a reference, so assigning to it moves the slot for the
// doubles.
HandTest::SlotPlace& HandTest::Place(int slot) { return s_places[slot]; }
std::vector<std::string>& HandTest::Snaps() { return s_snaps; }

void HandTest::SetUp() {
  CardTest::SetUp();
  // The two sprites of each kind get neighbouring numbers, the 1k one the base and the 2k one base
  // + 1, so a recorded draw call shows which of them was used.
  std::vector<std::pair<std::string, int>> assets = {
      {"spr_ar_carta_1k", card_world::kWeaponSprite},   {"spr_ar_carta_2k", card_world::kWeaponSprite + 1},
      {"spr_it_carta_1k", card_world::kItemSprite},     {"spr_it_carta_2k", card_world::kItemSprite + 1},
      {"spr_mo_carta_1k", card_world::kModifierSprite}, {"spr_mo_carta_2k", card_world::kModifierSprite + 1},
      {"spr_et_carta_1k", card_world::kEffectSprite},   {"spr_et_carta_2k", card_world::kEffectSprite + 1}};
  for (int i = 0; i < int(std::size(kNeighbourNames)); ++i)
    assets.push_back({kNeighbourNames[i], ObjectIndex(Object(i))});
  game_world::SetAssets(assets);
  // Drawing is recorded, not done; the spacing curve weighs every card 1.
  game_world::RecordBuiltins({"surface_exists",        "surface_free",          "surface_create",
                              "surface_set_target",    "surface_reset_target",  "draw_clear_alpha",
                              "draw_sprite_ext",       "draw_sprite_stretched", "sprite_exists",
                              "gpu_set_blendmode_ext", "gpu_set_blendmode",     "draw_set_font",
                              "string_width",          "draw_text_transformed", "draw_text_ext_transformed",
                              "draw_surface_ext",      "animcurve_get_channel", "animcurve_channel_evaluate",
                              "sprite_get_width",      "sprite_get_height",     "sprite_get_xoffset",
                              "sprite_get_yoffset",    "draw_rectangle",        "gpu_set_colorwriteenable",
                              "draw_get_colour",       "string_height",         "string_width_ext",
                              "string_height_ext"});
  // Code that asks whether its surface or sprite exists is told yes and goes on to its drawing
  // calls, which are then recorded.
  game_world::SetAnswer("surface_exists", 1);
  game_world::SetAnswer("sprite_exists", 1);
  game_world::SetAnswer("animcurve_channel_evaluate", 1);
  // These variables outlive a single test, so input, refusals and snaps left by the previous one
  // must be dropped here.
  s_held.clear();
  s_pressed.clear();
  s_released.clear();
  s_mouseX = s_mouseY = 0;
  s_unselectable.clear();
  s_snaps.clear();
  // The middles are 400 apart in x, and SlotRadius answers 100 for each slot, so no point lies
  // within the radius of two slots.
  s_places[0] = {500, 300, 450, 200};
  s_places[1] = {900, 300, 850, 200};
  s_places[2] = {1300, 300, 1250, 200};
  Variable_BuiltIn_Replace("mouse_x", MouseXDouble, nullptr);
  Variable_BuiltIn_Replace("mouse_y", MouseYDouble, nullptr);
  const std::pair<const char*, PFUNC_QJC> commandDoubles[] = {{"comando_check", CommandDouble},
                                                              {"comando_player_clicked", MouseOwnerDouble}};
  for (const auto& [name, function] : commandDoubles) {
    QJRValue method;
    QJSetScriptRef(&method, function, nullptr);
    game_world::SetGlobal(name, method);
  }
  game_world::SetGlobal("player_interacted", 0.0);
  game_world::SetGlobal("ui_clicou_nesse_step", false);
  game_world::SetGlobal("in_pause_any", false);
  game_world::SetGlobal("is_mobile_device", false);
  // A fixed time step makes movement that depends on it repeatable. The old value is kept because
  // the variable is shared with whatever runs after this test.
  s_savedDeltaTime = g_KZL_DeltaTime;
  g_KZL_DeltaTime = 16667;

  // The neighbour objects were added with nothing but a name, so the fields and methods the hand
  // code looks for on them are set by hand below.
  controller = Create(kController);
  kinds = Create(kSelectableKinds);
  button = Create(kActivateButton);
  popup = Create(kPopup);
  effects = Create(kEffects);
  for (int i = 0; i < 3; ++i) {
    slots[i] = Create(kSlot);
    // SlotIndex reads this field, so it must be set before any of the slot's methods is called.
    SetField(slots[i], "botao_id", QJRValue(21.0 + i));
    SetField(slots[i], "carta_encaixada", QJRValue(-4.0));
    SetMethod(slots[i], "x_meio", SlotMiddleX);
    SetMethod(slots[i], "y_meio", SlotMiddleY);
    SetMethod(slots[i], "raio", SlotRadius);
    SetMethod(slots[i], "x_encaixe", SlotSnapX);
    SetMethod(slots[i], "y_encaixe", SlotSnapY);
    SetMethod(slots[i], "encaixar_carta", SlotSnap);
  }
  SetField(controller, "botao_selecionado", QJRValue(0.0));
  SetField(controller, "planejamento_subetapa", QJRValue(1.0));
  SetField(controller, "mouse_moveu", QJRValue(false));
  SetField(controller, "em_popup_de", QJRValue(-4.0));
  SetField(controller, "carta_especial_selecionada", QJRValue(false));
  // Ties the controller's fields to the numbering used by Place() and Snaps(): 0, 1 and 2 in this
  // order. The slots must already exist.
  SetField(controller, "slot_carta_dia", slots[0]);
  SetField(controller, "slot_carta_noite", slots[1]);
  SetField(controller, "slot_carta_especial", slots[2]);
  SetMethod(controller, "check_block_pupup", BlockDouble);
  SetMethod(kinds, "check_carta_pode_selecionar", SelectableDouble);
  SetField(button, "aparecer", QJRValue(false));
  SetField(popup, "carta_pre_selecionada", QJRValue(-4.0));
  SetField(effects, "contorno_selecionado_step", QJRValue(0.5));
  holder = Create(kHolder);
  // Runs after the neighbours and globals are in place, with the holder as self, so that whatever
  // the init stores lands on the holder.
  HolderMethodOnGlobal("cartas_em_maos_draw_init", {});
  // Throws away the calls logged during the setup, so a test's log starts with its own.
  game_world::TakeCalls();
}

void HandTest::TearDown() {
  for (const QJRValue& instance :
       {controller, kinds, button, popup, effects, holder, slots[0], slots[1], slots[2]})
    Builtin("instance_destroy", {instance});
  // Puts the real input variables back in place of the mouse_x and mouse_y doubles.
  InputVariables_Install();
  // Restored before the base class takes its own world down, which comes last just as its SetUp
  // came first.
  g_KZL_DeltaTime = s_savedDeltaTime;
  CardTest::TearDown();
}

// Takes the function from a global but runs it with the holder as both self and other. The result
// is dropped.
void HandTest::HolderMethodOnGlobal(const char* name, std::initializer_list<QJRValue> arguments) {
  QJRValue method = game_world::Global(name);
  std::vector<QJRValue> values(arguments);
  std::vector<RValue*> pointers;
  // Pointers are taken only once values is complete, since a vector that still grew could move its
  // elements and leave them dangling.
  for (QJRValue& value : values) pointers.push_back(&value);
  CInstance* self = InstanceOf(holder);
  QJRValue ignored;
  QJKZL_CallMethod(self, self, ignored, int(pointers.size()), &method, pointers.data());
}

QJRValue HandTest::AddCard(double kind) {
  // The row follows from the length of player 0's hand: the first card uses row 1, the third row
  // 3. After a card has left the hand the next call reuses a row number and fills that row anew.
  const int row = int(game_code::Length(game_world::Global("cartas_em_maos")[0])) + 1;
  SetCardRow(row, {kind, "Comum", 10, 0.1});
  QJRValue card = Call("carta_criar_instancia", {double(row), 0.0});
  // The false keeps the hand from being ordered, so cards stand in the order the test added them.
  Call("cartas_em_maos_add_inst", {card, 0.0, false});
  return card;
}

QJRValue HandTest::Cache() { return QJRValue(HolderField("cartas_em_maos_draw_position")[0]); }
QJRValue HandTest::HolderField(const char* name) { return Field(holder, name); }
void HandTest::SetHolderField(const char* name, const QJRValue& value) { SetField(holder, name, value); }
double HandTest::Focus() { return Field(controller, "botao_selecionado").asReal(); }
void HandTest::SetFocus(double focus) { SetField(controller, "botao_selecionado", QJRValue(focus)); }
double HandTest::Selection() {
  return QJRValue(game_world::Global("cartas_em_maos_selecionada")[0]).asReal();
}
// Changes only player 0's entry, the hand that AddCard fills and Draw shows; the other players'
// selections stay.
void HandTest::SetSelection(double selection) {
  QJRValue all = game_world::Global("cartas_em_maos_selecionada");
  QJArraySet(all, 0, QJRValue(selection));
  game_world::SetGlobal("cartas_em_maos_selecionada", all);
}

// Unlike HolderMethodOnGlobal, this takes the method from a field of the holder, so that field
// must already hold one.
void HandTest::HolderMethod(const char* name, std::initializer_list<QJRValue> arguments) {
  QJRValue method = HolderField(name);
  std::vector<QJRValue> values(arguments);
  std::vector<RValue*> pointers;
  for (QJRValue& value : values) pointers.push_back(&value);
  CInstance* self = InstanceOf(holder);
  QJRValue ignored;
  QJKZL_CallMethod(self, self, ignored, int(pointers.size()), &method, pointers.data());
}

// The leading 0.0 is the player, matching AddCard, Cache and Selection, which all work on entry 0.
void HandTest::Draw(double x, double y, double width) {
  HolderMethodOnGlobal("cartas_em_maos_draw", {0.0, x, y, width});
}

}  // namespace hand_world
