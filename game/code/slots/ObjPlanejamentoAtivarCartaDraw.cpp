// obj_planejamento_ativar_carta's Draw: one card slot a frame. The real
// slots give way to the two-step popup's proxies while the popup shows its
// card small; each visible slot follows the camera and the screen stack,
// draws its graphic and its character and period markers (the first two
// outlined while it has the focus), and the card it holds on a light halo
// that traces the card's frame and price tag.
#include "Files/Code/GameCodeApi.h"
#include "game/code/cards/CardCalls.h"
#include "game/code/presentation/Presentation.h"
#include "game/code/slots/Slots.h"
#include "game/code/system/CodeValues.h"
#include "game/code/world/WorldInstances.h"

using namespace game_code;

namespace {

// Offsets of the drawn slot from the camera's centre and the screen stack.
constexpr double kSlotDrawDayX = -1160, kSlotDrawNightX = -495, kSlotDrawSpecialX = -825;
constexpr double kSlotDrawY = -663, kSlotDrawSecondScreen = 2560, kSlotDrawThirdScreen = 5120;
// Markers from the slot's corner.
constexpr double kSlotDrawCharacterX = 170, kSlotDrawCharacterY = -25, kSlotDrawPeriodX = 160,
                 kSlotDrawPeriodY = 390;
// The slotted card's pose and its halo: the frame and price tag as the card
// draws them, traced in the light colour with outlines 8 wider than the tag's.
constexpr double kSlotDrawCardScale = 0.65, kSlotDrawCardAngle = 1;
constexpr double kSlotDrawPriceScale = 0.39, kSlotDrawHaloMargin = 8;
constexpr double kSlotDrawCoin = 274, kSlotDrawFont = 3;
// Colours: the focus outline (red 229, green 152, blue 64), white, the
// halo's cream, the price ink.
constexpr double kSlotDrawFocus = 4233445, kSlotDrawWhite = 16777215, kSlotDrawHalo = 13626879,
                 kSlotDrawPriceInk = 12690494;
constexpr double kSlotDrawFocusWidth = 8, kSlotDrawFocusCopies = 13;

QJBuiltin s_slotDrawSelf("draw_self");
QJBuiltin s_slotDrawSpriteExt("draw_sprite_ext");
QJBuiltin s_slotDrawSetFont("draw_set_font");
QJBuiltin s_slotDrawStringWidth("string_width");
QJBuiltin s_slotDrawLengthX("lengthdir_x");
QJBuiltin s_slotDrawLengthY("lengthdir_y");

QJMemberName s_slotDrawBotaoId("botao_id"), s_slotDrawCarta("carta_encaixada"),
    s_slotDrawReal("meu_slot_real"), s_slotDrawCharacter("spr_identifica_slot_personagem"),
    s_slotDrawPeriod("spr_identifica_turno"), s_slotDrawXEncaixe("x_encaixe"),
    s_slotDrawYEncaixe("y_encaixe");
QJMemberName s_slotDrawX("x"), s_slotDrawY("y"), s_slotDrawId("id");
QJMemberName s_slotDrawCamX("cam_x"), s_slotDrawCamY("cam_y"), s_slotDrawYTelas("y_telas"),
    s_slotDrawTextureSize("ram_texture_size");
QJMemberName s_slotDrawEmPopup("em_popup_de"), s_slotDrawGrande("estou_grande"),
    s_slotDrawDragging("carta_in_dragging");
QJMemberName s_slotDrawFrame("spr_moldura"), s_slotDrawPrice("requer_mana");
QJMemberName s_slotDrawSelfSelected("draw_self_selected"),
    s_slotDrawSpriteSelected("draw_sprite_ext_selected"),
    s_slotDrawSpriteOutlined("draw_sprite_ext_with_outline"),
    s_slotDrawTextOutlined("draw_text_ext_transformed_with_outline"), s_slotDrawSetText("draw_set_text"),
    s_slotDrawShort("numero_encurtado"), s_slotDrawCard("carta_draw");

bool SlotDrawIsReal(double id) {
  return id == kFocusDaySlot || id == kFocusNightSlot || id == kFocusSpecialSlot;
}
bool SlotDrawIsProxy(double id) {
  return id == kFocusDayProxy || id == kFocusNightProxy || id == kFocusSpecialProxy;
}

// The popup is open and shows its card small: the proxies' turn.
bool SlotDrawProxiesShown(CInstance* self, CInstance* other) {
  const QJRValue open = PlanGet(self, other, PlanObject::kController, s_slotDrawEmPopup);
  if (!Equal(open, PlanGet(self, other, PlanObject::kPopup, s_slotDrawId))) return false;
  return !PlanGet(self, other, PlanObject::kPopup, s_slotDrawGrande).asBool();
}

// Where the slot of the focus id stands this frame; false for an id with
// no place, which stays at (0, 0).
void SlotDrawPlace(CInstance* self, CInstance* other, double id, double& x, double& y) {
  const double camX = Global(s_slotDrawCamX).asReal(), camY = Global(s_slotDrawCamY).asReal();
  const double top =
      camY + kSlotDrawY + PlanGet(self, other, PlanObject::kBackground, s_slotDrawYTelas).asReal();
  x = y = 0;
  switch (static_cast<int>(id)) {
    case kFocusDaySlot:
    case kFocusDayProxy:
      x = camX + kSlotDrawDayX;
      y = top + kSlotDrawSecondScreen;
      break;
    case kFocusNightSlot:
    case kFocusNightProxy:
      x = camX + kSlotDrawNightX;
      y = top + kSlotDrawSecondScreen;
      break;
    case kFocusSpecialSlot:
    case kFocusSpecialProxy:
      x = camX + kSlotDrawSpecialX;
      y = top + kSlotDrawThirdScreen;
      break;
    default:
      break;
  }
}

// The halo under the slotted card, drawn with the card as self: the card's
// frame, price coin and price at the pose the card is drawn at, each with a
// wide cream outline, so that a light border shows around the card and its
// tag once the card is drawn over them.
void SlotDrawHalo(CInstance* card, CInstance* slot, double px, double py, int size, double s) {
  const double k = kSlotDrawCardScale * s;
  const QJRValue frame(QJMemberGet(AsObject(card), s_slotDrawFrame.Id())[size]);
  CallGlobalWith(card, slot, s_slotDrawSpriteOutlined, frame, 0.0, px, py, k, k, kSlotDrawCardAngle,
                 kSlotDrawWhite, 1.0, kSlotDrawHalo, kSlotDrawHaloMargin, 16.0);
  CallWith(s_slotDrawSetFont, card, slot, kSlotDrawFont);
  const double a = kSlotDrawCardAngle;
  QJRValue method = QJMemberGet(AsObject(card), s_slotDrawPrice.Id()), price;
  QJKZL_CallMethod(card, slot, price, 0, &method, nullptr);
  const QJRValue text = CallGlobalWith(card, slot, s_slotDrawShort, price, QJRValue());
  const double q = kSlotDrawPriceScale;
  const double w = CallWith(s_slotDrawStringWidth, card, slot, text).asReal() * q;
  const auto lx = [&](double l, double d) { return CallWith(s_slotDrawLengthX, card, slot, l, d).asReal(); };
  const auto ly = [&](double l, double d) { return CallWith(s_slotDrawLengthY, card, slot, l, d).asReal(); };
  const double cx = px + lx(10 + w, 0 + a), cy = py + ly(10 + w, 0 + a);
  const double tx = px + lx(10, 0 + a) + lx(20, 90 + a), ty = py + ly(10, 0 + a) + ly(20, 90 + a);
  const double b = kSlotDrawHaloMargin;
  CallGlobalWith(card, slot, s_slotDrawSpriteOutlined, kSlotDrawCoin + size, 0.0, cx, cy, k, k, a,
                 kSlotDrawWhite, 1.0, kSlotDrawHalo, 8 + b, 40.0);
  CallGlobalWith(card, slot, s_slotDrawSetText, kSlotDrawFont, 0.0, 2.0, kSlotDrawPriceInk, QJRValue(),
                 QJRValue());
  CallGlobalWith(card, slot, s_slotDrawTextOutlined, tx, ty, text, 100.0, 10000.0, q, q, a, kSlotDrawHalo,
                 10 + b, 20.0, QJRValue());
}

}  // namespace

