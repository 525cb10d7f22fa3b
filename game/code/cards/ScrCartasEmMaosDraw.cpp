// scr_cartas_em_maos, the hand on screen: cartas_em_maos_draw lays the
// visible hand out in one tilted row of the caller's band, runs the hand's
// input (ScrCartasEmMaosInput.cpp), glides every card a frame's share towards
// its place and draws the row from left to right. The selected card rises,
// grows and pushes its neighbours apart; cards that may not be picked now
// sink below the row.
#include <array>
#include <cmath>
#include <vector>

#include "Files/Code/GameCodeApi.h"
#include "game/code/cards/CardCalls.h"
#include "game/code/cards/Cards.h"
#include "game/code/cards/HandDisplay.h"
#include "game/code/system/CodeValues.h"
#include "game/code/world/WorldInstances.h"

using namespace game_code;

namespace {

QJBuiltin s_rowCurveChannel("animcurve_get_channel");
QJBuiltin s_rowCurveEvaluate("animcurve_channel_evaluate");
QJBuiltinVariable s_rowDeltaTime("delta_time");

QJMemberName s_rowMobile("is_mobile_device");
QJMemberName s_rowRamTextureSize("ram_texture_size");
QJMemberName s_rowSelected("draw_sprite_ext_selected");
QJMemberName s_rowPreSelected("carta_pre_selecionada");
QJMemberName s_rowFrame("spr_moldura");
QJMemberName s_rowDrawX("draw_x");
QJMemberName s_rowDrawY("draw_y");
QJMemberName s_rowDrawScale("draw_scale");
QJMemberName s_rowDrawRot("draw_rot");

constexpr double kRowSpacingCurve = 0;
constexpr double kRowOutline = 4233445;
constexpr double kRowWhite = 16777215;

QJRValue RowCardField(const RValue& card, QJMemberName& name) { return TargetVariable(card, name); }

QJRValue NewEntry(CInstance* self, CInstance* other, const RValue& card, double x, double y, double scale,
                  double angle) {
  QJRValue entry = NewArray(self, other, 5);
  QJArraySet(entry, 0, card);
  QJArraySet(entry, 1, QJRValue(x));
  QJArraySet(entry, 2, QJRValue(y));
  QJArraySet(entry, 3, QJRValue(scale));
  QJArraySet(entry, 4, QJRValue(angle));
  return entry;
}

// The cache is rebuilt when the count changed: a card keeps its entry, a
// card never drawn enters from the band's bottom centre, any other starts
// where it was last drawn.
void UpdateCache(HandCall& call) {
  CInstance* holder = call.holder;
  QJRValue all = HolderField(holder, HandFields::Positions());
  const QJRValue old(all[call.player]);
  if (Length(old) == call.n) return;
  QJRValue fresh = NewArray(holder, call.other, 0);
  for (int i = 0; i < call.n; ++i) {
    const QJRValue card(call.visible[i]);
    int kept = -1;
    for (int j = 0; j < Length(old) && kept < 0; ++j) {
      const QJRValue entry(old[j]);
      if (Length(entry) > 0 && Equal(entry[0], card)) kept = j;
    }
    QJRValue entry;
    if (kept < 0 && Equal(RowCardField(card, s_rowDrawX), QJRValue(-1.0)))
      entry = NewEntry(holder, call.other, card, call.band.x + call.band.width / 2,
                       call.top + kHandCardHeight, kHandCardScale, 0);
    else
      entry = NewEntry(holder, call.other, card, RowCardField(card, s_rowDrawX).asReal(),
                       RowCardField(card, s_rowDrawY).asReal(), RowCardField(card, s_rowDrawScale).asReal(),
                       RowCardField(card, s_rowDrawRot).asReal());
    QJArraySet(fresh, i, entry);
  }
  QJArraySet(all, call.player, fresh);
  SetHolderField(holder, HandFields::Positions(), all);
}

double SpacingCurve(CInstance* self, CInstance* other, double position) {
  const QJRValue channel = CallWith(s_rowCurveChannel, self, other, kRowSpacingCurve, 0.0);
  return CallWith(s_rowCurveEvaluate, self, other, channel, position).asReal();
}

// Each card's target, and its cache entry a frame's share of the way there.
void MoveTowardsTargets(HandCall& call) {
  CInstance* self = call.holder;
  CInstance* other = call.other;
  const int s = call.selected;
  const HandWeights weights =
      HandSpacing(call.n, s, [&](double position) { return SpacingCurve(self, other, position); });
  const std::vector<double> xs = HandTargetsX(call.band, weights, s);
  const double dragState = HolderField(self, HandFields::DragState()).asReal();
  const double seconds = s_rowDeltaTime.Get(self).asReal() / 1000000;
  const double share = 1 - std::pow(0.001, seconds / 0.5);
  for (int i = 0; i < call.n; ++i) {
    const QJRValue card(call.visible[i]);
    double target[4] = {
        xs[i], call.top + (i == s ? (call.mobile ? kHandLiftMobile : kHandLift) : kHandDrop),
        i == s ? (call.mobile ? kHandSelectedScaleMobile : kHandSelectedScale) : kHandCardScale, kHandAngle};
    if (!CardSelectable(self, other, card)) target[1] = call.top + kHandUnselectableDrop;
    if (i == s && (dragState == 2 || call.slotted)) {
      target[0] = HolderField(self, HandFields::FinalX()).asReal();
      target[1] = HolderField(self, HandFields::FinalY()).asReal();
      target[2] = HolderField(self, HandFields::FinalScale()).asReal();
      target[3] = HolderField(self, HandFields::FinalAngle()).asReal();
    }
    QJRValue entry = HandCacheEntry(call, i);
    double start[4];
    if (Equal(RowCardField(card, s_rowDrawX), QJRValue(-1.0))) {
      for (int k = 0; k < 4; ++k) start[k] = QJRValue(entry[k + 1]).asReal();
    } else {
      start[0] = RowCardField(card, s_rowDrawX).asReal();
      start[1] = RowCardField(card, s_rowDrawY).asReal();
      start[2] = RowCardField(card, s_rowDrawScale).asReal();
      start[3] = RowCardField(card, s_rowDrawRot).asReal();
    }
    for (int k = 0; k < 4; ++k) QJArraySet(entry, k + 1, QJRValue(start[k] + (target[k] - start[k]) * share));
  }
}

// Left to right, so a card covers its left neighbour; the selected card gets
// its outline first. The card the two-step popup shows keeps its place but
// is not drawn in the row.
void DrawRow(HandCall& call) {
  CInstance* self = call.holder;
  CInstance* other = call.other;
  const bool small = Equal(Global(s_rowRamTextureSize), QJRValue(0.0));
  // Until the popup is on the screen, it shows no card.
  const QJRValue popupObject = NeighbourObject(self, other, Neighbour::kPopup);
  const QJRValue popupCard =
      InstanceGone(popupObject) ? QJRValue(kHandNoInstance) : TargetVariable(popupObject, s_rowPreSelected);
  for (int i = 0; i < call.n; ++i) {
    const QJRValue entry = HandCacheEntry(call, i);
    const QJRValue card(entry[0]);
    const double x = QJRValue(entry[1]).asReal(), y = QJRValue(entry[2]).asReal(),
                 scale = QJRValue(entry[3]).asReal(), angle = QJRValue(entry[4]).asReal();
    const bool selected = i == call.selected;
    if (selected) {
      WithInstances(self, other, card, [&](CInstance* inCard, CInstance* holder) {
        const QJRValue frame(RowCardField(card, s_rowFrame)[small ? 0 : 1]);
        const double outlineScale = scale * (small ? 2 : 1);
        CallGlobalWith(inCard, holder, s_rowSelected, frame, 0.0, x, y, outlineScale, outlineScale, angle,
                       kRowWhite, 1.0, kRowOutline, 8.0, 10.0);
      });
    }
    if (Equal(card, popupCard)) continue;
    std::array<QJRValue, 8> values{
        card,           QJRValue(x),       QJRValue(y), QJRValue(scale), QJRValue(angle), QJRValue(selected),
        QJRValue(true), QJRValue(selected)};
    std::array<RValue*, 8> pointers;
    for (size_t k = 0; k < values.size(); ++k) pointers[k] = &values[k];
    QJRValue ignored;
    kzl_Script_carta_draw(self, other, ignored, 8, pointers.data());
  }
}

}  // namespace

