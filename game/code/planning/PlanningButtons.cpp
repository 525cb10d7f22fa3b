// The planning screen's command buttons: the design they share (not a
// script of the game).
#include "game/code/planning/PlanningButtons.h"

#include <algorithm>

#include "game/code/cards/Cards.h"
#include "game/code/presentation/Presentation.h"
#include "game/code/system/CodeValues.h"

namespace game_code {

namespace {

QJBuiltin s_familyDrawSelf("draw_self");
QJBuiltin s_familyLayerGetId("layer_get_id");
QJBuiltinVariable s_familyDeltaTime("delta_time");
QJBuiltinVariable s_familyRoomWidth("room_width");

QJMemberName s_familyTimer("evitando_pular_direto_timer");
QJMemberName s_familyId("id"), s_familyX("x"), s_familyY("y"), s_familyLayer("layer");
QJMemberName s_familyPlayer("player_interacted");
QJMemberName s_familySubStep("planejamento_subetapa");
QJMemberName s_familyHands("cartas_em_maos"),
    s_familyOfferSelected("cartas_ofertadas_no_planejamento_selecionada");
QJMemberName s_familyLast("carta_selecionar_ultima"), s_familyFirst("carta_selecionar_primeira");
QJMemberName s_familyRerollsMax("atributo_get_valor_final_de_rerolls_max"),
    s_familyBansMax("atributo_get_valor_final_de_banimentos_max");
QJMemberName s_familyLerp("lerp_delta_time"), s_familySelfSelected("draw_self_selected"),
    s_familySetText("draw_set_text"), s_familyStretched("draw_text_stretched");
QJMemberName s_familyBotaoId("botao_id"), s_familyTxt("txt");
QJMemberName s_familyCamX("cam_x"), s_familyCamY("cam_y"), s_familyXMeio("xMEIO"), s_familyYMeio("yMEIO");

// Fills the unused places of a navigation block and ends its list, so real commands must stand
// before it.
constexpr double kFamilyNoCommand = -1;
// The bottom-right spot: 700 in from the view's right edge (never right of
// 2600), 210 up from its bottom (never below 1970); hidden 10 past the
// room's right edge.
constexpr double kCornerInFromRight = 700, kCornerRightMost = 2600, kCornerUpFromBottom = 210,
                 kCornerLowest = 1970;
constexpr double kCornerPastRoom = 10;
constexpr PlanButtonLabel kCornerLabel{335, 105, 410, 90};
// Passed for both alignments, since fa_center and fa_middle are both 1.
constexpr double kFamilyCentred = 1;

bool FamilyFocused(CInstance* self, CInstance* other, const PlanButtonDesign& design) {
  return PlanFocused(self, other, design.id);
}

// Stops at the first pressed command, so several commands of one block pressed together still run
// its lead once.
bool FamilyAnyPressed(CInstance* self, CInstance* other, const PlanNavBlock& block) {
  for (double command : block.commands) {
    if (command == kFamilyNoCommand) break;
    if (PlanCommand(self, other, command, kModePressed)) return true;
  }
  return false;
}

// Mouse, press, navigation and leave rule, each seeing the focus the one
// before left.
void FamilyInput(CInstance* self, CInstance* other, const PlanButtonDesign& design) {
  PlanMouseFocus(self, other, design.id);
  // Either confirm or the mouse command triggers the action, in the press mode the design names.
  // The focus test comes first, so an unfocused button does not query them.
  if (FamilyFocused(self, other, design) && (PlanCommand(self, other, kCmdConfirm, design.actMode) ||
                                             PlanCommand(self, other, kCmdMouse, design.actMode))) {
    PlanCallMember(self, other, OwnGet(self, s_familyId), *design.action);
    PlanTakeInput();
  }
  for (int i = 0; i < design.blockCount; ++i) {
    // The focus is read again for each block: once a lead has moved it away, the remaining blocks
    // are skipped, even if their commands are pressed in the same step.
    if (!FamilyFocused(self, other, design) || !FamilyAnyPressed(self, other, design.blocks[i])) continue;
    design.blocks[i].lead(self, other);
    PlanTakeInput();
  }
  // A design with the leave rule cannot keep the focus once the sub-step is no longer 0; it falls
  // back to no focus.
  if (design.leaveRule && FamilyFocused(self, other, design) && !PlanChoosingOffer(self, other)) {
    PlanSetFocus(self, other, kFocusNone);
    PlanTakeInput();
  }
}

bool FamilyHandHoldsCards() { return Length(QJRValue(Global(s_familyHands)[PlanPlayer().asInt32()])) > 0; }

// Moves the focus before calling the method on the hand object, which picks the card. With an
// empty hand the method is not called and the focus is dropped, so it does not land on a widget
// with nothing to select.
void FamilyLeadHand(CInstance* self, CInstance* other, QJMemberName& method) {
  if (!FamilyHandHoldsCards()) {
    PlanSetFocus(self, other, kFocusNone);
    return;
  }
  PlanSetFocus(self, other, kFocusHand);
  PlanCallObject(self, other, PlanObject::kHand, method);
}

}  // namespace

// Runs the arming delay, then input, then the layer choice. An armed design needs its timer set at
// creation, as PlanCornerCreate does, because the timer is read before anything else.
void PlanButtonStep(CInstance* self, CInstance* other, const PlanButtonDesign& design) {
  if (design.armed) {
    const double timer = OwnGet(self, s_familyTimer).asReal();
    // delta_time counts microseconds, so the timer does too. The step that takes it to zero or
    // below still returns: with 10000 left and a 16667 step it becomes -6667, and input starts on
    // the next step.
    if (timer > 0) {
      // Waiting: no input, and the layer it was placed on.
      OwnSet(self, s_familyTimer, QJRValue(timer - s_familyDeltaTime.Get(self).asReal()));
      return;
    }
  }
  // The input check is made for the design's owner where it names one, otherwise for the button
  // itself.
  const QJRValue owner = OwnGet(self, design.owner != nullptr ? *design.owner : s_familyId);
  if (PlanInputOpen(self, other, owner)) FamilyInput(self, other, design);
  if (!design.switchesLayer) return;
  // Chosen after input, so a focus gained or lost in this step changes the layer at once. It also
  // runs while input is closed to this button.
  QJRValue name(FamilyFocused(self, other, design) ? "UI_Plano_1_select" : "UI_Plano_1");
  OwnSet(self, s_familyLayer, Call(s_familyLayerGetId, self, other, {&name}));
}

// Eases the instance's own x and y toward the target, then draws the sprite and its label there.
// The position is kept between frames, so a changed target makes the button glide instead of jump.
void PlanButtonDraw(CInstance* self, CInstance* other, double id, double tx, double ty, const QJRValue& label,
                    const PlanButtonLabel& place) {
  QJRValue ignored;
  kzl_Script_texture_size_update(self, other, ignored, 0, nullptr);
  QJRValue seconds(kPlanButtonEaseSeconds);
  QJRValue fromX = OwnGet(self, s_familyX), toX(tx);
  OwnSet(self, s_familyX, CallGlobal(self, other, s_familyLerp, {&fromX, &toX, &seconds}));
  QJRValue fromY = OwnGet(self, s_familyY), toY(ty);
  OwnSet(self, s_familyY, CallGlobal(self, other, s_familyLerp, {&fromY, &toY, &seconds}));
  if (PlanFocused(self, other, id)) {
    QJRValue colour(kPlanOutline), narrowest(kPlanOutlineNarrowest), widest(kPlanOutlineWidest);
    CallGlobal(self, other, s_familySelfSelected, {&colour, &narrowest, &widest});
  } else {
    s_familyDrawSelf.Call(self, other, ignored, {});
  }
  QJRValue font(kPlanButtonFont), centred(kFamilyCentred), ink(kPlanInk);
  CallGlobal(self, other, s_familySetText, {&font, &centred, &centred, &ink});
  // Read after the easing, so the label moves with the button rather than waiting at the target.
  QJRValue atX(OwnGet(self, s_familyX).asReal() + place.dx), atY(OwnGet(self, s_familyY).asReal() + place.dy);
  QJRValue text(label), width(place.width), height(place.height);
  CallGlobal(self, other, s_familyStretched, {&atX, &atY, &text, &width, &height});
}

// Tried in this order. Both hand leads end in no focus when the hand is empty; left asks the hand
// for its last card, previous for its first.
const PlanNavBlock kPlanCornerBlocks[4] = {
    {{kCmdRight, kCmdDown, kCmdNext}, PlanLeadTo<kFocusNone>},
    {{kCmdLeft, -1, -1}, PlanLeadHandLast},
    {{kCmdPrevious, -1, -1}, PlanLeadHandFirst},
    {{kCmdUp, -1, -1}, PlanLeadTo<kFocusNightBanner>},
};

// Starts the button at its hidden x but already at its shown height, so its first appearance is a
// purely horizontal slide. It also sets the timer that PlanButtonStep and PlanArmingOver read, so
// it must run before either.
void PlanCornerCreate(CInstance* self, CInstance* other, double id, double sprite) {
  QJRValue variant(sprite), ignored;
  RValue* arguments[] = {&variant};
  kzl_Script_texture_size_init(self, other, ignored, 1, arguments);
  OwnSet(self, s_familyBotaoId, QJRValue(id));
  OwnSet(self, s_familyTimer, QJRValue(kPlanArmingDelay));
  const PlanView view = PlanViewNow();
  OwnSet(self, s_familyX, QJRValue(s_familyRoomWidth.Get(self).asReal() + kCornerPastRoom));
  // Must stay the same formula as in PlanCornerDraw, or the button would also drift vertically as
  // it appears.
  OwnSet(self, s_familyY, QJRValue(std::min(kCornerLowest, view.camY + view.halfH - kCornerUpFromBottom)));
}

// Works the target out again every frame, so the button follows the camera. In a view centred on
// (1920, 1080) with halves 1920 and 1080, x is min(2600, 3140) = 2600 and y is min(1970, 1950) =
// 1950. A hidden button is still drawn, easing to 10 past the room's edge.
void PlanCornerDraw(CInstance* self, CInstance* other, double id, bool shown, const char* textId) {
  const PlanView view = PlanViewNow();
  const double ty = std::min(kCornerLowest, view.camY + view.halfH - kCornerUpFromBottom);
  const double tx = shown ? std::min(kCornerRightMost, view.camX + view.halfW - kCornerInFromRight)
                          : s_familyRoomWidth.Get(self).asReal() + kCornerPastRoom;
  QJRValue text(textId);
  const QJRValue label = CallGlobal(self, other, s_familyTxt, {&text});
  PlanButtonDraw(self, other, id, tx, ty, label, kCornerLabel);
}

// Selects card 0 along with the focus, as the offer's selection is kept per player and could still
// hold an older index.
void PlanLeadOffer(CInstance* self, CInstance* other) {
  PlanSetFocus(self, other, kFocusOffer);
  SetPlayerEntry(s_familyOfferSelected, PlanPlayer(), QJRValue(0.0));
}

void PlanLeadHandLast(CInstance* self, CInstance* other) { FamilyLeadHand(self, other, s_familyLast); }
void PlanLeadHandFirst(CInstance* self, CInstance* other) { FamilyLeadHand(self, other, s_familyFirst); }

// Tests the timer alone, whatever the design's armed flag says; exactly 0 counts as over, matching
// the test in PlanButtonStep.
bool PlanArmingOver(CInstance* self) { return OwnGet(self, s_familyTimer).asReal() <= 0; }

QJRValue PlanPlayer() { return Global(s_familyPlayer); }

// The controller creates the sub-step as 0, so the planning screen opens in this state.
bool PlanChoosingOffer(CInstance* self, CInstance* other) {
  return Equal(PlanGet(self, other, PlanObject::kController, s_familySubStep), QJRValue(0.0));
}

double PlanRerollsMax(CInstance* self, CInstance* other) {
  QJRValue player = PlanPlayer();
  return CallGlobal(self, other, s_familyRerollsMax, {&player}).asReal();
}

double PlanBansMax(CInstance* self, CInstance* other) {
  QJRValue player = PlanPlayer();
  return CallGlobal(self, other, s_familyBansMax, {&player}).asReal();
}

// A snapshot of four globals, filled by position: the order must match PlanView's fields. Take a
// new one each frame, since it does not follow the camera.
PlanView PlanViewNow() {
  return {Global(s_familyCamX).asReal(), Global(s_familyCamY).asReal(), Global(s_familyXMeio).asReal(),
          Global(s_familyYMeio).asReal()};
}

}  // namespace game_code
