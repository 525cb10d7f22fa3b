// obj_planejamento_botao_banir: the ban button of the offer. While the
// player has at least one ban in all and the offer is being chosen it rests
// near the view's top, 350 right of the reroll button, showing the bans
// left. Its action is consumed and changes nothing: no ban is ever counted,
// so the counter shows the maximum.
#include <algorithm>
#include <iterator>

#include "Files/Code/GameCodeApi.h"
#include "game/code/planning/PlanningButtons.h"
#include "game/code/presentation/Presentation.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

namespace {

constexpr double kBanirSprite = 661;
constexpr double kBanirFromCentre = 450;
constexpr double kBanirHiddenY = -250, kBanirShownTopMin = 380, kBanirAboveView = 10;
constexpr PlanButtonLabel kBanirLabel{390, 105, 72, 100};

QJBuiltin s_banirString("string");
QJMemberName s_banirBotaoId("botao_id"), s_banirX("x"), s_banirY("y");
QJMemberName s_banirAcao("acao_do_botao_planejamento_banir");
QJMemberName s_banirLeft("banimentos_disponiveis");

// Left skips the reroll button when the player has no reroll at all.
void BanirLeft(CInstance* self, CInstance* other) {
  PlanSetFocus(self, other, PlanRerollsMax(self, other) > 0 ? kFocusReroll : kFocusNone);
}

const PlanNavBlock kBanirBlocks[] = {
    {{kCmdRight, -1, -1}, PlanLeadTo<kFocusDayBanner>},   {{kCmdLeft, -1, -1}, BanirLeft},
    {{kCmdUp, kCmdPrevious, -1}, PlanLeadTo<kFocusNone>}, {{kCmdDown, -1, -1}, PlanLeadOffer},
    {{kCmdNext, -1, -1}, PlanLeadTo<kFocusDayBanner>},
};
const PlanButtonDesign kBanirDesign{kFocusBan,    kModeReleased, false,
                                    true,         true,          nullptr,
                                    &s_banirAcao, kBanirBlocks,  int(std::size(kBanirBlocks))};

// The action tests the sub-step and ends: banning a card is no feature of
// the game (yet).
RValue& BanirAction(CInstance* self, CInstance* other, RValue& result, int, RValue**) {
  QJStackFrame frame("acao_do_botao_planejamento_banir", 1);
  PlanChoosingOffer(self, other);
  return ReturnUndefined(result);
}

}  // namespace

void kzl_Object_obj_planejamento_botao_banir_Create_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_planejamento_botao_banir_Create_0", 1);
  QJRValue sprite(kBanirSprite), ignored;
  RValue* arguments[] = {&sprite};
  kzl_Script_texture_size_init(self, other, ignored, 1, arguments);
  frame.Line(2);
  OwnSet(self, s_banirBotaoId, QJRValue(double(kFocusBan)));
  OwnSet(self, s_banirX, QJRValue(PlanViewNow().camX - kBanirFromCentre));
  OwnSet(self, s_banirY, QJRValue(kBanirHiddenY));
  frame.Line(4);
  BindOwnMethod(self, s_banirAcao, BanirAction);
}

void kzl_Object_obj_planejamento_botao_banir_Step_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_planejamento_botao_banir_Step_0", 1);
  PlanButtonStep(self, other, kBanirDesign);
}

void kzl_Object_obj_planejamento_botao_banir_Draw_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_planejamento_botao_banir_Draw_0", 1);
  const PlanView view = PlanViewNow();
  const bool shown = PlanBansMax(self, other) >= 1 && PlanChoosingOffer(self, other);
  const double ty =
      shown ? std::max(kBanirShownTopMin, view.camY - view.halfH - kBanirAboveView) : kBanirHiddenY;
  frame.Line(3);
  QJRValue player = PlanPlayer();
  QJRValue left = CallGlobal(self, other, s_banirLeft, {&player});
  const QJRValue label = Call(s_banirString, self, other, {&left});
  PlanButtonDraw(self, other, kFocusBan, view.camX - kBanirFromCentre, ty, label, kBanirLabel);
}
