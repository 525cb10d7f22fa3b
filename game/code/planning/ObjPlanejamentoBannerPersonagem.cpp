// obj_planejamento_banner_personagem: the planning player's character in a
// frame, one banner for the day form and one for the night form (the placed
// instance's code says which). A collapsed banner takes part in the screen's
// focus; confirming it expands it into the open popup, where its three icon
// rows and its back button take over the input, until the back button
// collapses it again. It glides and animates in every step whatever the
// input, and draws its rows itself.
#include <cmath>
#include <initializer_list>
#include <utility>

#include "Files/Code/CodeUnit.h"
#include "Files/Code/GameCodeApi.h"
#include "game/code/cards/Cards.h"
#include "game/code/planning/BannerRules.h"
#include "game/code/planning/PlanningButtons.h"
#include "game/code/planning/PlanningModel.h"
#include "game/code/system/CodeValues.h"
#include "game/code/world/WorldInstances.h"

using namespace game_code;

namespace {

// The frame sprite's 1k and 2k assets; the 1k one, and the 1k avatar, are
// drawn at twice the scale.
constexpr double kBannerFrame1k = 658, kBannerFrame2k = 659;
constexpr double kBannerAvatarSubimage = 6;
constexpr double kBannerWhite = 16777215;
constexpr double kBannerDrawEvent = 8;
constexpr int kBannerClosedId = 0, kBannerOpenId = 1;
constexpr int kBannerIds[2][2] = {{kFocusDayBanner, kFocusDayBannerOpen},
                                  {kFocusNightBanner, kFocusNightBannerOpen}};
const char* const kBannerRowObjects[] = {"obj_planejamento_banner_icons_armas",
                                         "obj_planejamento_banner_icons_itens",
                                         "obj_planejamento_banner_icons_modificadores"};

QJBuiltin s_bannerInherited("event_inherited");
QJBuiltin s_bannerCreateLayer("instance_create_layer");
QJBuiltin s_bannerLayerGetId("layer_get_id");
QJBuiltin s_bannerEventPerform("event_perform");
QJBuiltin s_bannerDrawSpriteExt("draw_sprite_ext");
QJBuiltinVariable s_bannerMouseX("mouse_x"), s_bannerMouseY("mouse_y");

QJMemberName s_bannerPeriodo("periodo_do_dia"), s_bannerBotaoId("botao_id"),
    s_bannerBotaoIdAberto("botao_id_aberto"), s_bannerAvatar("spr_avatar"), s_bannerGrande("estou_grande"),
    s_bannerXDestino("x_destino"), s_bannerYDestino("y_destino"), s_bannerMaskLeft("mask_left"),
    s_bannerMaskRight("mask_right"), s_bannerMaskUp("mask_up"), s_bannerMaskDown("mask_down"),
    s_bannerArmas("inst_armas"), s_bannerItens("inst_itens"), s_bannerModificadores("inst_modificadores"),
    s_bannerInstBanner("inst_banner"), s_bannerPai("pai");
QJMemberName s_bannerId("id"), s_bannerX("x"), s_bannerY("y"), s_bannerLayer("layer"),
    s_bannerSpriteIndex("sprite_index"), s_bannerImageIndex("image_index"), s_bannerImageSpeed("image_speed"),
    s_bannerImageNumber("image_number");
QJMemberName s_bannerPopupOwner("em_popup_de"), s_bannerSpecial("carta_especial_selecionada");
QJMemberName s_bannerCharacters("personagem_jogador"), s_bannerTextureSize("ram_texture_size"),
    s_bannerOffer("cartas_ofertadas_no_planejamento"),
    s_bannerOfferSelected("cartas_ofertadas_no_planejamento_selecionada");
QJMemberName s_bannerDayAvatar("conteudo_personagens_jogaveis_get_spr_dia_planejamento_avatar"),
    s_bannerNightAvatar("conteudo_personagens_jogaveis_get_spr_noite_planejamento_avatar");
QJMemberName s_bannerLerp("lerp_delta_time"), s_bannerSelected("draw_sprite_ext_selected");
QJMemberName s_bannerLast("carta_selecionar_ultima"), s_bannerFirst("carta_selecionar_primeira");

// The commands a collapsed, focused banner answers, in the order its blocks
// are tested: up, down, right or next, left, previous.
constexpr double kBannerMoves[] = {kCmdUp, kCmdDown, kCmdRight, kCmdNext, kCmdLeft, kCmdPrevious};

bool BannerIsDay(CInstance* self) { return Equal(OwnGet(self, s_bannerPeriodo), PeriodDay()); }
bool BannerExpanded(CInstance* self) { return OwnGet(self, s_bannerGrande).asBool(); }
double BannerOwnId(CInstance* self) { return OwnGet(self, s_bannerBotaoId).asReal(); }
bool BannerFocused(CInstance* self, CInstance* other) { return PlanFocused(self, other, BannerOwnId(self)); }

BannerView BannerViewNow() {
  const PlanView view = PlanViewNow();
  return {view.camX, view.camY, view.halfW, view.halfH};
}

QJRValue BannerLayerId(CInstance* self, CInstance* other, const char* name) {
  QJRValue layer(name);
  return Call(s_bannerLayerGetId, self, other, {&layer});
}

// instance_create_layer(0, 0, layer, object, fields): the fields become the
// new instance's variables before its Create runs.
QJRValue BannerCreate(CInstance* self, CInstance* other, const QJRValue& layer, const char* object,
                      std::initializer_list<std::pair<QJMemberName*, QJRValue>> fields) {
  QJRValue values;
  QJSetInstance(&values);
  for (const auto& [name, value] : fields) QJMemberSet(values.pObj, name->Id(), value);
  QJRValue zero(0.0), where(layer), index = WorldAssetIndex(self, other, object);
  return Call(s_bannerCreateLayer, self, other, {&zero, &zero, &where, &index, &values});
}

void BannerEaseTo(CInstance* self, CInstance* other, QJMemberName& axis, double target) {
  QJRValue from = OwnGet(self, axis), to(target), seconds(kBannerEaseSeconds);
  OwnSet(self, axis, CallGlobal(self, other, s_bannerLerp, {&from, &to, &seconds}));
}

// The mouse: strictly inside the hover rectangle it focuses a collapsed
// banner; outside, a focused collapsed banner lets the focus go.
void BannerMouse(CInstance* self, CInstance* other) {
  if (!PlanMouseActive(self, other)) return;
  const double mx = s_bannerMouseX.Get(self).asReal(), my = s_bannerMouseY.Get(self).asReal();
  const bool inside =
      mx > OwnGet(self, s_bannerMaskLeft).asReal() && mx < OwnGet(self, s_bannerMaskRight).asReal() &&
      my > OwnGet(self, s_bannerMaskUp).asReal() && my < OwnGet(self, s_bannerMaskDown).asReal();
  if (inside) {
    if (BannerExpanded(self)) return;
    PlanSetFocus(self, other, BannerOwnId(self));
    PlanTakeInput();
  } else if (BannerFocused(self, other) && !BannerExpanded(self)) {
    PlanSetFocus(self, other, kFocusNone);
    PlanTakeInput();
  }
}

// Confirm or the mouse's button, on the press: the banner becomes the open
// popup with the focus on its expanded id.
void BannerExpand(CInstance* self, CInstance* other) {
  if (!BannerFocused(self, other) || BannerExpanded(self)) return;
  if (!PlanCommand(self, other, kCmdConfirm, kModePressed) &&
      !PlanCommand(self, other, kCmdMouse, kModePressed))
    return;
  PlanOpenPopup(self, other, OwnGet(self, s_bannerId), OwnGet(self, s_bannerBotaoIdAberto).asReal());
  OwnSet(self, s_bannerGrande, QJRValue(true));
  PlanTakeInput();
}

int BannerOffered() { return Length(QJRValue(Global(s_bannerOffer)[PlanPlayer().asInt32()])); }

void BannerNavigation(CInstance* self, CInstance* other) {
  for (double command : kBannerMoves) {
    if (!BannerFocused(self, other) || BannerExpanded(self)) return;
    if (!PlanCommand(self, other, command, kModePressed)) continue;
    const bool special = PlanGet(self, other, PlanObject::kController, s_bannerSpecial).asBool();
    const BannerMove move =
        BannerNavigate(BannerIsDay(self), PlanChoosingOffer(self, other), special, BannerOffered(), command);
    if (move.consumed) PlanTakeInput();
    PlanSetFocus(self, other, move.focus);
    if (move.selectsOffer) SetPlayerEntry(s_bannerOfferSelected, PlanPlayer(), QJRValue(move.offerSelection));
    if (move.hand != BannerHandPick::kNone)
      PlanCallObject(self, other, PlanObject::kHand,
                     move.hand == BannerHandPick::kLast ? s_bannerLast : s_bannerFirst);
  }
}

// Both targets follow the camera; the banner eases towards the one of its
// state and its hover rectangle follows where it now is.
void BannerGlide(CInstance* self, CInstance* other) {
  const bool expanded = BannerExpanded(self);
  const BannerView view = BannerViewNow();
  const BannerPoint target =
      expanded ? BannerExpandedTarget(view) : BannerCollapsedTarget(view, BannerIsDay(self));
  BannerEaseTo(self, other, s_bannerX, target.x);
  BannerEaseTo(self, other, s_bannerY, target.y);
  OwnSet(self, s_bannerXDestino, QJRValue(target.x));
  OwnSet(self, s_bannerYDestino, QJRValue(target.y));
  const BannerMask mask =
      BannerMaskAt(OwnGet(self, s_bannerX).asReal(), OwnGet(self, s_bannerY).asReal(), expanded);
  OwnSet(self, s_bannerMaskLeft, QJRValue(mask.left));
  OwnSet(self, s_bannerMaskRight, QJRValue(mask.right));
  OwnSet(self, s_bannerMaskUp, QJRValue(mask.up));
  OwnSet(self, s_bannerMaskDown, QJRValue(mask.down));
}

// The popup's layer while expanded, the focused layer while focused, and
// back to rest only once it has nearly arrived: a banner travelling back
// after a collapse stays above the others until then.
void BannerLayer(CInstance* self, CInstance* other) {
  const char* name = nullptr;
  if (BannerExpanded(self)) {
    name = "UI_Plano_2";
  } else if (BannerFocused(self, other)) {
    name = "UI_Plano_1_select";
  } else {
    const double dx = OwnGet(self, s_bannerX).asReal() - OwnGet(self, s_bannerXDestino).asReal();
    const double dy = OwnGet(self, s_bannerY).asReal() - OwnGet(self, s_bannerYDestino).asReal();
    if (std::hypot(dx, dy) < kBannerSettled) name = "UI_Plano_1";
  }
  if (name != nullptr) OwnSet(self, s_bannerLayer, BannerLayerId(self, other, name));
}

bool BannerOneK() { return Equal(Global(s_bannerTextureSize), QJRValue(0.0)); }

// The animation runs towards frame 0 while expanded and towards the last
// frame while collapsed, and rests at either end.
void BannerAnimate(CInstance* self) {
  const double index = OwnGet(self, s_bannerImageIndex).asReal();
  const double frames = OwnGet(self, s_bannerImageNumber).asReal();
  if (BannerExpanded(self)) {
    if (index < 1) {
      OwnSet(self, s_bannerImageSpeed, QJRValue(0.0));
      OwnSet(self, s_bannerImageIndex, QJRValue(0.0));
    } else {
      OwnSet(self, s_bannerImageSpeed, QJRValue(-1.0));
    }
    return;
  }
  if (index > frames - 2) {
    OwnSet(self, s_bannerImageSpeed, QJRValue(0.0));
    OwnSet(self, s_bannerImageIndex, QJRValue(frames - 1));
  } else {
    OwnSet(self, s_bannerImageSpeed, QJRValue(1.0));
  }
}

void BannerDrawRows(CInstance* self, CInstance* other) {
  for (QJMemberName* row : {&s_bannerArmas, &s_bannerItens, &s_bannerModificadores}) {
    WithInstances(self, other, OwnGet(self, *row), [](CInstance* instance, CInstance* caller) {
      QJRValue type(kBannerDrawEvent), subtype(0.0);
      Call(s_bannerEventPerform, instance, caller, {&type, &subtype});
    });
  }
}

}  // namespace

