// obj_planejamento_selecionar_carta_em_duas_etapas: the two-step selection
// popup. A card confirmed in the hand waits here (carta_pre_selecionada)
// until one of the popup's three proxy slots places it, or the back button
// closes the popup. The popup draws that card itself, small near the lower
// left of the view or enlarged in its centre for reading; a click on the
// card toggles the two, a click anywhere while enlarged shrinks it. The card
// eases between places from where it was last drawn, so one coming from the
// hand glides out of it; while enlarged a cream highlight grows around its
// frame, coin and price.
#include <algorithm>

#include "Files/Code/CodeUnit.h"
#include "Files/Code/GameCodeApi.h"
#include "game/code/cards/CardCalls.h"
#include "game/code/slots/Slots.h"
#include "game/code/system/CodeValues.h"
#include "game/code/world/WorldInstances.h"

using namespace game_code;

namespace {

// The card's face at scale 1.
constexpr double kPopupCardWidth = 605, kPopupCardHeight = 858;
// Enlarged: centred on the camera. Small: near the view's lower left, never
// lower than the hand's lowest row.
constexpr double kPopupBigScale = 1, kPopupBigAngle = 1;
constexpr double kPopupSmallFromCentre = -725 + 150, kPopupSmallAboveBottom = 490, kPopupSmallLowest = 1950,
                 kPopupSmallDown = 20, kPopupSmallScale = 0.55, kPopupSmallAngle = 2;
// The highlight's strength moves this much per microsecond: 6 per second.
constexpr double kPopupBordaPerMicrosecond = 0.000006;
constexpr double kPopupPriceScale = 0.6, kPopupFrameAngle = 1;
constexpr double kPopupCoin = 274, kPopupFont = 3;
constexpr double kPopupWhite = 16777215, kPopupHighlight = 13626879, kPopupPriceInk = 12690494;

QJBuiltin s_popupCreateLayer("instance_create_layer");
QJBuiltin s_popupPointInRectangle("point_in_rectangle");
QJBuiltin s_popupSetFont("draw_set_font");
QJBuiltin s_popupStringWidth("string_width");
QJBuiltin s_popupLengthX("lengthdir_x");
QJBuiltin s_popupLengthY("lengthdir_y");
QJBuiltinVariable s_popupDeltaTime("delta_time");
QJBuiltinVariable s_popupMouseX("mouse_x");
QJBuiltinVariable s_popupMouseY("mouse_y");

QJMemberName s_popupDia("slot_popup_carta_dia"), s_popupNoite("slot_popup_carta_noite"),
    s_popupEspecial("slot_popup_carta_especial"), s_popupCarta("carta_pre_selecionada"),
    s_popupGrande("estou_grande"), s_popupBorda("borda");
QJMemberName s_popupBotaoId("botao_id"), s_popupPai("pai"), s_popupId("id");
QJMemberName s_popupDrawX("draw_x"), s_popupDrawY("draw_y"), s_popupDrawScale("draw_scale"),
    s_popupDrawRot("draw_rot"), s_popupFrame("spr_moldura"), s_popupPrice("requer_mana");
QJMemberName s_popupCamX("cam_x"), s_popupCamY("cam_y"), s_popupYMeio("yMEIO"),
    s_popupTextureSize("ram_texture_size");
QJMemberName s_popupLerp("lerp_delta_time"), s_popupShort("numero_encurtado"),
    s_popupSpriteOutlined("draw_sprite_ext_with_outline"),
    s_popupTextOutlined("draw_text_ext_transformed_with_outline"), s_popupSetText("draw_set_text"),
    s_popupCardDraw("carta_draw");

// instance_create_layer(0, 0, "UI_Plano_2", object, {fields}) with the
// popup as the new instance's pai, and the focus id when given.
QJRValue PopupCreate(CInstance* self, CInstance* other, double object, double focus) {
  QJRValue values;
  QJSetInstance(&values);
  if (focus >= 0) QJMemberSet(values.pObj, s_popupBotaoId.Id(), QJRValue(focus));
  QJMemberSet(values.pObj, s_popupPai.Id(), OwnGet(self, s_popupId));
  QJRValue zero(0.0), layer("UI_Plano_2"), which(object);
  return Call(s_popupCreateLayer, self, other, {&zero, &zero, &layer, &which, &values});
}

struct PopupPose {
  double x, y, s, a;
};

// The highlight, drawn with the card as self: its frame, price coin and
// price outlined in cream, the outlines as wide as the strength b allows.
void PopupHighlight(CInstance* card, CInstance* popup, const PopupPose& pose, double b) {
  const int size = Global(s_popupTextureSize).asInt32();
  const double ss = pose.s * (size == 0 ? 2 : 1);
  const QJRValue frame(QJMemberGet(AsObject(card), s_popupFrame.Id())[size]);
  CallGlobalWith(card, popup, s_popupSpriteOutlined, frame, 0.0, pose.x, pose.y, ss, ss, kPopupFrameAngle,
                 kPopupWhite, 1.0, kPopupHighlight, 8 * b, 16.0);
  CallWith(s_popupSetFont, card, popup, kPopupFont);
  QJRValue method = QJMemberGet(AsObject(card), s_popupPrice.Id()), price;
  QJKZL_CallMethod(card, popup, price, 0, &method, nullptr);
  const QJRValue text = CallGlobalWith(card, popup, s_popupShort, price);
  const double ts = kPopupPriceScale * pose.s;
  const double tw = CallWith(s_popupStringWidth, card, popup, text).asReal() * ts;
  const auto lx = [&](double l, double d) { return CallWith(s_popupLengthX, card, popup, l, d).asReal(); };
  const auto ly = [&](double l, double d) { return CallWith(s_popupLengthY, card, popup, l, d).asReal(); };
  const double a = pose.a;
  const double cx = pose.x + lx(10 + tw, a), cy = pose.y + ly(10 + tw, a);
  const double tx = pose.x + lx(10, a) + lx(20, 90 + a), ty = pose.y + ly(10, a) + ly(20, 90 + a);
  CallGlobalWith(card, popup, s_popupSpriteOutlined, kPopupCoin + size, 0.0, cx, cy, ss, ss, a, kPopupWhite,
                 1.0, kPopupHighlight, 16 * b, 40.0);
  CallGlobalWith(card, popup, s_popupSetText, kPopupFont, 0.0, 2.0, kPopupPriceInk);
  CallGlobalWith(card, popup, s_popupTextOutlined, tx, ty, text, 100.0, 10000.0, ts, ts, a, kPopupHighlight,
                 18 * b, 20.0);
}

}  // namespace

