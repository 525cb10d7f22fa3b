// The planning screen's one-button popups: the design they share (not a
// script of the game).
#include "game/code/planning/PlanningPopup.h"

#include "game/code/planning/PlanningButtons.h"
#include "game/code/planning/PlanningModel.h"
#include "game/code/presentation/Presentation.h"
#include "game/code/system/CodeValues.h"

namespace game_code {

namespace {

// The popup's button (741 is one of its variants) and the panel's pair.
constexpr double kPopupButtonSprite = 741, kPopupPanel1k = 742, kPopupPanel2k = 743;
constexpr double kPopupPanelX = 924, kPopupWhite = 16777215;
constexpr double kPopupTitleFont = 4, kPopupBodyFont = 3;
constexpr double kPopupTitleX = 1720, kPopupTitleY = 900, kPopupTitleSeparation = 130, kPopupTitleWrap = 1355,
                 kPopupTitleScale = 0.35;
constexpr double kPopupLabelX = 130, kPopupLabelY = 90, kPopupLabelBox = 120;

QJBuiltin s_popupDrawSelf("draw_self");
QJBuiltin s_popupDrawSpriteExt("draw_sprite_ext");
QJBuiltin s_popupDrawTextExt("draw_text_ext_transformed");
QJBuiltin s_popupDestroy("instance_destroy");
QJBuiltinVariable s_popupDeltaTime("delta_time");

QJMemberName s_popupBotaoId("botao_id"), s_popupTimer("timer_para_dispensar"), s_popupEntrada("entrada_y");
QJMemberName s_popupId("id"), s_popupX("x"), s_popupY("y"), s_popupYStart("ystart");
QJMemberName s_popupYMax("yMAX"), s_popupTextureSize("ram_texture_size");
QJMemberName s_popupLerp("lerp_delta_time"), s_popupSelfSelected("draw_self_selected"),
    s_popupSetText("draw_set_text"), s_popupStretched("draw_text_stretched"), s_popupTxt("txt");

// The commands that give the button its focus back, tested in this order.
constexpr double kPopupTakeFocus[] = {kCmdRight, kCmdLeft, kCmdUp, kCmdDown, kCmdPrevious, kCmdNext};

// One align value serves both directions: 0 is left and top, 1 is centre and middle. The setting
// stays in force for later text, so each block of text in the Draw sets its own first.
void PopupSetText(CInstance* self, CInstance* other, double font, double align) {
  QJRValue f(font), a(align), ink(kPlanInk);
  CallGlobal(self, other, s_popupSetText, {&f, &a, &a, &ink});
}

QJRValue PopupText(CInstance* self, CInstance* other, const char* textId) {
  QJRValue id(textId);
  return CallGlobal(self, other, s_popupTxt, {&id});
}

// The popup is released and the focus handed on while the instance still exists; destroying it
// comes last. Consuming the step keeps the same release from also acting on a widget that passes
// PlanInputOpen later in the step.
void PopupClose(CInstance* self, CInstance* other, const PlanPopupDesign& design) {
  PlanClosePopup(self, other, design.closeFocus);
  PlanTakeInput();
  QJRValue ignored;
  s_popupDestroy.Call(self, other, ignored, {});
}

}  // namespace

void PlanPopupCreate(CInstance* self, CInstance* other, const PlanPopupDesign& design) {
  OwnSet(self, s_popupBotaoId, QJRValue(design.id));
  // The instance's own id becomes em_popup_de, and the Step asks PlanInputOpen with that same id,
  // so this popup passes the gate that blocks other owners. The focus set here lasts only if the
  // delay is 0; otherwise the first Step takes it away.
  PlanOpenPopup(self, other, OwnGet(self, s_popupId), design.id);
  QJRValue sprite(kPopupButtonSprite), ignored;
  RValue* arguments[] = {&sprite};
  kzl_Script_texture_size_init(self, other, ignored, 1, arguments);
  OwnSet(self, s_popupTimer, QJRValue(design.delay));
  // The offset starts at minus yMAX and the Draw eases it to 0, so with yMAX at 1440 everything
  // begins 1440 units too high.
  OwnSet(self, s_popupEntrada, QJRValue(-Global(s_popupYMax).asReal()));
}

void PlanPopupStep(CInstance* self, CInstance* other, const PlanPopupDesign& design) {
  const double timer = OwnGet(self, s_popupTimer).asReal();
  if (timer > 0) {
    // Opening: nobody has the focus until the delay runs out.
    PlanSetFocus(self, other, kFocusNone);
    // delta_time is in microseconds, as the timer is. With 10000 left and a step of 16667, left
    // becomes -6667 and the button gets the focus, but this step still returns without reading
    // input; the next one does.
    const double left = timer - s_popupDeltaTime.Get(self).asReal();
    OwnSet(self, s_popupTimer, QJRValue(left));
    if (left <= 0) PlanSetFocus(self, other, design.id);
    return;
  }
  // The gate is also closed when the step is already consumed, which is why the flag is tested
  // again below: a pause or another owner's popup drops the focus, a consumed step alone does not.
  if (!PlanInputOpen(self, other, OwnGet(self, s_popupId))) {
    // Blocked: the focus goes, unless another widget took this step.
    if (PlanFocused(self, other, design.id) && !PlanInputTaken()) {
      PlanSetFocus(self, other, kFocusNone);
      PlanTakeInput();
    }
    return;
  }
  // Runs before the action test so that a pointer arriving on the button in this step already
  // counts as focus for a release. The gate is not asked again in between, although this call may
  // have consumed the step.
  PlanMouseFocus(self, other, design.id);
  if (PlanActionReleased(self, other, design.id)) {
    PopupClose(self, other, design);
    return;
  }
  // With the focus already here a navigation command has nowhere to lead, so it is ignored and the
  // step stays unconsumed.
  if (PlanFocused(self, other, design.id)) return;
  // The focus can be lost when the mouse leaves the button; these commands let keyboard or gamepad
  // recover it. The first one pressed ends the search.
  for (double command : kPopupTakeFocus) {
    if (!PlanCommand(self, other, command, kModePressed)) continue;
    PlanSetFocus(self, other, design.id);
    PlanTakeInput();
    return;
  }
}

void PlanPopupDraw(CInstance* self, CInstance* other, const PlanPopupDesign& design) {
  QJRValue from = OwnGet(self, s_popupEntrada), to(0.0), seconds(design.easeSeconds);
  OwnSet(self, s_popupEntrada, CallGlobal(self, other, s_popupLerp, {&from, &to, &seconds}));
  const double entradaY = OwnGet(self, s_popupEntrada).asReal();
  // The slide moves the instance's real y, so the bounding box used by the mouse test follows the
  // drawn button. With ystart 1200 and an offset of -300, y is 900.
  OwnSet(self, s_popupY, QJRValue(OwnGet(self, s_popupYStart).asReal() + entradaY));
  // Sprite and scale are chosen together: texture size 0 draws 742 at scale 2, any other value
  // draws 743 at scale 1.
  const bool oneK = Equal(Global(s_popupTextureSize), QJRValue(0.0));
  QJRValue panel(oneK ? kPopupPanel1k : kPopupPanel2k), frame(0.0), x(kPopupPanelX), y(entradaY),
      scale(oneK ? 2.0 : 1.0), angle(0.0), white(kPopupWhite), alpha(1.0), ignored;
  s_popupDrawSpriteExt.Call(self, other, ignored,
                            {&panel, &frame, &x, &y, &scale, &scale, &angle, &white, &alpha});
  PopupSetText(self, other, kPopupTitleFont, 1);
  // The wrap width applies before scaling, so it is divided by the scale: 1355 / 0.35 is about
  // 3871 text units, which come out 1355 wide on screen.
  QJRValue titleX(kPopupTitleX), titleY(kPopupTitleY + entradaY),
      title = PopupText(self, other, design.title), separation(kPopupTitleSeparation),
      wrap(kPopupTitleWrap / kPopupTitleScale), titleScale(kPopupTitleScale);
  s_popupDrawTextExt.Call(self, other, ignored,
                          {&titleX, &titleY, &title, &separation, &wrap, &titleScale, &titleScale, &angle});
  PopupSetText(self, other, kPopupBodyFont, 0);
  // The body gets the offset as an argument and must add it to its own y positions, or its text
  // would stand still while the panel slides.
  design.body(self, other, entradaY);
  // The button's texture variant is brought up to date before either branch below draws it.
  kzl_Script_texture_size_update(self, other, ignored, 0, nullptr);
  if (PlanFocused(self, other, design.id)) {
    QJRValue colour(kPlanOutline), narrowest(kPlanOutlineNarrowest), widest(kPlanOutlineWidest);
    CallGlobal(self, other, s_popupSelfSelected, {&colour, &narrowest, &widest});
  } else {
    s_popupDrawSelf.Call(self, other, ignored, {});
  }
  PopupSetText(self, other, kPopupTitleFont, 1);
  // x and y belong to the instance and y already holds the slide, so the offset is not added again
  // here as it is for the title.
  QJRValue labelX(OwnGet(self, s_popupX).asReal() + kPopupLabelX),
      labelY(OwnGet(self, s_popupY).asReal() + kPopupLabelY),
      label = PopupText(self, other, "TUTORIAL_PLANEJAMENTO_BOTAO"), box(kPopupLabelBox);
  CallGlobal(self, other, s_popupStretched, {&labelX, &labelY, &label, &box, &box});
}

// Sets no font or alignment of its own and adds no slide offset: the caller has both in place,
// with y already shifted. The wrap is divided by the scale as for the title, 1300 / 0.45 being
// about 2889.
void PlanPopupParagraph(CInstance* self, CInstance* other, double x, double y, const char* textId) {
  QJRValue atX(x), atY(y), text = PopupText(self, other, textId), separation(kPlanPopupBodySeparation),
                           wrap(kPlanPopupBodyWrap / kPlanPopupBodyScale), scale(kPlanPopupBodyScale),
                           angle(0.0), ignored;
  s_popupDrawTextExt.Call(self, other, ignored,
                          {&atX, &atY, &text, &separation, &wrap, &scale, &scale, &angle});
}

}  // namespace game_code