void kzl_Object_obj_planejamento_banner_personagem_PreCreate_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_planejamento_banner_personagem_PreCreate_0", 1);
  QJRValue ignored;
  s_bannerInherited.Call(self, other, ignored, {});
  OwnSet(self, s_bannerPeriodo, PeriodDay());
}

void kzl_Object_obj_planejamento_banner_personagem_Create_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_planejamento_banner_personagem_Create_0", 1);
  const bool day = BannerIsDay(self);
  const int(&ids)[2] = kBannerIds[day ? 0 : 1];
  OwnSet(self, s_bannerBotaoId, QJRValue(double(ids[kBannerClosedId])));
  OwnSet(self, s_bannerBotaoIdAberto, QJRValue(double(ids[kBannerOpenId])));
  QJRValue character(Global(s_bannerCharacters)[PlanPlayer().asInt32()]);
  OwnSet(self, s_bannerAvatar,
         CallGlobal(self, other, day ? s_bannerDayAvatar : s_bannerNightAvatar, {&character}));
  frame.Line(2);
  OwnSet(self, s_bannerGrande, QJRValue(false));
  frame.Line(3);
  const QJRValue me = OwnGet(self, s_bannerId);
  BannerCreate(self, other, QJRValue("UI_Plano_2"), "obj_planejamento_botao_banner_voltar",
               {{&s_bannerPai, me}});
  frame.Line(4);
  for (QJMemberName* mask : {&s_bannerMaskLeft, &s_bannerMaskRight, &s_bannerMaskUp, &s_bannerMaskDown})
    OwnSet(self, *mask, QJRValue(0.0));
  frame.Line(5);
  const BannerPoint at = BannerCollapsedTarget(BannerViewNow(), day);
  OwnSet(self, s_bannerX, QJRValue(at.x));
  OwnSet(self, s_bannerY, QJRValue(at.y));
  frame.Line(6);
  OwnSet(self, s_bannerImageSpeed, QJRValue(1.0));
  OwnSet(self, s_bannerSpriteIndex, QJRValue(BannerOneK() ? kBannerFrame1k : kBannerFrame2k));
  OwnSet(self, s_bannerImageIndex, QJRValue(OwnGet(self, s_bannerImageNumber).asReal() - 1));
  frame.Line(7);
  const QJRValue layer = OwnGet(self, s_bannerLayer), period = OwnGet(self, s_bannerPeriodo);
  QJMemberName* const rows[] = {&s_bannerArmas, &s_bannerItens, &s_bannerModificadores};
  for (int i = 0; i < 3; ++i) {
    OwnSet(self, *rows[i],
           BannerCreate(self, other, layer, kBannerRowObjects[i],
                        {{&s_bannerPeriodo, period}, {&s_bannerInstBanner, me}}));
  }
}

