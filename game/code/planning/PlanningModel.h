// The planning screen's focus and popup model (not a script of the game):
// what every planning widget asks the controller before it reacts, and how
// it takes the focus, acts, and opens or closes a popup. One controller,
// obj_planejamento_controller, holds the model; widgets reach it through its
// object. The widget ids, the controller's focus and the step's consumed
// flag come from Slots.h, which this includes; obj_inputs_controle clears
// that flag in every Begin Step, and the controller's Begin Step works out
// mouse_moveu in the same phase, so both are settled before any widget
// reads input.
#pragma once

#include "Files/Code/GameCodeApi.h"
#include "game/code/slots/Slots.h"

namespace game_code {

// The rooms a planning phase passes between.
inline constexpr double kPlanBattleRoomIndex = 3, kPlanRoomIndex = 6;

// The popup owner when no popup is open is kPlanNoone (Slots.h).

// obj_planejamento_controller.check_block_pupup(owner): a popup is open and
// it is not owner's, so the asking widget must ignore input. owner is the
// widget's own id, or its pai for a widget that belongs to a parent.
bool PlanPopupBlocks(CInstance* self, CInstance* other, const RValue& owner);

// The input gate of the planning widgets: no widget has taken this step's
// input, no pause screen is open (in_pause_any), and no popup blocks owner.
bool PlanInputOpen(CInstance* self, CInstance* other, const RValue& owner);

// Mouse focus of the buttons and popups, run before their action test: with
// the acting player owning the mouse and the controller's mouse_moveu set,
// the pointer strictly inside the instance's bounding box gives it the
// focus, and outside it a focused widget lets the focus go (to 0); either
// consumes the step. A still mouse leaves keyboard or gamepad focus alone.
void PlanMouseFocus(CInstance* self, CInstance* other, double focus);

// The action test: the widget holds the focus and confirm (command 4) or
// the left mouse button (command 5) was released in this step. The caller
// runs its action, then consumes the step with PlanTakeInput().
bool PlanActionReleased(CInstance* self, CInstance* other, double focus);

// The popup protocol: owner's popup opens with the focus on `focus`; the
// open popup closes, the focus going to `focus`.
void PlanOpenPopup(CInstance* self, CInstance* other, const RValue& owner, double focus);
void PlanClosePopup(CInstance* self, CInstance* other, double focus);

// The method the controller's Create binds as check_block_pupup(owner):
// false without a popup, else whether em_popup_de differs from owner.
RValue& PlanCheckBlockPopup(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);

// Whether the mouse was used in this step, as the controller's Begin Step
// sets mouse_moveu: the pointer moved from (previousX, previousY), or the
// acting player's left mouse button is pressed, held or released (asked in
// that order, and only until one answers). For a player who does not own
// the mouse the button never answers, so only the position decides.
bool PlanMouseUsed(CInstance* self, CInstance* other, const RValue& previousX, const RValue& previousY);

}  // namespace game_code
