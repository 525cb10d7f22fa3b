// The banner's icon rows as number rules (not a script of the game).
#include "game/code/planning/BannerRowRules.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "game/code/slots/Slots.h"

namespace game_code {

namespace {

// ---------------------------------------------------------------------------
// Navigation. A direction's table is a list of count bands (the band of n
// is the last whose nMin <= n); a band is a list of rules tried in order on
// the selection, the first that holds deciding. A rule moves the selection
// to an index, shifts it, or hands the focus over. Up and down targets
// always lie on another grid row than their source, so one rule decides.

enum RowRuleKind { kRowRuleTo, kRowRuleShift, kRowRuleHand };
struct RowRule {
  int lo, hi;  // the selections the rule holds for, both included
  RowRuleKind kind;
  int value = 0;  // the target index, or the shift
};
struct RowRuleBand {
  int nMin;
  std::span<const RowRule> rules;
  // A target past the last entry hands the focus over as well.
  bool overflow = false;
};

// "Any selection" and "this one and below" include -1, no selection.
constexpr int kRowAny = std::numeric_limits<int>::min(), kRowAll = std::numeric_limits<int>::max();

constexpr RowRule RowHand(int lo, int hi) { return {lo, hi, kRowRuleHand}; }
constexpr RowRule RowTo(int lo, int hi, int target) { return {lo, hi, kRowRuleTo, target}; }
constexpr RowRule RowShift(int lo, int hi, int by) { return {lo, hi, kRowRuleShift, by}; }

// Both honeycomb rows move up-left and down-right between their rows, the
// weapons over up to 3 / 4 / 5-6 / 7 / 8-14 / 15+ entries, the modifiers
// with longer rows of five and four up to 18 and of seven and six from 19.
constexpr RowRule kRowAnyHands[] = {RowHand(kRowAny, kRowAll)};
constexpr RowRule kRowUp4[] = {RowHand(0, 1), RowShift(2, 3, -2)};
constexpr RowRule kRowUp5[] = {RowHand(0, 2), RowShift(3, 4, -3)};
constexpr RowRule kRowUp6[] = {RowHand(0, 2), RowShift(3, 5, -3)};
constexpr RowRule kRowUp7[] = {RowHand(0, 3), RowShift(4, 6, -4)};
constexpr RowRule kRowDown4[] = {RowShift(0, 1, 2), RowHand(2, 3)};
constexpr RowRule kRowDown5[] = {RowTo(0, 0, 3), RowTo(1, 2, 4), RowHand(3, 4)};
constexpr RowRule kRowDown6[] = {RowShift(0, 2, 3), RowHand(3, 5)};
constexpr RowRule kRowDown7[] = {RowShift(0, 2, 4), RowTo(3, 3, 6), RowHand(4, 6)};

constexpr RowRule kWeaponsUp8[] = {RowHand(0, 4), RowShift(5, 8, -5), RowTo(9, 9, 5), RowShift(10, 13, -5)};
constexpr RowRule kWeaponsUp15[] = {RowHand(0, 6),        RowShift(7, 12, -7), RowTo(13, 14, 7),
                                    RowShift(15, 25, -7), RowTo(26, 27, 20),   RowShift(28, 32, -7)};
constexpr RowRule kWeaponsDown8[] = {RowShift(0, 3, 5), RowTo(4, 4, 8), RowShift(5, 8, 5), RowHand(9, 13)};
constexpr RowRule kWeaponsDown15[] = {RowShift(0, 5, 7), RowTo(6, 6, 12), RowShift(7, 18, 7),
                                      RowTo(19, 19, 25), RowHand(20, kRowAll)};
constexpr RowRule kWeaponsLeft1[] = {RowHand(0, 0)};
constexpr RowRule kWeaponsLeft4[] = {RowHand(0, 0), RowHand(2, 2)};
constexpr RowRule kWeaponsLeft5[] = {RowHand(0, 0), RowHand(3, 3)};
constexpr RowRule kWeaponsLeft7[] = {RowHand(0, 0), RowHand(4, 4)};
constexpr RowRule kWeaponsLeft8[] = {RowHand(0, 0), RowHand(5, 5), RowHand(9, 9)};
constexpr RowRule kWeaponsLeft15[] = {RowHand(0, 0), RowHand(7, 7), RowHand(13, 13), RowHand(20, 20),
                                      RowHand(26, 26)};

constexpr RowRuleBand kWeaponsUp[] = {{0, kRowAnyHands}, {4, kRowUp4},     {5, kRowUp5},      {6, kRowUp6},
                                      {7, kRowUp7},      {8, kWeaponsUp8}, {15, kWeaponsUp15}};
constexpr RowRuleBand kWeaponsDown[] = {
    {0, kRowAnyHands},    {4, kRowDown4, true},     {5, kRowDown5, true},      {6, kRowDown6, true},
    {7, kRowDown7, true}, {8, kWeaponsDown8, true}, {15, kWeaponsDown15, true}};
constexpr RowRuleBand kWeaponsLeft[] = {{0, kWeaponsLeft1},  {4, kWeaponsLeft4}, {5, kWeaponsLeft5},
                                        {6, kWeaponsLeft5},  {7, kWeaponsLeft7}, {8, kWeaponsLeft8},
                                        {15, kWeaponsLeft15}};

// The items' straight rows: up to 5 in one row, 6-10 as five and the rest,
// 11-12 as six and the rest, 13 and more in rows of nine. Only from 13 on
// does a target past the last item hand over.
constexpr RowRule kItemsUp6[] = {RowHand(kRowAny, 4), RowTo(5, 5, 2)};
constexpr RowRule kItemsUp7[] = {RowHand(kRowAny, 4), RowShift(5, 6, -4)};
constexpr RowRule kItemsUp8[] = {RowHand(kRowAny, 4), RowTo(5, 5, 1), RowShift(6, 7, -4)};
constexpr RowRule kItemsUp9[] = {RowHand(kRowAny, 4), RowShift(5, 8, -5)};
constexpr RowRule kItemsUp10[] = {RowHand(kRowAny, 4), RowShift(5, 9, -5)};
constexpr RowRule kItemsUp11[] = {RowHand(kRowAny, 5), RowShift(6, 10, -6)};
constexpr RowRule kItemsUp12[] = {RowHand(kRowAny, 5), RowShift(6, 11, -6)};
constexpr RowRule kItemsUp13[] = {RowHand(kRowAny, 8), RowShift(9, kRowAll, -9)};
constexpr RowRule kItemsDown6[] = {RowTo(kRowAny, 4, 5), RowHand(kRowAny, kRowAll)};
constexpr RowRule kItemsDown7[] = {RowTo(kRowAny, 1, 5), RowTo(2, 4, 6), RowHand(kRowAny, kRowAll)};
constexpr RowRule kItemsDown8[] = {RowTo(0, 1, 5), RowTo(2, 2, 6), RowTo(3, 4, 7), RowHand(kRowAny, kRowAll)};
constexpr RowRule kItemsDown9[] = {RowTo(0, 0, 5), RowShift(1, 3, 5), RowTo(4, 4, 8),
                                   RowHand(kRowAny, kRowAll)};
constexpr RowRule kItemsDown10[] = {RowShift(0, 4, 5), RowHand(kRowAny, kRowAll)};
constexpr RowRule kItemsDown11[] = {RowShift(0, 4, 6), RowTo(5, 5, 10), RowHand(kRowAny, kRowAll)};
constexpr RowRule kItemsDown12[] = {RowShift(0, 5, 6), RowHand(kRowAny, kRowAll)};
constexpr RowRule kItemsDown13[] = {RowShift(kRowAny, kRowAll, 9)};
constexpr RowRule kItemsLeft1[] = {RowHand(0, 0), RowHand(5, 5)};
constexpr RowRule kItemsLeft11[] = {RowHand(0, 0), RowHand(6, 6)};
constexpr RowRule kItemsLeft13[] = {RowHand(0, 0), RowHand(9, 9), RowHand(18, 18), RowHand(27, 27)};

constexpr RowRuleBand kItemsUp[] = {{0, kRowAnyHands}, {6, kItemsUp6},   {7, kItemsUp7},
                                    {8, kItemsUp8},    {9, kItemsUp9},   {10, kItemsUp10},
                                    {11, kItemsUp11},  {12, kItemsUp12}, {13, kItemsUp13}};
constexpr RowRuleBand kItemsDown[] = {{0, kRowAnyHands},  {6, kItemsDown6},   {7, kItemsDown7},
                                      {8, kItemsDown8},   {9, kItemsDown9},   {10, kItemsDown10},
                                      {11, kItemsDown11}, {12, kItemsDown12}, {13, kItemsDown13, true}};
constexpr RowRuleBand kItemsLeft[] = {{0, kItemsLeft1}, {11, kItemsLeft11}, {13, kItemsLeft13}};

constexpr RowRule kModifiersUp8[] = {RowHand(0, 4), RowShift(5, 8, -5), RowTo(9, 9, 5), RowShift(10, 17, -5)};
constexpr RowRule kModifiersUp19[] = {RowHand(0, 6),        RowShift(7, 12, -7), RowTo(13, 14, 7),
                                      RowShift(15, 25, -7), RowTo(26, 27, 20),   RowShift(28, 38, -7)};
constexpr RowRule kModifiersDown8[] = {RowShift(0, 3, 5), RowTo(4, 4, 8), RowShift(5, 12, 5),
                                       RowTo(13, 13, 17), RowHand(14, 17)};
constexpr RowRule kModifiersDown19[] = {RowShift(0, 5, 7),   RowTo(6, 6, 12),     RowShift(7, 18, 7),
                                        RowTo(19, 19, 25),   RowShift(20, 31, 7), RowTo(32, 32, 38),
                                        RowHand(33, kRowAll)};
constexpr RowRule kModifiersLeft8[] = {RowHand(0, 0), RowHand(5, 5), RowHand(9, 9), RowHand(14, 14)};
constexpr RowRule kModifiersLeft19[] = {RowHand(0, 0),   RowHand(7, 7),   RowHand(13, 13),
                                        RowHand(20, 20), RowHand(26, 26), RowHand(33, 33)};

constexpr RowRuleBand kModifiersUp[] = {{0, kRowAnyHands},   {4, kRowUp4}, {5, kRowUp5},
                                        {6, kRowUp6},        {7, kRowUp7}, {8, kModifiersUp8},
                                        {19, kModifiersUp19}};
constexpr RowRuleBand kModifiersDown[] = {
    {0, kRowAnyHands},    {4, kRowDown4, true},       {5, kRowDown5, true},        {6, kRowDown6, true},
    {7, kRowDown7, true}, {8, kModifiersDown8, true}, {19, kModifiersDown19, true}};
constexpr RowRuleBand kModifiersLeft[] = {{0, kWeaponsLeft1},    {4, kWeaponsLeft4}, {5, kWeaponsLeft5},
                                          {6, kWeaponsLeft5},    {7, kWeaponsLeft7}, {8, kModifiersLeft8},
                                          {19, kModifiersLeft19}};

struct RowHandOver {
  RowTarget to;
  RowPick pick;
};
// A row's tables and where its hand-overs lead: up and left from the start
// of a row, forward (down past the last row, right from the last entry,
// next) and backward (previous, and an empty row's up, left and previous).
struct RowNavigation {
  std::span<const RowRuleBand> up, down, left;
  RowHandOver upTo, leftTo, forward, backward;
  bool previousConsumes;
};
// The rows pass the focus on in a ring: back button, weapons, items,
// modifiers, back button. The items row's previous leaves the step's input
// free, as its only command that does.
constexpr RowNavigation kRowNavigations[] = {
    {kWeaponsUp,
     kWeaponsDown,
     kWeaponsLeft,
     {RowTarget::kBack, RowPick::kFirst},
     {RowTarget::kBack, RowPick::kFirst},
     {RowTarget::kItems, RowPick::kFirst},
     {RowTarget::kBack, RowPick::kFirst},
     true},
    {kItemsUp,
     kItemsDown,
     kItemsLeft,
     {RowTarget::kWeapons, RowPick::kLast},
     {RowTarget::kBack, RowPick::kFirst},
     {RowTarget::kModifiers, RowPick::kFirst},
     {RowTarget::kWeapons, RowPick::kLast},
     false},
    {kModifiersUp,
     kModifiersDown,
     kModifiersLeft,
     {RowTarget::kItems, RowPick::kLast},
     {RowTarget::kItems, RowPick::kLast},
     {RowTarget::kBack, RowPick::kFirst},
     {RowTarget::kItems, RowPick::kLast},
     true},
};

// The band of a count: the last that starts at or below it.
template <class Band>
const Band& RowBandOf(std::span<const Band> bands, int n) {
  const Band* found = &bands.front();
  for (const Band& band : bands)
    if (band.nMin <= n) found = &band;
  return *found;
}

RowMove RowStays(int selection, bool consumes = true) {
  RowMove move;
  move.selection = selection;
  move.consumes = consumes;
  return move;
}

RowMove RowHandsOver(RowHandOver to) {
  RowMove move;
  move.to = to.to;
  move.pick = to.pick;
  return move;
}

RowMove RowWalk(std::span<const RowRuleBand> table, RowHandOver to, int selection, int n) {
  const RowRuleBand& band = RowBandOf(table, n);
  for (const RowRule& rule : band.rules) {
    if (selection < rule.lo || selection > rule.hi) continue;
    if (rule.kind == kRowRuleHand) return RowHandsOver(to);
    selection = rule.kind == kRowRuleTo ? rule.value : selection + rule.value;
    break;
  }
  if (band.overflow && selection > n - 1) return RowHandsOver(to);
  return RowStays(selection);
}

int RowClamp(int selection, int n) { return std::clamp(selection, -1, n - 1); }

}  // namespace

RowMove BannerRowNavigate(BannerRow row, double command, int selection, int n) {
  const RowNavigation& nav = kRowNavigations[int(row)];
  n = std::max(n, 0);
  if (command == kCmdConfirm || command == kCmdMouse) return RowStays(selection);
  if (command == kCmdUp) return RowWalk(nav.up, nav.upTo, selection, n);
  if (command == kCmdDown) return RowWalk(nav.down, nav.forward, selection, n);
  if (command == kCmdLeft) {
    // The step back runs after a hand-over too, where it keeps -1.
    RowMove move = RowWalk(nav.left, nav.leftTo, selection, n);
    move.selection = RowClamp(move.selection - 1, n);
    return move;
  }
  if (command == kCmdRight) {
    if (selection == n - 1) return RowHandsOver(nav.forward);
    return RowStays(RowClamp(selection + 1, n));
  }
  if (command == kCmdNext) return RowHandsOver(nav.forward);
  if (command == kCmdPrevious) {
    RowMove move = RowHandsOver(nav.backward);
    move.consumes = nav.previousConsumes;
    return move;
  }
  return RowStays(selection, false);
}

RowMove BannerRowForward(BannerRow row) { return RowHandsOver(kRowNavigations[int(row)].forward); }
RowMove BannerRowBackward(BannerRow row) { return RowHandsOver(kRowNavigations[int(row)].backward); }

double BannerRowFocus(BannerRow row, bool day) {
  switch (row) {
    case BannerRow::kWeapons:
      return day ? kFocusDayWeapons : kFocusNightWeapons;
    case BannerRow::kItems:
      return day ? kFocusDayItems : kFocusNightItems;
    case BannerRow::kModifiers:
      return day ? kFocusDayModifiers : kFocusNightModifiers;
  }
  return kFocusNone;
}

double BannerRowTargetFocus(BannerRow row, RowTarget to, bool day) {
  switch (to) {
    case RowTarget::kStay:
      return BannerRowFocus(row, day);
    case RowTarget::kBack:
      return day ? kFocusDayBannerBack : kFocusNightBannerBack;
    case RowTarget::kWeapons:
      return BannerRowFocus(BannerRow::kWeapons, day);
    case RowTarget::kItems:
      return BannerRowFocus(BannerRow::kItems, day);
    case RowTarget::kModifiers:
      return BannerRowFocus(BannerRow::kModifiers, day);
  }
  return kFocusNone;
}

// ---------------------------------------------------------------------------
// Layout. Five rules place the entries; a count band picks a rule and its
// constants, per row and banner state.

enum RowLayoutRule {
  // One row centred on centre.
  kRowSingle,
  // Two rows of about n / 2, the second shifted by half a step; an even
  // count moves the grid 20 right.
  kRowTwoRows,
  // L + 1, then L, then all the rest, each row shifted by half a step.
  kRowThreeRows,
  // Rows of L + 1 and L alternately, every second one shifted right by half
  // a step; the width stays that of the first L.
  kRowAlternating,
  // Straight rows of L (the items), each as wide as its own count unless
  // width is given, lifted by lift for every row short of liftRows.
  kRowStraight,
};

struct RowLayoutBand {
  int nMin;
  RowLayoutRule rule;
  double step, rowHeight, centre, top, scale;
  int L = 0;
  double width = 0, lift = 0;
  int liftRows = 0;
};

namespace {

// The offsets from the banner's position; the items and the modifiers sit
// below the weapons by the state's offset.
constexpr RowLayoutBand kWeaponsExpanded[] = {
    {0, kRowSingle, 150, 0, 670, 180, 0.9},
    {4, kRowTwoRows, 145, 110, 615, 150, 0.8},
    {8, kRowThreeRows, 110, 78, 630, 145, 0.6, 4},
    {15, kRowAlternating, 78, 58, 643, 155, 0.45, 6},
};
constexpr RowLayoutBand kWeaponsCollapsed[] = {
    {0, kRowSingle, 100, 0, 680, 180, 0.6},
    {5, kRowSingle, 80, 0, 680, 190, 0.5},
    {7, kRowTwoRows, 85, 54, 640, 170, 0.43},
    {12, kRowThreeRows, 55, 38, 655, 171, 0.3, 8},
};
// The expanded items are the collapsed ones' first grids enlarged by 1.25.
constexpr double kItemsEnlarged = 1.25;
constexpr RowLayoutBand kItemsExpanded[] = {
    {0, kRowStraight, 81 * kItemsEnlarged, 0, 650, 300, 0.8 * kItemsEnlarged, 5},
    {6, kRowStraight, 81 * kItemsEnlarged, 71 * kItemsEnlarged, 650, 280, 0.8 * kItemsEnlarged, 5},
    {11, kRowStraight, 67 * kItemsEnlarged, 60 * kItemsEnlarged, 655, 300, 0.66 * kItemsEnlarged, 6},
    {13, kRowStraight, 56, 50, 643, 300, 0.55, 9, 8 * 56},
};
constexpr RowLayoutBand kItemsCollapsed[] = {
    {0, kRowStraight, 81, 0, 650, 300, 0.8, 5},
    {6, kRowStraight, 81, 71, 650, 280, 0.8, 5},
    {11, kRowStraight, 66, 58, 650, 300, 0.65, 7},
    // Rows of ten, the whole block lifted 10 for each row it has beyond four.
    {15, kRowStraight, 41, 35, 670, 310, 0.4, 10, 10 * 41, 10, 4},
};
constexpr RowLayoutBand kModifiersExpanded[] = {
    {0, kRowSingle, 150, 0, 670, 200, 0.9},
    {4, kRowTwoRows, 145, 110, 615, 165, 0.8},
    {8, kRowAlternating, 110, 78, 630, 145, 0.6, 4},
    {19, kRowAlternating, 78, 58, 643, 155, 0.45, 6},
};
constexpr RowLayoutBand kModifiersCollapsed[] = {
    {0, kRowSingle, 100, 0, 680, 195, 0.6},
    {5, kRowSingle, 80, 0, 680, 205, 0.5},
    {7, kRowTwoRows, 72, 48, 650, 192, 0.4},
    {14, kRowThreeRows, 57, 32, 660, 195, 0.29, 8},
};

struct RowLayoutTables {
  std::span<const RowLayoutBand> expanded, collapsed;
  double expandedOffset, collapsedOffset;
};
constexpr RowLayoutTables kRowLayouts[] = {
    {kWeaponsExpanded, kWeaponsCollapsed, 0, 0},
    {kItemsExpanded, kItemsCollapsed, 100, -20},
    {kModifiersExpanded, kModifiersCollapsed, 500, 255},
};

}  // namespace

RowLayoutWalk::RowLayoutWalk(BannerRow row, bool expanded, int n) : n_(std::max(n, 0)) {
  const RowLayoutTables& tables = kRowLayouts[int(row)];
  band_ = &RowBandOf(expanded ? tables.expanded : tables.collapsed, n_);
  offset_ = expanded ? tables.expandedOffset : tables.collapsedOffset;
  centre_ = band_->centre;
  top_ = band_->top;
  limit_ = band_->L;
  switch (band_->rule) {
    case kRowSingle:
      width_ = n_ * band_->step;
      break;
    case kRowTwoRows: {
      limit_ = n_ / 2;
      const int even = n_ % 2 == 0 ? 1 : 0;
      centre_ += 20 * even;
      width_ = limit_ * band_->step;
      break;
    }
    case kRowThreeRows:
    case kRowAlternating:
      width_ = band_->L * band_->step;
      break;
    case kRowStraight: {
      const int rows = (n_ + band_->L - 1) / band_->L;
      top_ += band_->lift * (band_->liftRows - rows);
      break;
    }
  }
}

RowSlot RowLayoutWalk::Next() {
  const RowLayoutBand& band = *band_;
  const double step = band.step;
  RowSlot slot{0, 0, band.scale};
  if (band.rule == kRowStraight) {
    const int row = index_ / band.L, column = index_ % band.L;
    const double width = band.width > 0 ? band.width : std::min(band.L, n_ - row * band.L) * step;
    slot.x = centre_ - width / 2 + step * column;
    slot.y = top_ + band.rowHeight * row + offset_;
    ++index_;
    return slot;
  }
  slot.x = centre_ - width_ / 2 + step * column_;
  slot.y = top_ + offset_;
  ++index_;
  ++column_;
  switch (band.rule) {
    case kRowTwoRows: {
      const int even = n_ % 2 == 0 ? 1 : 0;
      if (column_ > limit_ - even) {
        column_ -= limit_;
        centre_ -= step / 2 - even * step;
        top_ += band.rowHeight;
      }
      break;
    }
    case kRowThreeRows:
      if (column_ > limit_ && rowCounter_ < 2) {
        column_ -= limit_;
        centre_ -= step / 2;
        top_ += band.rowHeight;
        ++rowCounter_;
      }
      break;
    case kRowAlternating:
      if (column_ > limit_) {
        column_ = 0;
        top_ += band.rowHeight;
        const bool evenRow = rowCounter_ % 2 == 0;
        limit_ += evenRow ? -1 : 1;
        centre_ += evenRow ? step / 2 : -step / 2;
        ++rowCounter_;
      }
      break;
    default:
      break;
  }
  return slot;
}

void BannerRowLayout(BannerRow row, bool expanded, int n, std::span<RowSlot> slots) {
  RowLayoutWalk walk(row, expanded, n);
  const int count = std::min<int>(std::max(n, 0), int(slots.size()));
  for (int i = 0; i < count; ++i) slots[i] = walk.Next();
}

double BannerRowGlideSeconds(bool expanded, double bannerFrame) {
  // The slots hold still while the opening animation has most of its
  // frames to go, then settle.
  constexpr double kRowHold = 100, kRowSettle = 1.5, kRowSettleFrom = 4;
  return expanded && bannerFrame > kRowSettleFrom ? kRowHold : kRowSettle;
}

namespace {

// The hit area's centre within the frame, and its extent, times the scale.
constexpr double kRowHitDx = 107, kRowHitDy = 111, kRowHitRadius = 63, kRowHitHalfW = 50, kRowHitHalfH = 20;

}  // namespace

bool BannerRowHit(BannerRow row, double bannerX, double bannerY, const RowSlot& slot, double mouseX,
                  double mouseY) {
  const double s = slot.scale;
  const double cx = bannerX + slot.x + kRowHitDx * s, cy = bannerY + slot.y + kRowHitDy * s;
  // Single precision, as the runtime's point tests compare.
  const float px = float(mouseX), py = float(mouseY);
  if (row == BannerRow::kItems) {
    return px >= float(cx - kRowHitHalfW * s) && py >= float(cy - kRowHitHalfH * s) &&
           px <= float(cx + kRowHitHalfW * s) && py <= float(cy + kRowHitHalfH * s);
  }
  const float dx = px - float(cx), dy = py - float(cy);
  return float(kRowHitRadius * s) >= std::sqrt(dx * dx + dy * dy);
}

int BannerRowHover(BannerRow row, double bannerX, double bannerY, std::span<const RowSlot> slots,
                   double mouseX, double mouseY) {
  for (int i = int(slots.size()) - 1; i >= 0; --i)
    if (BannerRowHit(row, bannerX, bannerY, slots[i], mouseX, mouseY)) return i;
  return -1;
}

}  // namespace game_code