void kzl_Object_obj_planejamento_banner_personagem_Step_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_planejamento_banner_personagem_Step_0", 1);
  if (PlanInputOpen(self, other, OwnGet(self, s_bannerId))) {
    BannerMouse(self, other);
    BannerExpand(self, other);
    BannerNavigation(self, other);
  }
  frame.Line(2);
  BannerGlide(self, other);
  frame.Line(3);
  BannerLayer(self, other);
}

void kzl_Object_obj_planejamento_banner_personagem_Draw_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_planejamento_banner_personagem_Draw_0", 1);
  const bool oneK = BannerOneK();
  const double scale = oneK ? 2 : 1;
  QJRValue sprite(oneK ? kBannerFrame1k : kBannerFrame2k);
  const QJRValue avatar(OwnGet(self, s_bannerAvatar)[oneK ? 0 : 1]);
  frame.Line(2);
  if (!Equal(OwnGet(self, s_bannerSpriteIndex), sprite)) {
    // The other texture size's twin: the animation goes on where it was.
    const QJRValue index = OwnGet(self, s_bannerImageIndex);
    OwnSet(self, s_bannerSpriteIndex, sprite);
    OwnSet(self, s_bannerImageIndex, index);
  }
  frame.Line(3);
  BannerAnimate(self);
  frame.Line(4);
  QJRValue index = OwnGet(self, s_bannerImageIndex), x = OwnGet(self, s_bannerX), y = OwnGet(self, s_bannerY),
           s(scale), angle(0.0), white(kBannerWhite), alpha(1.0), ignored;
  if (BannerFocused(self, other)) {
    QJRValue outline(kPlanOutline), narrowest(kPlanOutlineNarrowest), widest(kPlanOutlineWidest);
    CallGlobal(self, other, s_bannerSelected,
               {&sprite, &index, &x, &y, &s, &s, &angle, &white, &alpha, &outline, &narrowest, &widest});
  } else {
    s_bannerDrawSpriteExt.Call(self, other, ignored,
                               {&sprite, &index, &x, &y, &s, &s, &angle, &white, &alpha});
  }
  frame.Line(5);
  const BannerAvatarPlace place = BannerAvatarOn(int(std::floor(index.asReal())));
  QJRValue art(avatar), subimage(kBannerAvatarSubimage), ax(x.asReal() + place.dx), ay(y.asReal() + place.dy),
      as(scale * place.factor);
  s_bannerDrawSpriteExt.Call(self, other, ignored,
                             {&art, &subimage, &ax, &ay, &as, &as, &angle, &white, &alpha});
  frame.Line(6);
  BannerDrawRows(self, other);
}
