// obj_planejamento_botao_sel_carta_duas_etapas_voltar: the back button of the
// two-step card selection. Pressing it drops the card waiting to be placed
// and leaves nothing focused; from the button the focus goes to the popup's
// special slot for a special card, else to its day slot.
#include "Files/Code/GameCodeApi.h"
#include "game/code/planning/PlanningModel.h"
#include "game/code/planning/PopupBackButtons.h"
#include "game/code/world/WorldInstances.h"

using namespace game_code;

namespace {

// Half the ease time of the banners' back buttons, so this one settles sooner.
constexpr double kTwoStepBackEaseSeconds = 0.5;
// It rests this far left of the banners' back buttons.
constexpr double kTwoStepBackLeftOfView = 180;
// The value of tipo_de_carta that sends a card to the special slot; every other value goes to the
// day slot.
constexpr double kTwoStepSpecialKind = 8;
constexpr double kTwoStepBackProxies[] = {kFocusDayProxy, kFocusNightProxy, kFocusSpecialProxy};

QJBuiltin s_twoStepBackInherited("event_inherited");
QJMemberName s_twoStepBackPai("pai"), s_twoStepBackWaiting("carta_pre_selecionada"),
    s_twoStepBackKind("tipo_de_carta"), s_twoStepBackPopupOwner("em_popup_de");

// The waiting card lives in the parent popup, not in the button. It equals kPlanNoone while no
// card waits, and it is read anew at each call, so the button follows a change at once.
QJRValue TwoStepBackWaiting(CInstance* self) {
  return TargetVariable(PlanBackParent(self), s_twoStepBackWaiting);
}

// The popup needs no open flag here: it counts as open exactly while a card waits. Clearing that
// card is therefore also what closes it.
bool TwoStepBackParentOpen(CInstance* self, CInstance*) {
  return !Equal(TwoStepBackWaiting(self), QJRValue(kPlanNoone));
}

// Unlike a banner's back button, this one hands the focus to nothing. Both the waiting card and
// the controller's popup owner are reset, since the first decides whether the popup counts as open
// and the second names who holds it.
void TwoStepBackClose(CInstance* self, CInstance* other) {
  PlanSetFocus(self, other, kFocusNone);
  SetTargetVariable(PlanBackParent(self), s_twoStepBackWaiting, QJRValue(kPlanNoone));
  PlanSet(self, other, PlanObject::kController, s_twoStepBackPopupOwner, QJRValue(kPlanNoone));
}

// Reads the kind from the waiting card itself, so it needs one to be there. A card of kind 8 leads
// to the special proxy and one of kind 3 to the day proxy; the night proxy is listed in
// kTwoStepBackProxies but is not picked here.
void TwoStepBackInto(CInstance* self, CInstance* other) {
  const QJRValue card = TwoStepBackWaiting(self);
  const bool special = Equal(TargetVariable(card, s_twoStepBackKind), QJRValue(kTwoStepSpecialKind));
  PlanSetFocus(self, other, special ? kFocusSpecialProxy : kFocusDayProxy);
}

// The 3 is the length of kTwoStepBackProxies and has to follow it when a proxy is added or
// removed.
const PlanBackDesign kTwoStepBackDesign{kTwoStepBackProxies,    3,
                                        TwoStepBackParentOpen,  TwoStepBackClose,
                                        TwoStepBackInto,        kTwoStepBackLeftOfView,
                                        kTwoStepBackEaseSeconds};

}  // namespace

void kzl_Object_obj_planejamento_botao_sel_carta_duas_etapas_voltar_PreCreate_0(CInstance* self,
                                                                                CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_planejamento_botao_sel_carta_duas_etapas_voltar_PreCreate_0", 1);
  QJRValue ignored;
  s_twoStepBackInherited.Call(self, other, ignored, {});
  // A default until the popup is known as the parent; the open test, the close and the way into
  // the slots all go through that parent.
  OwnSet(self, s_twoStepBackPai, QJRValue(kPlanNoone));
}

void kzl_Object_obj_planejamento_botao_sel_carta_duas_etapas_voltar_Create_0(CInstance* self,
                                                                             CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_planejamento_botao_sel_carta_duas_etapas_voltar_Create_0", 1);
  // The id is fixed, so unlike the banners' button this Create doesn't look at the parent at all.
  PlanBackCreate(self, other, kFocusPopupBack);
}

void kzl_Object_obj_planejamento_botao_sel_carta_duas_etapas_voltar_Step_0(CInstance* self,
                                                                           CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_planejamento_botao_sel_carta_duas_etapas_voltar_Step_0", 1);
  PlanBackStep(self, other, kTwoStepBackDesign);
}

void kzl_Object_obj_planejamento_botao_sel_carta_duas_etapas_voltar_Draw_0(CInstance* self,
                                                                           CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_planejamento_botao_sel_carta_duas_etapas_voltar_Draw_0", 1);
  PlanBackDraw(self, other, kTwoStepBackDesign);
}
