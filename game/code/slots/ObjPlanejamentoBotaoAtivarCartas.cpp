// obj_planejamento_botao_ativar_cartas: the button that pays for and carries
// out the slotted play. Its Draw works out the play's cost every frame; while
// the slots hold a play it slides up into the view and shows the blessing
// points and the free backpack slots the play takes, in red where the acting
// player falls short; otherwise it slides below the view. The mouse over it
// or the hand gives it the focus; a confirm while focused runs the play
// (ObjPlanejamentoBotaoAtivarCartasJogada.cpp).
#include "Files/Code/GameCodeApi.h"
#include "game/code/presentation/Presentation.h"
#include "game/code/slots/Slots.h"
#include "game/code/system/CodeValues.h"
#include "game/code/system/Utilitarios.h"

using namespace game_code;

// Keeps the play button in step with the slotted cards. Each frame Draw has the cost computed
// first, then derives the button's width, position, icons and colours from it. Step lets the
// button act only while aparecer is true, and handles mouse, confirm, forward and backward in that
// order; a confirm runs the play script declared here. Step and Draw share the instance's
// variables, so Step works with the position and costs that the last Draw left.
RValue& kzl_Script_acao_do_botao_planejamento_ativar_carta(CInstance* self, CInstance* other, RValue& result,
                                                           int argc, RValue** args);

namespace {

constexpr double kBotaoSprite = 663;
// Layout from the camera's centre: the body's width grows by one column per
// backpack kind shown; icons start 260 into it.
constexpr double kBotaoBaseWidth = 340, kBotaoColumn = 210, kBotaoFromCentre = 725;
constexpr double kBotaoShownBelowCentre = 270, kBotaoHiddenBelowEdge = 100, kBotaoEaseSeconds = 1;
constexpr double kBotaoFirstIcon = 260, kBotaoManaColumn = 430;
constexpr double kBotaoManaTextX = 394, kBotaoManaTextY = 110, kBotaoManaTextScale = 0.5;
constexpr double kBotaoSlotIconY = -19, kBotaoSlotTextX = 180, kBotaoSlotTextY = 165, kBotaoSlotTextScale = 0.3;
constexpr double kBotaoFont = 3;
// Colours: red 229, green 152, blue 64; red 202, green 55, blue 65; the
// pale text; white.
constexpr double kBotaoOutlineFits = 4233445, kBotaoShort = 4274122, kBotaoTextFits = 13626879,
                 kBotaoWhite = 16777215;
constexpr double kBotaoOutlineNarrowest = 10, kBotaoOutlineWidest = 15;
// The 1k icons; each 2k twin follows its index.
constexpr double kBotaoManaIcon = 738;
// Index k also selects the kind passed to PlanNeed and PlanFreeSlots, so this order must match
// PlanSlotKind or an icon would stand over another kind's number.
constexpr double kBotaoSlotIcons[kPlanSlotKinds] = {730, 734, 732, 736};

QJBuiltin s_botaoDrawSelf("draw_self");
QJBuiltin s_botaoDrawSpriteExt("draw_sprite_ext");
QJBuiltin s_botaoDrawText("draw_text_transformed");
QJBuiltin s_botaoString("string");

QJMemberName s_botaoBotaoId("botao_id"), s_botaoAparecer("aparecer"), s_botaoMana("gastar_mana");
QJMemberName s_botaoNeeds[kPlanSlotKinds] = {QJMemberName("gastar_arma"), QJMemberName("gastar_item"),
                                             QJMemberName("gastar_mod_bom"), QJMemberName("gastar_mod_ruim")};
QJMemberName s_botaoAcao("acao_do_botao_planejamento_ativar_carta");
QJMemberName s_botaoX("x"), s_botaoY("y"), s_botaoId("id");
QJMemberName s_botaoCamX("cam_x"), s_botaoCamY("cam_y"), s_botaoYMeio("yMEIO");
QJMemberName s_botaoTextureSize("ram_texture_size");
QJMemberName s_botaoBlock("check_block_pupup"), s_botaoEspecial("carta_especial_selecionada");
QJMemberName s_botaoSelfSelected("draw_self_selected"), s_botaoSpriteSelected("draw_sprite_ext_selected");
QJMemberName s_botaoSetText("draw_set_text"), s_botaoShort("numero_encurtado"), s_botaoLerp("lerp_delta_time");

bool BotaoFocused(CInstance* self, CInstance* other) { return PlanFocused(self, other, kFocusPlayButton); }

// An icon at scale s: outlined in red when it does not fit and the button has
// the focus, plain otherwise.
void BotaoIcon(CInstance* self, CInstance* other, double icon, double x, double y, double s, bool outlined) {
  // Arguments are passed by address, so each needs a named value that outlives the call. The scale
  // is passed twice, for x and for y.
  QJRValue sprite(icon), frame(0.0), atX(x), atY(y), scale(s), angle(0.0), white(kBotaoWhite), alpha(1.0);
  if (outlined) {
    QJRValue colour(kBotaoShort), narrowest(kBotaoOutlineNarrowest), widest(kBotaoOutlineWidest);
    CallGlobal(self, other, s_botaoSpriteSelected,
               {&sprite, &frame, &atX, &atY, &scale, &scale, &angle, &white, &alpha, &colour, &narrowest, &widest});
    return;
  }
  QJRValue ignored;
  s_botaoDrawSpriteExt.Call(self, other, ignored, {&sprite, &frame, &atX, &atY, &scale, &scale, &angle, &white, &alpha});
}

// Font, alignment and colour are global drawing state in GameMaker, so they are set again before
// each text. Alignment 1 on both axes centres the text on (x, y). The colour follows fits alone,
// whether or not the button has the focus.
void BotaoText(CInstance* self, CInstance* other, bool fits, double x, double y, QJRValue& text, double size) {
  QJRValue font(kBotaoFont), centre(1.0), colour(fits ? kBotaoTextFits : kBotaoShort);
  CallGlobal(self, other, s_botaoSetText, {&font, &centre, &centre, &colour});
  QJRValue atX(x), atY(y), scale(size), angle(0.0), ignored;
  s_botaoDrawText.Call(self, other, ignored, {&atX, &atY, &text, &scale, &scale, &angle});
}

}  // namespace

