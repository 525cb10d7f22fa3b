// The planning screen's focus and popup model (not a script of the game).
#include "game/code/planning/PlanningModel.h"

#include "game/code/system/CodeValues.h"

namespace {

using namespace game_code;

QJBuiltinVariable s_modelMouseX("mouse_x");
QJBuiltinVariable s_modelMouseY("mouse_y");

QJMemberName s_modelPopupOwner("em_popup_de"), s_modelBlock("check_block_pupup"),
    s_modelPause("in_pause_any");

}  // namespace

namespace game_code {

// The question goes to the controller's object, so PlanCheckBlockPopup runs with the controller as
// self and reads the controller's em_popup_de, not the asking widget's.
bool PlanPopupBlocks(CInstance* self, CInstance* other, const RValue& owner) {
  QJRValue asked(owner);
  return PlanCallObject(self, other, PlanObject::kController, s_modelBlock, {&asked}).asBool();
}

bool PlanInputOpen(CInstance* self, CInstance* other, const RValue& owner) {
  if (PlanInputTaken()) return false;
  if (Global(s_modelPause).asBool()) return false;
  return !PlanPopupBlocks(self, other, owner);
}

void PlanMouseFocus(CInstance* self, CInstance* other, double focus) {
  if (!PlanMouseActive(self, other)) return;
  // A pointer moving inside takes the step even when the widget already holds the focus. Outside,
  // a widget without the focus leaves the step untouched, so a widget that runs later can still
  // claim it.
  if (PlanMouseInside(self)) {
    PlanSetFocus(self, other, focus);
    PlanTakeInput();
  } else if (PlanFocused(self, other, focus)) {
    PlanSetFocus(self, other, kFocusNone);
    PlanTakeInput();
  }
}

// Tests neither the popup nor the consumed flag itself, so a caller passes PlanInputOpen first in
// the same step.
bool PlanActionReleased(CInstance* self, CInstance* other, double focus) {
  if (!PlanFocused(self, other, focus)) return false;
  return PlanCommand(self, other, kCmdConfirm, kModeReleased) ||
         PlanCommand(self, other, kCmdMouse, kModeReleased);
}

// Neither this nor PlanClosePopup consumes the step; a caller reacting to input must do that
// itself.
void PlanOpenPopup(CInstance* self, CInstance* other, const RValue& owner, double focus) {
  PlanSet(self, other, PlanObject::kController, s_modelPopupOwner, QJRValue(owner));
  PlanSetFocus(self, other, focus);
}

void PlanClosePopup(CInstance* self, CInstance* other, double focus) {
  PlanSet(self, other, PlanObject::kController, s_modelPopupOwner, QJRValue(kPlanNoone));
  PlanSetFocus(self, other, focus);
}

RValue& PlanCheckBlockPopup(CInstance* self, CInstance*, RValue& result, int argc, RValue** args) {
  QJStackFrame frame("check_block_pupup", 1);
  const QJRValue open = OwnGet(self, s_modelPopupOwner);
  // With no popup open nobody is blocked. With instance 5 as em_popup_de, an asker passing 5 gets
  // false and one passing 7 gets true.
  if (Equal(open, QJRValue(kPlanNoone))) return Return(result, QJRValue(false));
  frame.Line(2);
  return Return(result, QJRValue(!Equal(open, QJArgument(argc, args, 0))));
}

bool PlanMouseUsed(CInstance* self, CInstance* other, const RValue& previousX, const RValue& previousY) {
  // A change in either coordinate is enough and returns before any button is asked.
  if (!Equal(previousX, s_modelMouseX.Get(self))) return true;
  if (!Equal(previousY, s_modelMouseY.Get(self))) return true;
  return PlanCommand(self, other, kCmdMouse, kModePressed) ||
         PlanCommand(self, other, kCmdMouse, kModeHeld) || PlanCommand(self, other, kCmdMouse, kModeReleased);
}

}  // namespace game_code