namespace game_code {

QJRValue HandCacheEntry(const HandCall& call, int i) {
  const QJRValue all = HolderField(call.holder, HandFields::Positions());
  return QJRValue(QJRValue(all[call.player])[i]);
}

}  // namespace game_code

// cartas_em_maos_draw(player, X, Y, L): the player's visible hand in the
// band from (X, Y), L wide, with the calling holder's state. An empty
// visible hand draws nothing and only passes the focus on.
RValue& kzl_Script_cartas_em_maos_draw(CInstance* self, CInstance* other, RValue& result, int argc,
                                       RValue** args) {
  QJStackFrame frame("kzl_Script_cartas_em_maos_draw", 1);
  HandCall call;
  call.holder = self;
  call.other = other;
  call.player = QJRValue(QJArgument(argc, args, 0)).asInt32();
  call.commander = InteractingPlayer();
  call.visible = VisibleHand(self, other, self, call.player);
  call.n = Length(call.visible);
  if (call.n == 0) {
    EmptyHandNavigate(call);
    return ReturnUndefined(result);
  }
  frame.Line(3);
  call.mobile = Global(s_rowMobile).asBool();
  call.band = AdjustHandBand(call.n, QJRValue(QJArgument(argc, args, 1)).asReal(),
                             QJRValue(QJArgument(argc, args, 3)).asReal());
  call.top = QJRValue(QJArgument(argc, args, 2)).asReal();
  UpdateCache(call);
  frame.Line(5);
  HandNavigate(call);
  HandDragAndDrop(call);
  frame.Line(7);
  MoveTowardsTargets(call);
  frame.Line(8);
  DrawRow(call);
  return ReturnUndefined(result);
}
