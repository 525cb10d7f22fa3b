// obj_calango_barraca: the fortune teller's tent, character 4 (CARTOMANTE),
// with its lizard, the second obj_calango of the room (none when the room
// has fewer). Talking to it opens the characters' panel only while no popup
// is open. At rest, the tent and its lizard show their in-range sprites while
// a player is near and their resting ones otherwise; during an interaction
// they keep their interaction sprites.
#include "Files/Code/GameCodeApi.h"
#include "game/code/battle/Battle.h"
#include "game/code/system/CodeValues.h"
#include "game/code/world/CampInteraction.h"
#include "game/code/world/WorldInstances.h"

using namespace game_code;

namespace {

constexpr double kBarracaNpc = 4;
constexpr double kBarracaLizardPosition = 1;
QJBuiltin s_barracaEventInherited("event_inherited");
QJBuiltin s_barracaInstanceFind("instance_find");
QJMemberName s_barracaCalango("calango_object");

// The tent's lizard shows its own sprite `which` (as with (calango_object)
// runs it: the tent is other); nothing without a lizard.
void LizardShows(CInstance* self, QJMemberName& which) {
  QJObjectBase* lizard = LiveInstance(SelfGet(self, s_barracaCalango));
  if (lizard != nullptr) ShowOwnSprite(AsInstance(lizard), self, which);
}

void LizardShowsInteracted(CInstance* self, CInstance*) { LizardShows(self, CampNames::SprInteracted()); }

RValue& BarracaAction(CInstance* self, CInstance* other, RValue& result, int, RValue**) {
  QJStackFrame frame("obj_calango_barraca interact_action", 1);
  OpenPanel(self, other, PanelRule::kNoPopupOpen);
  frame.Line(2);
  ActionTail(self, other, LizardShowsInteracted);
  return ReturnUndefined(result);
}

}  // namespace

void kzl_Object_obj_calango_barraca_Create_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_calango_barraca_Create_0", 1);
  Call(s_barracaEventInherited, self, other);
  frame.Line(2);
  SelfSet(self, CampNames::NpcId(), QJRValue(kBarracaNpc));
  SetCharacterSprites(self, other, "spr_acamp_calango_002");
  frame.Line(3);
  QJRValue lizards = WorldAssetIndex(self, other, "obj_calango"), position(kBarracaLizardPosition);
  SelfSet(self, s_barracaCalango, Call(s_barracaInstanceFind, self, other, {&lizards, &position}));
  BindInteractAction(self, BarracaAction);
}

void kzl_Object_obj_calango_barraca_Step_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_calango_barraca_Step_0", 1);
  Call(s_barracaEventInherited, self, other);
  if (Truth(SelfGet(self, CampNames::EmInteracao()))) return;
  frame.Line(2);
  const bool near = !Equal(SelfGet(self, CampNames::PlayerInRange()), QJRValue(kCampNoone));
  QJMemberName& which = near ? CampNames::SprInRange() : CampNames::SprOriginal();
  ShowOwnSprite(self, other, which);
  LizardShows(self, which);
}
