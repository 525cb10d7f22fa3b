// obj_planejamento_botao_voltar_a_peleja: the button back to the battle.
// For two seconds after the room starts it ignores everything; once the
// offer is taken it slides in at the view's bottom right. Its action leaves
// the planning phase while every slot is empty, and otherwise opens the
// battle confirmation popup and stays.
#include <iterator>

#include "Files/Code/GameCodeApi.h"
#include "game/code/planning/PlanningButtons.h"
#include "game/code/system/CodeValues.h"
#include "game/code/world/WorldInstances.h"

using namespace game_code;

namespace {

// The same sprite number as the accept button, which shares this corner.
constexpr double kVoltarSprite = 665;
// Where the popup's button rests.
constexpr double kVoltarPopupX = 2334, kVoltarPopupY = 1434;

QJBuiltin s_voltarCreateLayer("instance_create_layer");
QJBuiltin s_voltarAssetGetIndex("asset_get_index");
QJMemberName s_voltarAcao("acao_do_botao_planejamento_voltar_a_peleja");
QJMemberName s_voltarEnd("planejamento_end");
// Names of the controller's variables. Each one leads to a slot instance, and the slot's
// carta_encaixada holds its card, or kPlanNoone when it is empty.
QJMemberName s_voltarSlots[3] = {QJMemberName("slot_carta_dia"), QJMemberName("slot_carta_noite"),
                                 QJMemberName("slot_carta_especial")};
QJMemberName s_voltarCard("carta_encaixada");

// Apart from the focus id and the action, this differs from the accept button's design only in the
// second of the three flags, which is false here and true there.
const PlanButtonDesign kVoltarDesign{kFocusBackToBattle,
                                     kModeReleased,
                                     true,
                                     false,
                                     true,
                                     nullptr,
                                     &s_voltarAcao,
                                     kPlanCornerBlocks,
                                     int(std::size(kPlanCornerBlocks))};

// Does nothing while the offer is still being chosen, so a call at the wrong moment can't end the
// phase or open the popup.
RValue& VoltarAction(CInstance* self, CInstance* other, RValue& result, int, RValue**) {
  QJStackFrame frame("acao_do_botao_planejamento_voltar_a_peleja", 1);
  if (PlanChoosingOffer(self, other)) return ReturnUndefined(result);
  frame.Line(2);
  // One filled slot is enough. With only the night slot filled, slotted runs false, true, true
  // over the three slots; once true it stays true.
  bool slotted = false;
  for (QJMemberName& slot : s_voltarSlots) {
    const QJRValue card = TargetVariable(PlanGet(self, other, PlanObject::kController, slot), s_voltarCard);
    slotted = slotted || !Equal(card, QJRValue(kPlanNoone));
  }
  // The return matters: without it the confirmation popup would be created on top of a phase that
  // has just been ended.
  if (!slotted) {
    CallGlobal(self, other, s_voltarEnd);
    return ReturnUndefined(result);
  }
  frame.Line(5);
  // The popup's object is looked up by name at run time, so the string has to match the asset
  // exactly; asset_get_index gives -1 for a name it doesn't know.
  QJRValue x(kVoltarPopupX), y(kVoltarPopupY), layer("UI_Plano_2"),
      name("obj_tutorial_planejamento_confirmar_batalha");
  QJRValue object = Call(s_voltarAssetGetIndex, self, other, {&name});
  Call(s_voltarCreateLayer, self, other, {&x, &y, &layer, &object});
  return ReturnUndefined(result);
}

}  // namespace

void kzl_Object_obj_planejamento_botao_voltar_a_peleja_Create_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_planejamento_botao_voltar_a_peleja_Create_0", 1);
  PlanCornerCreate(self, other, kFocusBackToBattle, kVoltarSprite);
  frame.Line(6);
  // The name bound here is the one kVoltarDesign points to, so the two have to stay the same.
  BindOwnMethod(self, s_voltarAcao, VoltarAction);
}

void kzl_Object_obj_planejamento_botao_voltar_a_peleja_Step_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_planejamento_botao_voltar_a_peleja_Step_0", 1);
  PlanButtonStep(self, other, kVoltarDesign);
}

void kzl_Object_obj_planejamento_botao_voltar_a_peleja_Draw_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_planejamento_botao_voltar_a_peleja_Draw_0", 1);
  // The accept button tests the same delay with the opposite offer condition, so at most one of
  // the two is shown in the corner at a time.
  const bool shown = !PlanChoosingOffer(self, other) && PlanArmingOver(self);
  PlanCornerDraw(self, other, kFocusBackToBattle, shown, "BT_PLANEJAMENTO_FIM");
}
