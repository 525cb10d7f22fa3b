// Helpers of the camp's interactive objects (CampInteraction.h), no script of
// the game.
#include "game/code/world/CampInteraction.h"

#include <string>

#include "Files/Code/GameCodeApi.h"
#include "game/code/battle/Battle.h"
#include "game/code/presentation/Presentation.h"
#include "game/code/system/CodeValues.h"
#include "game/code/world/WorldInstances.h"

using namespace game_code;

namespace {

constexpr double kCampInteractRadius = 200;

QJBuiltin s_campIntInstanceNearest("instance_nearest");
QJBuiltin s_campIntPointDistance("point_distance");
QJBuiltin s_campIntCollisionCircleList("collision_circle_list");
QJBuiltin s_campIntDsListCreate("ds_list_create");
QJBuiltin s_campIntDsListFindValue("ds_list_find_value");
QJBuiltin s_campIntDsListDestroy("ds_list_destroy");
QJBuiltin s_campIntInstanceExists("instance_exists");
QJBuiltin s_campIntInstanceFind("instance_find");
QJBuiltin s_campIntCreateLayer("instance_create_layer");
QJBuiltin s_campIntEventInherited("event_inherited");

QJMemberName s_campIntX("x");
QJMemberName s_campIntSpriteIndex("sprite_index");
QJMemberName s_campIntY("y");
QJMemberName s_campIntPlayerN("player_n");
QJMemberName s_campIntPause("in_pause_any");
QJMemberName s_campIntPlayerInteracted("player_interacted");
QJMemberName s_campIntUiClicou("ui_clicou_nesse_step");
QJMemberName s_campIntComandoCheck("comando_check");

// The step's list of players in range, destroyed on every way out (an action
// that raises included).
struct StepList {
  StepList(CInstance* self, CInstance* other) : self(self), other(other) {
    id = Call(s_campIntDsListCreate, self, other);
  }
  // The destructor makes its call with the same self and other as the constructor, which is why
  // both are kept as members.
  ~StepList() { Call(s_campIntDsListDestroy, self, other, {&id}); }
  // A copy would hold the same list id, and the list would be destroyed twice.
  StepList(const StepList&) = delete;
  StepList& operator=(const StepList&) = delete;
  CInstance* self;
  CInstance* other;
  QJRValue id;
};

// The instance comes by value because the call needs the address of a value it may change.
bool Exists(CInstance* self, CInstance* other, QJRValue instance) {
  return Call(s_campIntInstanceExists, self, other, {&instance}).asBool();
}

bool HoldsConfirm(CInstance* self, CInstance* other, const QJRValue& playerN) {
  QJRValue player(playerN), command(kCampConfirmCommand);
  return Truth(CallGlobal(self, other, s_campIntComandoCheck, {&player, &command}));
}

}  // namespace