void kzl_Object_obj_planejamento_selecionar_carta_em_duas_etapas_Create_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_planejamento_selecionar_carta_em_duas_etapas_Create_0", 1);
  const double slot = PlanObjectIndex(self, other, PlanObject::kSlot);
  OwnSet(self, s_popupDia, PopupCreate(self, other, slot, kFocusDayProxy));
  OwnSet(self, s_popupNoite, PopupCreate(self, other, slot, kFocusNightProxy));
  OwnSet(self, s_popupEspecial, PopupCreate(self, other, slot, kFocusSpecialProxy));
  frame.Line(4);
  OwnSet(self, s_popupCarta, QJRValue(kPlanNoone));
  frame.Line(5);
  const QJRValue back = WorldAssetIndex(self, other, "obj_planejamento_botao_sel_carta_duas_etapas_voltar");
  PopupCreate(self, other, back.asReal(), -1);
  frame.Line(6);
  OwnSet(self, s_popupGrande, QJRValue(false));
  OwnSet(self, s_popupBorda, QJRValue(0.0));
}

// Nothing arms this alarm; when something does, it shrinks the card.
void kzl_Object_obj_planejamento_selecionar_carta_em_duas_etapas_Alarm_0(CInstance* self, CInstance*) {
  QJStackFrame frame("kzl_Object_obj_planejamento_selecionar_carta_em_duas_etapas_Alarm_0", 1);
  OwnSet(self, s_popupGrande, QJRValue(false));
}

void kzl_Object_obj_planejamento_selecionar_carta_em_duas_etapas_Draw_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_planejamento_selecionar_carta_em_duas_etapas_Draw_0", 1);
  const double d = s_popupDeltaTime.Get(self).asReal() * kPopupBordaPerMicrosecond;
  const bool big = OwnGet(self, s_popupGrande).asBool();
  const double borda = std::clamp(OwnGet(self, s_popupBorda).asReal() + (big ? d : -d), 0.0, 1.0);
  OwnSet(self, s_popupBorda, QJRValue(borda));
  frame.Line(2);
  const QJRValue card = OwnGet(self, s_popupCarta);
  if (Equal(card, QJRValue(kPlanNoone))) {
    OwnSet(self, s_popupGrande, QJRValue(false));
    return;
  }
  frame.Line(3);
  const double camX = Global(s_popupCamX).asReal(), camY = Global(s_popupCamY).asReal();
  PopupPose target{camX - kPopupCardWidth / 2, camY - kPopupCardHeight / 2, kPopupBigScale, kPopupBigAngle};
  if (!big) {
    const double bottom =
        std::min(kPopupSmallLowest, camY + Global(s_popupYMeio).asReal() - kPopupSmallAboveBottom);
    target = {camX + kPopupSmallFromCentre, bottom + kPopupSmallDown, kPopupSmallScale, kPopupSmallAngle};
  }
  frame.Line(4);
  const auto ease = [&](QJMemberName& from, double to) {
    return CallGlobalWith(self, other, s_popupLerp, TargetVariable(card, from), to).asReal();
  };
  const PopupPose pose{ease(s_popupDrawX, target.x), ease(s_popupDrawY, target.y),
                       ease(s_popupDrawScale, target.s), ease(s_popupDrawRot, target.a)};
  const double w = kPopupCardWidth * pose.s, h = kPopupCardHeight * pose.s;
  frame.Line(6);
  if (!PlanInputTaken() && PlanCommand(self, other, kCmdMouse, kModeReleased)) {
    const bool onCard = CallWith(s_popupPointInRectangle, self, other, s_popupMouseX.Get(self),
                                 s_popupMouseY.Get(self), pose.x, pose.y, pose.x + w, pose.y + h)
                            .asBool();
    if (onCard) {
      OwnSet(self, s_popupGrande, QJRValue(!OwnGet(self, s_popupGrande).asBool()));
      PlanTakeInput();
    } else if (OwnGet(self, s_popupGrande).asBool()) {
      OwnSet(self, s_popupGrande, QJRValue(false));
      PlanTakeInput();
    }
  }
  frame.Line(7);
  if (borda > 0)
    WithInstances(self, other, card,
                  [&](CInstance* inCard, CInstance* popup) { PopupHighlight(inCard, popup, pose, borda); });
  frame.Line(8);
  CallGlobalWith(self, other, s_popupCardDraw, card, pose.x, pose.y, pose.s, pose.a,
                 OwnGet(self, s_popupGrande).asBool(), true);
}