void kzl_Object_obj_planejamento_ativar_carta_Draw_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_planejamento_ativar_carta_Draw_0", 1);
  const double id = OwnGet(self, s_slotDrawBotaoId).asReal();
  const bool proxiesShown = SlotDrawProxiesShown(self, other);
  if (SlotDrawIsReal(id) && proxiesShown) return;
  if (SlotDrawIsProxy(id) && !proxiesShown) return;
  frame.Line(2);
  double x = 0, y = 0;
  SlotDrawPlace(self, other, id, x, y);
  OwnSet(self, s_slotDrawX, QJRValue(x));
  OwnSet(self, s_slotDrawY, QJRValue(y));
  frame.Line(3);
  const bool focused = PlanFocused(self, other, id);
  QJRValue ignored;
  kzl_Script_texture_size_update(self, other, ignored, 0, nullptr);
  frame.Line(5);
  if (focused)
    CallGlobalWith(self, other, s_slotDrawSelfSelected, kSlotDrawFocus, kSlotDrawFocusWidth,
                   kSlotDrawFocusCopies);
  else
    CallWith(s_slotDrawSelf, self, other);
  frame.Line(6);
  const int size = Global(s_slotDrawTextureSize).asInt32();
  const double s = size == 0 ? 2 : 1;
  frame.Line(7);
  const QJRValue character(OwnGet(self, s_slotDrawCharacter)[size]);
  if (!Equal(character, QJRValue(-1.0))) {
    const double mx = x + kSlotDrawCharacterX, my = y + kSlotDrawCharacterY;
    if (focused)
      CallGlobalWith(self, other, s_slotDrawSpriteSelected, character, 0.0, mx, my, s, s, 0.0, kSlotDrawWhite,
                     1.0, kSlotDrawFocus, kSlotDrawFocusWidth, kSlotDrawFocusCopies, QJRValue());
    else
      CallWith(s_slotDrawSpriteExt, self, other, character, 0.0, mx, my, s, s, 0.0, kSlotDrawWhite, 1.0);
  }
  frame.Line(8);
  const QJRValue period(OwnGet(self, s_slotDrawPeriod)[size]);
  if (!Equal(period, QJRValue(-1.0)))
    CallWith(s_slotDrawSpriteExt, self, other, period, 0.0, x + kSlotDrawPeriodX, y + kSlotDrawPeriodY, s, s,
             0.0, kSlotDrawWhite, 1.0);
  frame.Line(9);
  const QJRValue own = OwnGet(self, s_slotDrawCarta), real = OwnGet(self, s_slotDrawReal);
  const bool isReal = Equal(real, QJRValue(kPlanNoone));
  const QJRValue card = isReal ? own : TargetVariable(real, s_slotDrawCarta);
  if (Equal(card, QJRValue(kPlanNoone))) return;
  // While its card is dragged the hand draws it; a proxy keeps showing it.
  if (isReal && Equal(own, PlanGet(self, other, PlanObject::kHand, s_slotDrawDragging))) return;
  frame.Line(10);
  const QJRValue me = OwnGet(self, s_slotDrawId);
  const double px = PlanCallMember(self, other, me, s_slotDrawXEncaixe).asReal();
  const double py = PlanCallMember(self, other, me, s_slotDrawYEncaixe).asReal();
  WithInstances(self, other, card,
                [&](CInstance* inCard, CInstance* slot) { SlotDrawHalo(inCard, slot, px, py, size, s); });
  frame.Line(11);
  CallGlobalWith(self, other, s_slotDrawCard, card, px, py, kSlotDrawCardScale, kSlotDrawCardAngle, focused,
                 true, QJRValue());
}