namespace game_code {

// Each name is a static inside its accessor, built on first use, so code that runs during static
// initialisation elsewhere can ask for it whatever the order of the files.
#define CAMP_NAME(function, text)       \
  QJMemberName& CampNames::function() { \
    static QJMemberName name(text);     \
    return name;                        \
  }
CAMP_NAME(InteractRadius, "interact_radius")
CAMP_NAME(EmInteracao, "em_interacao")
CAMP_NAME(PlayerInRange, "player_in_range")
CAMP_NAME(ClosestPlayer, "closest_player")
CAMP_NAME(InteractAction, "interact_action")
CAMP_NAME(NpcId, "npc_id")
CAMP_NAME(SprInRange, "spr_in_range")
CAMP_NAME(SprInteracted, "spr_interacted")
CAMP_NAME(SprOriginal, "spr_original")
CAMP_NAME(PainelInteracao, "painel_interacao")
CAMP_NAME(InteractingWithNpc, "interacting_with_npc")
#undef CAMP_NAME

void InteractiveDefaults(CInstance* self) {
  // The action and the sprites get no default here: BindInteractAction must run before a range
  // step can reach CallInteractAction, and SetCharacterSprites before ShowOwnSprite.
  SelfSet(self, CampNames::InteractRadius(), QJRValue(kCampInteractRadius));
  SelfSet(self, CampNames::EmInteracao(), QJRValue(false));
  SelfSet(self, CampNames::PlayerInRange(), QJRValue(kCampNoone));
  SelfSet(self, CampNames::ClosestPlayer(), QJRValue(kCampNoone));
  SelfSet(self, CampNames::PainelInteracao(), QJRValue(kCampNoone));
}

void BindInteractAction(CInstance* self, PFUNC_QJC action) {
  QJRValue method;
  QJSetScriptRef(&method, action, AsObject(self));
  SelfSet(self, CampNames::InteractAction(), method);
}

// The member is read at each call, so binding another action takes effect from the next
// interaction. The method's answer is dropped.
void CallInteractAction(CInstance* self, CInstance* other) {
  QJRValue method = SelfGet(self, CampNames::InteractAction()), ignored;
  QJKZL_CallMethod(self, other, ignored, 0, &method, nullptr);
}

// Finds the nearest player, and only if that one is within the radius collects the players
// touching the circle, then runs the action for those holding confirm. player_in_range ends as
// kCampNoone or as the number collision_circle_list answered, not as an instance id.
void InteractiveRangeStep(CInstance* self, CInstance* other, bool checkEntries) {
  StepList list(self, other);
  QJRValue x = SelfGet(self, s_campIntX), y = SelfGet(self, s_campIntY);
  QJRValue players = WorldAssetIndex(self, other, "obj_player_acampamento");
  const QJRValue closest = Call(s_campIntInstanceNearest, self, other, {&x, &y, &players});
  SelfSet(self, CampNames::ClosestPlayer(), closest);
  QJRValue radius = SelfGet(self, CampNames::InteractRadius());
  QJRValue inRange(kCampNoone);
  // Without a player in the room there is no instance whose x and y could be read.
  if (!Equal(closest, QJRValue(kCampNoone))) {
    QJRValue px = TargetVariable(closest, s_campIntX), py = TargetVariable(closest, s_campIntY);
    // The runtime's comparison: a player exactly on the circle is inside.
    if (Call(s_campIntPointDistance, self, other, {&x, &y, &px, &py}) <= radius) {
      // With ordered false the list is not sorted by distance, so its first entry need not be
      // closest_player.
      QJRValue precise(true), notMe(true), ordered(false);
      inRange = Call(s_campIntCollisionCircleList, self, other,
                     {&x, &y, &radius, &players, &precise, &notMe, &list.id, &ordered});
    }
  }
  // Stored before the pause test, so the count stays current while the game is paused and
  // InteractiveTapAllowed does not read an old one.
  SelfSet(self, CampNames::PlayerInRange(), inRange);
  if (Truth(Global(s_campIntPause)) || !(inRange > 0.0)) return;
  const int count = inRange.asInt32();
  for (int i = 0; i < count; ++i) {
    QJRValue index(static_cast<double>(i));
    const QJRValue entry = Call(s_campIntDsListFindValue, self, other, {&list.id, &index});
    DebugLine(self, other, "players_in_range_list[" + std::to_string(i) + "]: " + Text(self, other, entry));
    // An action run for an earlier entry could remove a later player; the check comes before
    // player_n is read from the entry.
    if (checkEntries && !Exists(self, other, entry)) continue;
    const QJRValue playerN = TargetVariable(entry, s_campIntPlayerN);
    if (!HoldsConfirm(self, other, playerN)) continue;
    // The loop does not stop at the first player: with two holding confirm the action runs twice,
    // and player_interacted keeps the later one. The action runs before that global is set, so it
    // still sees the previous value.
    CallInteractAction(self, other);
    SetGlobal(s_campIntPlayerInteracted, playerN);
    SetGlobal(s_campIntUiClicou, QJRValue(true));
  }
}

// Relies on the count left by the last InteractiveRangeStep and does not measure again.
bool InteractiveTapAllowed(CInstance* self) {
  return SelfGet(self, CampNames::PlayerInRange()) > 0.0 && !Truth(Global(s_campIntPause));
}

QJRValue CampSpritePair(CInstance* self, CInstance* other, const char* name) {
  QJRValue sprite(name), pair;
  RValue* arguments[] = {&sprite};
  kzl_Script_texture_size_get_sprites(self, other, pair, 1, arguments);
  return pair;
}

// The other two names are built from the resting one: "guard" also asks for "guard_in_range" and
// "guard_interagindo". The pairs are stored so that ShowOwnSprite can switch between them without
// another lookup.
void SetCharacterSprites(CInstance* self, CInstance* other, const char* name) {
  const std::string resting(name);
  SelfSet(self, CampNames::SprInRange(), CampSpritePair(self, other, (resting + "_in_range").c_str()));
  SelfSet(self, CampNames::SprInteracted(), CampSpritePair(self, other, (resting + "_interagindo").c_str()));
  SelfSet(self, CampNames::SprOriginal(), CampSpritePair(self, other, name));
}

void ShowOwnSprite(CInstance* instance, CInstance* other, QJMemberName& which) {
  QJRValue sprite = SelfGet(instance, which), ignored;
  RValue* arguments[] = {&sprite};
  kzl_Script_texture_size_set_sprite(instance, other, ignored, 1, arguments);
}

// The rule decides which open panel prevents a new one: the same panel object only, or an instance
// of obj_pai_ui. Either way painel_interacao receives an instance, the one
// EndInteractionWhenPanelGone then watches.
void OpenPanel(CInstance* self, CInstance* other, PanelRule rule) {
  QJRValue panel = WorldAssetIndex(self, other, "obj_armeira_ui");
  QJRValue blocking =
      rule == PanelRule::kOwnPanelMissing ? panel : WorldAssetIndex(self, other, "obj_pai_ui");
  QJRValue answering;
  if (!Exists(self, other, blocking)) {
    QJRValue x = SelfGet(self, s_campIntX), y = SelfGet(self, s_campIntY), layer("UI");
    answering = Call(s_campIntCreateLayer, self, other, {&x, &y, &layer, &panel});
  } else {
    // The panel already open answers this interaction too.
    QJRValue first(0.0);
    answering = Call(s_campIntInstanceFind, self, other, {&blocking, &first});
  }
  SelfSet(self, CampNames::PainelInteracao(), answering);
}

// afterShow may be null. It runs before the two flags are set, so it still finds em_interacao as
// it was, and if it raises, the flags stay untouched. painel_interacao must name a live panel by
// the next EndInteractionWhenPanelGone, or the interaction ends there.
void ActionTail(CInstance* self, CInstance* other, void (*afterShow)(CInstance*, CInstance*)) {
  DebugLine(self, other, "Fui interagido");
  ShowOwnSprite(self, other, CampNames::SprInteracted());
  if (afterShow != nullptr) afterShow(self, other);
  SelfSet(self, CampNames::EmInteracao(), QJRValue(true));
  SetGlobal(CampNames::InteractingWithNpc(), QJRValue(true));
}

// em_interacao is tested first because an idle object has no panel either; without that test it
// would clear the global flag while another object is in its interaction.
void EndInteractionWhenPanelGone(CInstance* self, CInstance* other) {
  if (Truth(SelfGet(self, CampNames::EmInteracao())) &&
      !Exists(self, other, SelfGet(self, CampNames::PainelInteracao())))
    EndInteraction(self);
}

// em_interacao belongs to the instance, but interacting_with_npc is shared by all.
// painel_interacao keeps its old id until OpenPanel replaces it.
void EndInteraction(CInstance* self) {
  SelfSet(self, CampNames::EmInteracao(), QJRValue(false));
  SetGlobal(CampNames::InteractingWithNpc(), QJRValue(false));
}

// The inherited event runs first, so with a null sprite the sprite_index read here is the one it
// leaves. Since event_inherited continues the event in progress, this must be called from the
// object's own event.
void StationCreate(CInstance* self, CInstance* other, const char* sprite) {
  Call(s_campIntEventInherited, self, other);
  QJRValue chosen = sprite != nullptr ? QJRValue(sprite) : SelfGet(self, s_campIntSpriteIndex), ignored;
  RValue* arguments[] = {&chosen};
  kzl_Script_texture_size_init(self, other, ignored, 1, arguments);
}

// The inherited drawing comes before the texture size update, so this frame is drawn with the
// state the previous update left.
void StationDraw(CInstance* self, CInstance* other) {
  Call(s_campIntEventInherited, self, other);
  QJRValue ignored;
  kzl_Script_texture_size_update(self, other, ignored, 0, nullptr);
}

}  // namespace game_code
