// The popups' back buttons: what they share (not a script of the game).
#include "game/code/planning/PopupBackButtons.h"

#include <algorithm>

#include "game/code/planning/PlanningButtons.h"
#include "game/code/planning/PlanningModel.h"
#include "game/code/presentation/Presentation.h"
#include "game/code/system/CodeValues.h"

namespace game_code {

namespace {

constexpr double kBackSprite = 669;
// Created 1150 left of the view's centre; hidden 250 above the room; shown
// 10 above the view's top, never above 380.
constexpr double kBackCreatedLeftOfCentre = 450 + 700, kBackHiddenY = -250, kBackShownTopMin = 380,
                 kBackAboveView = 10;

QJBuiltin s_backDrawSelf("draw_self");
QJMemberName s_backBotaoId("botao_id"), s_backPai("pai"), s_backX("x"), s_backY("y");
QJMemberName s_backPopupOwner("em_popup_de");
QJMemberName s_backLerp("lerp_delta_time"), s_backSelfSelected("draw_self_selected");

// The take-over's commands, tested in this order; then those that lead
// into the popup and those that lead out of it.
constexpr double kBackTakeOver[] = {kCmdRight, kCmdLeft, kCmdUp, kCmdDown, kCmdPrevious, kCmdNext};
constexpr double kBackInto[] = {kCmdRight, kCmdDown, kCmdNext};
constexpr double kBackOut[] = {kCmdLeft, kCmdUp, kCmdPrevious};

double BackId(CInstance* self) { return OwnGet(self, s_backBotaoId).asReal(); }

template <size_t N>
bool BackAnyPressed(CInstance* self, CInstance* other, const double (&commands)[N]) {
  for (double command : commands)
    if (PlanCommand(self, other, command, kModePressed)) return true;
  return false;
}

bool BackFocusInside(CInstance* self, CInstance* other, const PlanBackDesign& design) {
  for (int i = 0; i < design.insideCount; ++i)
    if (PlanFocused(self, other, design.inside[i])) return true;
  return false;
}

void BackInput(CInstance* self, CInstance* other, const PlanBackDesign& design) {
  const double id = BackId(self);
  PlanMouseFocus(self, other, id);
  if (PlanActionReleased(self, other, id)) {
    design.close(self, other);
    PlanTakeInput();
  }
  // From outside the popup any move brings the focus here first: the
  // popup's own widgets lead on from this button.
  if (!BackFocusInside(self, other, design) && !PlanFocused(self, other, id) &&
      BackAnyPressed(self, other, kBackTakeOver) && design.parentOpen(self, other)) {
    PlanSetFocus(self, other, id);
    PlanTakeInput();
    return;
  }
  if (PlanFocused(self, other, id) && BackAnyPressed(self, other, kBackInto) &&
      design.parentOpen(self, other)) {
    design.into(self, other);
    PlanTakeInput();
  }
  if (PlanFocused(self, other, id) && BackAnyPressed(self, other, kBackOut) &&
      design.parentOpen(self, other)) {
    PlanSetFocus(self, other, kFocusNone);
    PlanTakeInput();
  }
}

}  // namespace

QJRValue PlanBackParent(CInstance* self) { return OwnGet(self, s_backPai); }

void PlanBackCreate(CInstance* self, CInstance* other, double id) {
  QJRValue sprite(kBackSprite), ignored;
  RValue* arguments[] = {&sprite};
  kzl_Script_texture_size_init(self, other, ignored, 1, arguments);
  OwnSet(self, s_backBotaoId, QJRValue(id));
  OwnSet(self, s_backX, QJRValue(PlanViewNow().camX - kBackCreatedLeftOfCentre));
  OwnSet(self, s_backY, QJRValue(kBackHiddenY));
}

void PlanBackStep(CInstance* self, CInstance* other, const PlanBackDesign& design) {
  if (PlanInputOpen(self, other, PlanBackParent(self))) {
    BackInput(self, other, design);
    return;
  }
  // Another popup or a pause: the focus goes, unless another widget took
  // this step.
  if (PlanFocused(self, other, BackId(self)) && !PlanInputTaken()) {
    PlanSetFocus(self, other, kFocusNone);
    PlanTakeInput();
  }
}

void PlanBackDraw(CInstance* self, CInstance* other, const PlanBackDesign& design) {
  QJRValue ignored;
  kzl_Script_texture_size_update(self, other, ignored, 0, nullptr);
  const PlanView view = PlanViewNow();
  const bool shown =
      Equal(PlanGet(self, other, PlanObject::kController, s_backPopupOwner), PlanBackParent(self));
  const double tx = view.camX - view.halfW - design.leftOfView;
  const double ty =
      shown ? std::max(kBackShownTopMin, view.camY - view.halfH - kBackAboveView) : kBackHiddenY;
  QJRValue seconds(design.easeSeconds);
  QJRValue fromX = OwnGet(self, s_backX), toX(tx);
  OwnSet(self, s_backX, CallGlobal(self, other, s_backLerp, {&fromX, &toX, &seconds}));
  QJRValue fromY = OwnGet(self, s_backY), toY(ty);
  OwnSet(self, s_backY, CallGlobal(self, other, s_backLerp, {&fromY, &toY, &seconds}));
  if (PlanFocused(self, other, BackId(self))) {
    QJRValue colour(kPlanOutline), narrowest(kPlanOutlineNarrowest), widest(kPlanOutlineWidest);
    CallGlobal(self, other, s_backSelfSelected, {&colour, &narrowest, &widest});
  } else {
    s_backDrawSelf.Call(self, other, ignored, {});
  }
}

}  // namespace game_code
