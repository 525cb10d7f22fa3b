// Helpers of the camp's interactive objects, no script of the game: what the
// parents obj_pai_interativos and obj_pai_npc share (the interaction circle,
// the bound action, the tap) and what the characters' actions share (the
// panel they open, the tail that marks an interaction, and its end).
#pragma once

#include "Files/Code/GameCodeApi.h"

namespace game_code {

inline constexpr double kCampNoone = -4;
// The confirm command a player holds to interact.
inline constexpr double kCampConfirmCommand = 4;

// The instance variables both parents and the characters use.
struct CampNames {
  static QJMemberName& InteractRadius();
  static QJMemberName& EmInteracao();
  static QJMemberName& PlayerInRange();
  static QJMemberName& ClosestPlayer();
  static QJMemberName& InteractAction();
  static QJMemberName& NpcId();
  static QJMemberName& SprInRange();
  static QJMemberName& SprInteracted();
  static QJMemberName& SprOriginal();
  // The panel (or open popup) that answers the character's interaction: the
  // interaction lasts while it exists.
  static QJMemberName& PainelInteracao();
  static QJMemberName& InteractingWithNpc();
};

// The parents' start values: a circle of 200, at rest, no player near, no
// panel (each parent binds its own default action).
void InteractiveDefaults(CInstance* self);
// interact_action = a method bound to self that runs action.
void BindInteractAction(CInstance* self, PFUNC_QJC action);
void CallInteractAction(CInstance* self, CInstance* other);

// One step of the circle: closest_player and player_in_range refreshed, then
// (unless paused) the action once for every player in range who holds
// confirm. checkEntries: each found player is tested for existence first.
void InteractiveRangeStep(CInstance* self, CInstance* other, bool checkEntries);
// Whether a tap acts now: a player in range and no pause.
bool InteractiveTapAllowed(CInstance* self);

// The texture-size pair of a sprite name, as texture_size_get_sprites gives it.
QJRValue CampSpritePair(CInstance* self, CInstance* other, const char* name);
// A character's three sprite variables, each the texture-size pair of a
// name: resting `name`, in range `name`_in_range, interacting
// `name`_interagindo.
void SetCharacterSprites(CInstance* self, CInstance* other, const char* name);
// The instance shows its own sprite variable `which`.
void ShowOwnSprite(CInstance* instance, CInstance* other, QJMemberName& which);

// Which panel a character opens: the armourer's only while her own panel is
// not open; the others' only while no popup at all is open.
enum class PanelRule { kOwnPanelMissing, kNoPopupOpen };
void OpenPanel(CInstance* self, CInstance* other, PanelRule rule);
// The end of every character's action: the debug line, spr_interacted shown,
// then afterShow (if any), em_interacao and interacting_with_npc set.
void ActionTail(CInstance* self, CInstance* other, void (*afterShow)(CInstance*, CInstance*) = nullptr);
// Ends the interaction once the panel that answers it is gone.
void EndInteractionWhenPanelGone(CInstance* self, CInstance* other);
void EndInteraction(CInstance* self);

// A station's or prop's Create after its parent's: the inherited Create,
// then the texture-size variants of the named sprite (nullptr: its own).
void StationCreate(CInstance* self, CInstance* other, const char* sprite);
// The Draw of the stations that have one: the inherited Draw, then
// texture_size_update.
void StationDraw(CInstance* self, CInstance* other);

}  // namespace game_code
