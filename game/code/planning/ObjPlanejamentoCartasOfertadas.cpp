// obj_planejamento_cartas_ofertadas: the row of offered cards. Its Create
// deals the planning player a fresh offer. While the offer is being chosen
// its Draw lays the cards out in one or two rows across the view (the
// numbers in OfferRules), reads the navigation commands and the mouse,
// glides every card towards its place and draws the selected one last,
// enlarged and framed. Once the offer is taken it does nothing at all. The
// key press C is empty.
#include <array>
#include <cmath>
#include <vector>

#include "Files/Code/GameCodeApi.h"
#include "game/code/cards/CardCalls.h"
#include "game/code/cards/Cards.h"
#include "game/code/planning/OfferRules.h"
#include "game/code/planning/PlanningButtons.h"
#include "game/code/system/CodeValues.h"
#include "game/code/world/WorldInstances.h"

using namespace game_code;

namespace {

constexpr double kOfertaEntryAbove = 300;  // new cards fly in from this far above the band's middle
constexpr double kOfertaEaseSeconds = 0.5;
constexpr double kOfertaWhite = 16777215, kOfertaFrameNarrowest = 8, kOfertaFrameWidest = 10;
// The order counts: OfertaKeys tries the commands in this sequence, and a later one starts from
// the focus and selection an earlier one set.
constexpr int kOfertaCommands[] = {kOfferLeft, kOfferRight, kOfferUp, kOfferDown, kOfferNext, kOfferPrevious};

QJBuiltinVariable s_ofertaMouseX("mouse_x");
QJBuiltinVariable s_ofertaMouseY("mouse_y");
QJBuiltinVariable s_ofertaDeltaTime("delta_time");

QJMemberName s_ofertaFocus("botao_selecionado"), s_ofertaBotaoId("botao_id"),
    s_ofertaPositions("cartas_ofertadas_draw_position"), s_ofertaId("id");
QJMemberName s_ofertaOffers("cartas_ofertadas_no_planejamento"),
    s_ofertaSelected("cartas_ofertadas_no_planejamento_selecionada"), s_ofertaRerolled("reroll_aconteceu");
QJMemberName s_ofertaHands("cartas_em_maos"), s_ofertaPaused("in_pause_any");
QJMemberName s_ofertaClear("cartas_ofertadas_no_planejamento_limpar"),
    s_ofertaDraw("cartas_ofertadas_no_planejamento_sortear");
QJMemberName s_ofertaBlock("check_block_pupup"), s_ofertaFirst("carta_selecionar_primeira");
QJMemberName s_ofertaCheck("comando_check"), s_ofertaClicked("comando_player_clicked");
QJMemberName s_ofertaCardDraw("carta_draw"), s_ofertaSpriteSelected("draw_sprite_ext_selected");
QJMemberName s_ofertaFrame("spr_moldura"), s_ofertaTextureSize("ram_texture_size");

// A display record: [card, x, y, scale, angle].
enum OfertaField { kRecordCard, kRecordX, kRecordY, kRecordScale, kRecordAngle, kRecordFields };

// Makes a new array each time, so no two records share storage and gliding one card can't move
// another.
QJRValue OfertaRecord(CInstance* self, CInstance* other, const QJRValue& card, double x, double y,
                      double scale, double angle) {
  QJRValue record = NewArray(self, other, kRecordFields);
  QJArraySet(record, kRecordCard, card);
  QJArraySet(record, kRecordX, QJRValue(x));
  QJArraySet(record, kRecordY, QJRValue(y));
  QJArraySet(record, kRecordScale, QJRValue(scale));
  QJArraySet(record, kRecordAngle, QJRValue(angle));
  return record;
}

double OfertaValue(const QJRValue& record, OfertaField field) { return QJRValue(record[field]).asReal(); }

// A card keeps its place on screen; a card not shown before enters from
// above the band's middle at the normal scale.
void OfertaRebuild(CInstance* self, CInstance* other, QJRValue& records, const QJRValue& cards, int n,
                   const OfferBand& band) {
  // The flag is cleared first because Draw tests it every frame; left set, it would bring a
  // rebuild on each one.
  SetGlobal(s_ofertaRerolled, QJRValue(false));
  // The old records are held aside because the list is overwritten in place. If A, B becomes B, A,
  // writing B at index 0 replaces A's record, yet A is still found here for index 1.
  std::vector<QJRValue> before;
  for (int j = 0; j < Length(records); ++j) before.emplace_back(records[j]);
  for (int i = 0; i < n; ++i) {
    const QJRValue card(cards[i]);
    const QJRValue* kept = nullptr;
    for (const QJRValue& old : before) {
      // The length test skips an entry that holds no record before its card field is read.
      if (Length(old) > 0 && Equal(QJRValue(old[kRecordCard]), card)) {
        kept = &old;
        break;
      }
    }
    if (kept != nullptr) {
      QJArraySet(records, i,
                 OfertaRecord(self, other, card, OfertaValue(*kept, kRecordX), OfertaValue(*kept, kRecordY),
                              OfertaValue(*kept, kRecordScale), OfertaValue(*kept, kRecordAngle)));
    } else {
      // All new cards start at one point and spread out only by gliding. On the first frame the
      // list from Create is empty, so the whole offer enters this way.
      QJArraySet(
          records, i,
          OfertaRecord(self, other, card, band.x0 + band.w / 2, band.y0 - kOfertaEntryAbove, band.s, 0));
    }
  }
}

// The selection is kept per player as an index into the offer; -1 means no card is selected.
double OfertaSelection(const QJRValue& player) { return PlayerEntry(s_ofertaSelected, player).asReal(); }
void OfertaSetSelection(const QJRValue& player, double sel) {
  SetPlayerEntry(s_ofertaSelected, player, QJRValue(sel));
}

// The row passes its own id along, so the controller can tell the row's popup from another
// owner's.
bool OfertaBlocked(CInstance* self, CInstance* other) {
  QJRValue own = OwnGet(self, s_ofertaId);
  return PlanCallObject(self, other, PlanObject::kController, s_ofertaBlock, {&own}).asBool();
}

// The six commands, each seeing what the one before left; the consumed flag
// is asked once, before the first.
void OfertaKeys(CInstance* self, CInstance* other, const QJRValue& player, int n) {
  if (PlanInputTaken() || Global(s_ofertaPaused).asBool() || OfertaBlocked(self, other)) return;
  // Read once before the loop; OfferNavigate needs it to know whether there is a hand to move to.
  const bool handEmpty = Length(PlayerEntry(s_ofertaHands, player)) == 0;
  for (int command : kOfertaCommands) {
    QJRValue p(player), which{double(command)}, pressed(kModePressed), fresh(true);
    if (!CallGlobal(self, other, s_ofertaCheck, {&p, &which, &pressed, &fresh}).asBool()) continue;
    const double focus = PlanGet(self, other, PlanObject::kController, s_ofertaFocus).asReal();
    const OfferMove move = OfferNavigate(focus, int(OfertaSelection(player)), n, handEmpty, command);
    // A command that leads nowhere is not marked as taken, so the input stays available to others.
    if (!move.consumed) continue;
    PlanTakeInput();
    OfertaSetSelection(player, move.sel);
    PlanSetFocus(self, other, move.focus);
    if (move.selectFirstInHand) PlanCallObject(self, other, PlanObject::kHand, s_ofertaFirst);
  }
}

// The mouse over the records as the last frame left them.
void OfertaMouse(CInstance* self, CInstance* other, const QJRValue& player, const QJRValue& records, int n) {
  // The pointer counts only when the clicking player is the one now planning.
  if (!Equal(CallGlobal(self, other, s_ofertaClicked), player)) return;
  if (!PlanMouseActive(self, other) || OfertaBlocked(self, other)) return;
  // Reads the first n records, which is within bounds because Draw rebuilds a list that is too
  // short before it gets here.
  std::vector<OfferPlace> shown(n);
  for (int i = 0; i < n; ++i) {
    const QJRValue record(records[i]);
    shown[i] = {OfertaValue(record, kRecordX), OfertaValue(record, kRecordY),
                OfertaValue(record, kRecordScale)};
  }
  const int hover = OfferHover(shown, s_ofertaMouseX.Get(self).asReal(), s_ofertaMouseY.Get(self).asReal());
  const double focus = PlanGet(self, other, PlanObject::kController, s_ofertaFocus).asReal();
  // The previous selection is no input to OfferMouse, and its answer is stored every time. As this
  // runs after OfertaKeys, an active mouse overrides what a key chose in the same frame. The focus
  // is written only when it differs.
  const OfferPick pick = OfferMouse(focus, hover);
  OfertaSetSelection(player, pick.sel);
  if (pick.focus != focus) PlanSetFocus(self, other, pick.focus);
}

// An unselected card takes the short path with seven arguments. The selected one gets its frame
// first and the card after it, so the card lies over the frame, and passes highlight as an eighth
// argument.
void OfertaDrawCard(CInstance* self, CInstance* other, const QJRValue& record, bool selected) {
  QJRValue card(record[kRecordCard]), x(record[kRecordX]), y(record[kRecordY]), scale(record[kRecordScale]),
      angle(record[kRecordAngle]), mouth(selected), price(true), highlight(selected);
  if (!selected) {
    CallGlobal(self, other, s_ofertaCardDraw, {&card, &x, &y, &scale, &angle, &mouth, &price});
    return;
  }
  // Runs in the card's own scope because the list of frame sprites, spr_moldura, belongs to the
  // card.
  WithInstances(self, other, card, [&](CInstance* it, CInstance* caller) {
    const QJRValue size = Global(s_ofertaTextureSize);
    // The texture size both picks the frame sprite and corrects its scale: at size 0 the sprite is
    // drawn doubled, so a card scale of 0.6 gives 1.2, while at other sizes it stays 0.6.
    const double f = Equal(size, QJRValue(0.0)) ? 2 : 1;
    QJRValue sprite(OwnGet(it, s_ofertaFrame)[size.asInt32()]), frame(0.0), q(scale.asReal() * f),
        white(kOfertaWhite), alpha(1.0), outline(kPlanOutline), narrowest(kOfertaFrameNarrowest),
        widest(kOfertaFrameWidest);
    CallGlobal(it, caller, s_ofertaSpriteSelected,
               {&sprite, &frame, &x, &y, &q, &q, &angle, &white, &alpha, &outline, &narrowest, &widest});
  });
  CallGlobal(self, other, s_ofertaCardDraw, {&card, &x, &y, &scale, &angle, &mouth, &price, &highlight});
}

}  // namespace