// The button starts hidden and with no costs. It sets no y, so the first Draw eases from wherever
// the instance was created.
void kzl_Object_obj_planejamento_botao_ativar_cartas_Create_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_planejamento_botao_ativar_cartas_Create_0", 1);
  QJRValue sprite(kBotaoSprite), ignored;
  RValue* arguments[] = {&sprite};
  kzl_Script_texture_size_init(self, other, ignored, 1, arguments);
  frame.Line(2);
  OwnSet(self, s_botaoBotaoId, QJRValue(double(kFocusPlayButton)));
  OwnSet(self, s_botaoAparecer, QJRValue(false));
  OwnSet(self, s_botaoMana, QJRValue(0.0));
  for (QJMemberName& need : s_botaoNeeds) OwnSet(self, need, QJRValue(0.0));
  frame.Line(5);
  BindOwnMethod(self, s_botaoAcao, kzl_Script_acao_do_botao_planejamento_ativar_carta);
}

void kzl_Object_obj_planejamento_botao_ativar_cartas_Step_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_planejamento_botao_ativar_cartas_Step_0", 1);
  QJRValue own = OwnGet(self, s_botaoId);
  // The order matters: the controller's block check runs only when the button is shown and the
  // input is still free. The button passes its own id, where a card slot passes its pai.
  const bool usable = OwnGet(self, s_botaoAparecer).asBool() && !PlanInputTaken() &&
                      !PlanCallObject(self, other, PlanObject::kController, s_botaoBlock, {&own}).asBool();
  if (!usable) {
    // Hidden, blocked or beaten to the input: the focus goes.
    if (BotaoFocused(self, other) && !PlanInputTaken()) {
      // Not reached when the input is already taken: the focus then stays as it is, since whoever
      // took the input may have just set it.
      PlanSetFocus(self, other, kFocusNone);
      PlanTakeInput();
    }
    return;
  }
  frame.Line(2);
  if (PlanMouseActive(self, other)) {
    if (PlanMouseInside(self)) {
      PlanSetFocus(self, other, kFocusPlayButton);
      // Step carries on after this, so a click that arrives together with the mouse is still
      // handled below.
      PlanTakeInput();
    } else if (BotaoFocused(self, other)) {
      PlanSetFocus(self, other, kFocusNone);
      PlanTakeInput();
    }
  }
  frame.Line(3);
  // The play does not take the input: the focus moves below still may.
  if (BotaoFocused(self, other) &&
      (PlanCommand(self, other, kCmdConfirm, kModePressed) || PlanCommand(self, other, kCmdMouse, kModeReleased))) {
    QJRValue ignored;
    // Called without an affordability test in Step; the fits flag in Draw only chooses colours.
    kzl_Script_acao_do_botao_planejamento_ativar_carta(self, other, ignored, 0, nullptr);
  }
  frame.Line(4);
  if (BotaoFocused(self, other) &&
      (PlanCommand(self, other, kCmdRight, kModePressed) || PlanCommand(self, other, kCmdNext, kModePressed) ||
       PlanCommand(self, other, kCmdDown, kModePressed))) {
    PlanSetFocus(self, other, kFocusBackToBattle);
    PlanTakeInput();
  }
  frame.Line(5);
  if (BotaoFocused(self, other) &&
      (PlanCommand(self, other, kCmdLeft, kModePressed) || PlanCommand(self, other, kCmdUp, kModePressed) ||
       PlanCommand(self, other, kCmdPrevious, kModePressed))) {
    // Going back leads to the special slot when the controller has a special card selected and to
    // the day slot otherwise, even if the night slot is filled too.
    const bool special = PlanGet(self, other, PlanObject::kController, s_botaoEspecial).asBool();
    PlanSetFocus(self, other, special ? kFocusSpecialSlot : kFocusDaySlot);
    PlanTakeInput();
  }
}

