// obj_planejamento_botao_rerroll: the reroll button of the offer. While the
// player has at least one reroll in all and the offer is being chosen it
// rests near the view's top, showing the rerolls left; a press (not a
// release) while focused draws a new offer without the cards now offered.
#include <algorithm>
#include <iterator>

#include "Files/Code/GameCodeApi.h"
#include "game/code/planning/PlanningButtons.h"
#include "game/code/presentation/Presentation.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

namespace {

constexpr double kRerrollSprite = 667;
// 350 left of the ban button, which stands 450 left of the view's centre.
constexpr double kRerrollFromCentre = 450 + 350;
constexpr double kRerrollHiddenY = -250, kRerrollShownTopMin = 380, kRerrollAboveView = 10;
constexpr PlanButtonLabel kRerrollLabel{390, 105, 72, 100};

QJBuiltin s_rerrollString("string");
QJMemberName s_rerrollBotaoId("botao_id"), s_rerrollX("x"), s_rerrollY("y");
QJMemberName s_rerrollAcao("acao_do_botao_planejamento_rerroll");
QJMemberName s_rerrollReroll("reroll"), s_rerrollLeft("rerolls_disponiveis");

// Right skips the ban button when the player has no ban at all.
void RerrollRight(CInstance* self, CInstance* other) {
  PlanSetFocus(self, other, PlanBansMax(self, other) > 0 ? kFocusBan : kFocusDayBanner);
}

const PlanNavBlock kRerrollBlocks[] = {
    {{kCmdRight, -1, -1}, RerrollRight},
    {{kCmdLeft, kCmdUp, kCmdPrevious}, PlanLeadTo<kFocusNone>},
    {{kCmdDown, -1, -1}, PlanLeadOffer},
    {{kCmdNext, -1, -1}, PlanLeadTo<kFocusDayBanner>},
};
const PlanButtonDesign kRerrollDesign{kFocusReroll,   kModePressed,   false,
                                      true,           true,           nullptr,
                                      &s_rerrollAcao, kRerrollBlocks, int(std::size(kRerrollBlocks))};

// The action: a reroll while the offer is being chosen; reroll itself does
// nothing without a reroll left.
RValue& RerrollAction(CInstance* self, CInstance* other, RValue& result, int, RValue**) {
  QJStackFrame frame("acao_do_botao_planejamento_rerroll", 1);
  if (!PlanChoosingOffer(self, other)) return ReturnUndefined(result);
  QJRValue player = PlanPlayer();
  CallGlobal(self, other, s_rerrollReroll, {&player});
  return ReturnUndefined(result);
}

}  // namespace

void kzl_Object_obj_planejamento_botao_rerroll_Create_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_planejamento_botao_rerroll_Create_0", 1);
  QJRValue sprite(kRerrollSprite), ignored;
  RValue* arguments[] = {&sprite};
  kzl_Script_texture_size_init(self, other, ignored, 1, arguments);
  frame.Line(2);
  OwnSet(self, s_rerrollBotaoId, QJRValue(double(kFocusReroll)));
  OwnSet(self, s_rerrollX, QJRValue(PlanViewNow().camX - kRerrollFromCentre));
  OwnSet(self, s_rerrollY, QJRValue(kRerrollHiddenY));
  frame.Line(4);
  BindOwnMethod(self, s_rerrollAcao, RerrollAction);
}

void kzl_Object_obj_planejamento_botao_rerroll_Step_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_planejamento_botao_rerroll_Step_0", 1);
  PlanButtonStep(self, other, kRerrollDesign);
}

void kzl_Object_obj_planejamento_botao_rerroll_Draw_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_planejamento_botao_rerroll_Draw_0", 1);
  const PlanView view = PlanViewNow();
  const bool shown = PlanRerollsMax(self, other) >= 1 && PlanChoosingOffer(self, other);
  const double ty =
      shown ? std::max(kRerrollShownTopMin, view.camY - view.halfH - kRerrollAboveView) : kRerrollHiddenY;
  frame.Line(3);
  QJRValue player = PlanPlayer();
  QJRValue left = CallGlobal(self, other, s_rerrollLeft, {&player});
  const QJRValue label = Call(s_rerrollString, self, other, {&left});
  PlanButtonDraw(self, other, kFocusReroll, view.camX - kRerrollFromCentre, ty, label, kRerrollLabel);
}