void kzl_Object_obj_planejamento_cartas_ofertadas_Create_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_planejamento_cartas_ofertadas_Create_0", 1);
  QJRValue player = PlanPlayer();
  // The old offer has to be emptied before the new one is dealt, or leftovers could mix with it.
  CallGlobal(self, other, s_ofertaClear, {&player});
  frame.Line(2);
  QJRValue fresh(false), count;
  CallGlobal(self, other, s_ofertaDraw, {&player, &fresh, &count});
  frame.Line(3);
  DebugLine(self, other, "Cartas ofertadas: " + Text(self, other, PlayerEntry(s_ofertaOffers, player)));
  OwnSet(self, s_ofertaBotaoId, QJRValue(int64_t(kOfferFocus)));
  frame.Line(5);
  // One empty list for each player, indexed by the player's number. Its length of 0 is below any
  // real offer, which makes the first Draw fill it.
  QJRValue positions = NewArray(self, other, kCardPlayers);
  for (int p = 0; p < kCardPlayers; ++p) QJArraySet(positions, p, NewArray(self, other, 0));
  OwnSet(self, s_ofertaPositions, positions);
}

void kzl_Object_obj_planejamento_cartas_ofertadas_Draw_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_planejamento_cartas_ofertadas_Draw_0", 1);
  if (!PlanChoosingOffer(self, other)) return;
  const QJRValue player = PlanPlayer();
  const QJRValue cards = PlayerEntry(s_ofertaOffers, player);
  const int n = Length(cards);
  const PlanView view = PlanViewNow();
  const OfferBand band = OfferBandFor(n, view.camX, view.camY, view.halfW);
  // From here on n is at least 1; with an empty offer neither keys nor mouse are read.
  if (n == 0) return;
  frame.Line(4);
  // Nothing stores this list back, so the rebuild and the glide rely on records being the same
  // array that the instance holds.
  QJRValue records(OwnGet(self, s_ofertaPositions)[player.asInt32()]);
  // A list that is long enough is rebuilt only through the reroll flag, so code that swaps cards
  // without changing their number has to set it.
  if (Length(records) < n || Global(s_ofertaRerolled).asBool())
    OfertaRebuild(self, other, records, cards, n, band);
  frame.Line(5);
  OfertaKeys(self, other, player, n);
  frame.Line(6);
  OfertaMouse(self, other, player, records, n);
  frame.Line(7);
  // Placed after both inputs and before the selection is read, so a card loses its highlight in
  // the very frame the focus leaves the row.
  if (!PlanFocused(self, other, kOfferFocus)) OfertaSetSelection(player, -1);
  frame.Line(8);
  const int sel = int(OfertaSelection(player));
  // Computed after the inputs, so a new selection already shifts the targets this frame.
  const std::vector<OfferPlace> targets = OfferTargets(band, n, sel);
  // delta_time is in microseconds. After kOfertaEaseSeconds 0.1% of the distance remains, whatever
  // the frame rate. At 60 frames a second the exponent is 0.0167 / 0.5 = 0.033, 0.001 to that
  // power is about 0.794, and k is about 0.206: a card at x 100 bound for 200 moves to about
  // 120.6.
  const double k = 1 - std::pow(0.001, s_ofertaDeltaTime.Get(self).asReal() / 1000000 / kOfertaEaseSeconds);
  for (int i = 0; i < n; ++i) {
    QJRValue record(records[i]);
    auto glide = [&record, k](OfertaField field, double target) {
      const double now = OfertaValue(record, field);
      QJArraySet(record, field, QJRValue(now + (target - now) * k));
    };
    glide(kRecordX, targets[i].x);
    glide(kRecordY, targets[i].y);
    glide(kRecordScale, targets[i].scale);
    glide(kRecordAngle, 0);
    // The selected card still glides here but is left out of the drawing, or its neighbours to the
    // right would cover it.
    if (i != sel) OfertaDrawCard(self, other, record, false);
  }
  frame.Line(9);
  // Guards both ends: -1 when nothing is selected, and an index past the end of the offer.
  if (sel >= 0 && sel < n) OfertaDrawCard(self, other, QJRValue(records[sel]), true);
}

// Pressing C does nothing here.
void kzl_Object_obj_planejamento_cartas_ofertadas_KeyPress_67(CInstance*, CInstance*) {}
