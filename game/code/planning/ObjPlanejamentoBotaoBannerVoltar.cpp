// obj_planejamento_botao_banner_voltar: the back button of an expanded
// character banner, one per banner. Pressing it collapses the banner with the
// focus back on it; from the button the focus goes into the banner's weapons
// row with its first weapon selected.
#include "Files/Code/GameCodeApi.h"
#include "game/code/planning/PlanningModel.h"
#include "game/code/planning/PopupBackButtons.h"
#include "game/code/world/WorldInstances.h"

using namespace game_code;

namespace {

// This is the ease time handed to the shared back-button code, twice that of the two-step
// selection's back button.
constexpr double kBannerBackEaseSeconds = 1;
// The banner's three icon rows, day and night.
constexpr double kBannerBackRows[] = {kFocusDayWeapons, kFocusNightWeapons, kFocusDayItems,
                                      kFocusNightItems, kFocusDayModifiers, kFocusNightModifiers};

QJBuiltin s_bannerBackInherited("event_inherited");
QJMemberName s_bannerBackPai("pai"), s_bannerBackBotaoId("botao_id"), s_bannerBackGrande("estou_grande"),
    s_bannerBackPopupOwner("em_popup_de"), s_bannerBackArmas("inst_armas"),
    s_bannerBackSelected("arma_selecionada");

// The button's own id, chosen once in Create, tells the two banners apart; no second flag is kept
// for it.
bool BannerBackOfDay(CInstance* self) {
  return Equal(OwnGet(self, s_bannerBackBotaoId), QJRValue(double(kFocusDayBannerBack)));
}

// The button holds no open state of its own. It reads the banner's flag, so clearing that flag in
// BannerBackClose is what makes this false.
bool BannerBackParentOpen(CInstance* self, CInstance*) {
  return TargetVariable(PlanBackParent(self), s_bannerBackGrande).asBool();
}

// The focus target is the banner's own botao_id, so the same code serves day and night. The
// controller's popup owner is cleared together with the banner's flag; leaving it set would keep a
// closed banner registered as the popup.
void BannerBackClose(CInstance* self, CInstance* other) {
  const QJRValue banner = PlanBackParent(self);
  PlanSetFocus(self, other, TargetVariable(banner, s_bannerBackBotaoId).asReal());
  SetTargetVariable(banner, s_bannerBackGrande, QJRValue(false));
  PlanSet(self, other, PlanObject::kController, s_bannerBackPopupOwner, QJRValue(kPlanNoone));
}

// The weapons row is reached through the banner's inst_armas, so each button changes the selection
// in its own banner only. Index 0 is the first weapon.
void BannerBackInto(CInstance* self, CInstance* other) {
  PlanSetFocus(self, other, BannerBackOfDay(self) ? kFocusDayWeapons : kFocusNightWeapons);
  const QJRValue weapons = TargetVariable(PlanBackParent(self), s_bannerBackArmas);
  SetTargetVariable(weapons, s_bannerBackSelected, QJRValue(0.0));
}

// The 6 is the length of kBannerBackRows and has to change with it. The 0 means no extra shift to
// the left.
const PlanBackDesign kBannerBackDesign{kBannerBackRows, 6, BannerBackParentOpen,  BannerBackClose,
                                       BannerBackInto,  0, kBannerBackEaseSeconds};

}  // namespace

void kzl_Object_obj_planejamento_botao_banner_voltar_PreCreate_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_planejamento_botao_banner_voltar_PreCreate_0", 1);
  QJRValue ignored;
  s_bannerBackInherited.Call(self, other, ignored, {});
  // Only a default: Create already asks the parent for its botao_id, so the real banner has to be
  // in place by then.
  OwnSet(self, s_bannerBackPai, QJRValue(kPlanNoone));
}

void kzl_Object_obj_planejamento_botao_banner_voltar_Create_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_planejamento_botao_banner_voltar_Create_0", 1);
  // Any parent id other than the day banner's counts as night. BannerBackOfDay later relies on the
  // id stored here.
  const bool ofDay =
      Equal(TargetVariable(PlanBackParent(self), s_bannerBackBotaoId), QJRValue(double(kFocusDayBanner)));
  PlanBackCreate(self, other, ofDay ? kFocusDayBannerBack : kFocusNightBannerBack);
}

void kzl_Object_obj_planejamento_botao_banner_voltar_Step_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_planejamento_botao_banner_voltar_Step_0", 1);
  PlanBackStep(self, other, kBannerBackDesign);
}

void kzl_Object_obj_planejamento_botao_banner_voltar_Draw_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_planejamento_botao_banner_voltar_Draw_0", 1);
  PlanBackDraw(self, other, kBannerBackDesign);
}