void kzl_Object_obj_planejamento_botao_ativar_cartas_Draw_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_planejamento_botao_ativar_cartas_Draw_0", 1);
  // Must stay first, because the affordability test, the layout and the texts below all read the
  // costs it works out.
  PlanComputeCost(self, other);
  const bool fits = PlanAffordable(self, other);
  frame.Line(2);
  bool shown[kPlanSlotKinds] = {};
  int columns = 0;
  // A pass of its own, because the number of columns fixes x before anything can be drawn.
  for (int k = 0; k < kPlanSlotKinds; ++k) {
    shown[k] = PlanNeed(self, PlanSlotKind(k)) > 0.0;
    columns += shown[k] ? 1 : 0;
  }
  const double width = kBotaoBaseWidth + kBotaoColumn * columns;
  // The layout stays centred 725 left of the camera while it grows. With two kinds the width is
  // 340 + 420 = 760 and x is cam_x - 1105; with none x is cam_x - 895.
  const double x = Global(s_botaoCamX).asReal() - kBotaoFromCentre - width / 2;
  OwnSet(self, s_botaoX, QJRValue(x));
  frame.Line(5);
  const double camY = Global(s_botaoCamY).asReal();
  // Both targets are relative to the camera. Shown, the button rests 270 below its centre; hidden,
  // it goes 100 past yMEIO, so with yMEIO at 720 it ends 820 below the centre.
  QJRValue target(OwnGet(self, s_botaoAparecer).asBool() ? camY + kBotaoShownBelowCentre
                                                         : camY + Global(s_botaoYMeio).asReal() + kBotaoHiddenBelowEdge);
  QJRValue from = OwnGet(self, s_botaoY), seconds(kBotaoEaseSeconds);
  // The eased value is stored and becomes the next frame's starting point, which is what makes the
  // button slide instead of jump.
  OwnSet(self, s_botaoY, CallGlobal(self, other, s_botaoLerp, {&from, &target, &seconds}));
  const double y = OwnGet(self, s_botaoY).asReal();
  frame.Line(7);
  const bool oneK = Equal(Global(s_botaoTextureSize), QJRValue(0.0));
  // Size 0 uses the 1k icon at scale 2, any other size the next index at scale 1: the mana icon is
  // 738 doubled or 739 as it is, with the same size on screen.
  const double s = oneK ? 2 : 1, twin = oneK ? 0 : 1;
  QJRValue ignored;
  kzl_Script_texture_size_update(self, other, ignored, 0, nullptr);
  frame.Line(9);
  const bool focused = BotaoFocused(self, other);
  if (focused) {
    // The outline around the body judges the whole play, while each icon below is judged by its
    // own cost.
    QJRValue colour(fits ? kBotaoOutlineFits : kBotaoShort), narrowest(kBotaoOutlineNarrowest),
        widest(kBotaoOutlineWidest);
    CallGlobal(self, other, s_botaoSelfSelected, {&colour, &narrowest, &widest});
  } else {
    s_botaoDrawSelf.Call(self, other, ignored, {});
  }
  frame.Line(10);
  double o = kBotaoFirstIcon;
  QJRValue mana = PlanManaCost(self);
  const bool manaFits = PlanFits(mana, PlanPoints());
  BotaoIcon(self, other, kBotaoManaIcon + twin, x + o, y, s, !manaFits && focused);
  QJRValue manaText = CallGlobal(self, other, s_botaoShort, {&mana});
  BotaoText(self, other, manaFits, x + o + kBotaoManaTextX, y + kBotaoManaTextY, manaText, kBotaoManaTextScale);
  // The mana column is wider than the others: its icon starts at x + 260 and the first backpack
  // icon at x + 690.
  o += kBotaoManaColumn;
  frame.Line(12);
  for (int k = 0; k < kPlanSlotKinds; ++k) {
    // A kind that is not needed does not advance o, so the icons close up: if only the first and
    // third kinds are needed, they stand at x + 690 and x + 900.
    if (!shown[k]) continue;
    QJRValue need = PlanNeed(self, PlanSlotKind(k));
    const bool kindFits = PlanFits(need, PlanFreeSlots(self, other, PlanSlotKind(k)));
    BotaoIcon(self, other, kBotaoSlotIcons[k] + twin, x + o, y + kBotaoSlotIconY, s, !kindFits && focused);
    QJRValue text = Call(s_botaoString, self, other, {&need});
    // The text is placed from the raised icon, so its centre lies at y - 19 + 165 = y + 146.
    BotaoText(self, other, kindFits, x + o + kBotaoSlotTextX, y + kBotaoSlotIconY + kBotaoSlotTextY, text,
              kBotaoSlotTextScale);
    o += kBotaoColumn;
  }
}
