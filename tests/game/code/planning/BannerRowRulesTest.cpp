// The banner's icon rows as number rules on their own: every row's
// navigation at the counts where its grid changes shape, the hand-overs
// and the focus ids they land on, the slots of both banner states, the
// navigation checked against the expanded grid it follows, and the hover
// geometry with its edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/code/planning/BannerRowRules.h"
#include "game/code/slots/Slots.h"

namespace {

using namespace game_code;

constexpr BannerRow kW = BannerRow::kWeapons, kI = BannerRow::kItems, kM = BannerRow::kModifiers;
constexpr RowTarget kStay = RowTarget::kStay, kBack = RowTarget::kBack, kToW = RowTarget::kWeapons,
                    kToI = RowTarget::kItems, kToM = RowTarget::kModifiers;
constexpr RowPick kFirst = RowPick::kFirst, kLast = RowPick::kLast;

const char* RowName(BannerRow row) { return row == kW ? "weapons" : row == kI ? "items" : "modifiers"; }

const char* CommandName(double command) {
  if (command == kCmdLeft) return "left";
  if (command == kCmdRight) return "right";
  if (command == kCmdUp) return "up";
  if (command == kCmdDown) return "down";
  if (command == kCmdNext) return "next";
  if (command == kCmdPrevious) return "previous";
  if (command == kCmdConfirm) return "confirm";
  return "mouse";
}

struct NavCase {
  BannerRow row;
  int n;
  double command;
  int from;
  int selection;  // -1 after a hand-over
  RowTarget to = kStay;
  RowPick pick = kFirst;  // checked for hand-overs to a row
};

void ExpectMoves(const std::vector<NavCase>& cases) {
  for (const NavCase& c : cases) {
    SCOPED_TRACE(std::string(RowName(c.row)) + " n=" + std::to_string(c.n) + " " + CommandName(c.command) +
                 " from " + std::to_string(c.from));
    const RowMove move = BannerRowNavigate(c.row, c.command, c.from, c.n);
    EXPECT_EQ(move.selection, c.selection);
    EXPECT_EQ(int(move.to), int(c.to));
    if (c.to != kStay && c.to != kBack) {
      EXPECT_EQ(int(move.pick), int(c.pick));
    }
  }
}

TEST(BannerRowRules, WeaponsNavigateTheirHoneycomb) {
  ExpectMoves({
      // Three in one row: up leaves for the back button, down for the
      // items' first entry; right runs along the row and off its end.
      {kW, 3, kCmdUp, 0, -1, kBack},
      {kW, 3, kCmdUp, 1, -1, kBack},
      {kW, 3, kCmdUp, 2, -1, kBack},
      {kW, 3, kCmdDown, 0, -1, kToI, kFirst},
      {kW, 3, kCmdDown, 2, -1, kToI, kFirst},
      {kW, 3, kCmdRight, 2, -1, kToI, kFirst},
      {kW, 3, kCmdRight, 0, 1},
      {kW, 3, kCmdLeft, 0, -1, kBack},
      {kW, 3, kCmdLeft, 2, 1},
      // 4, 5, 6 and 7: two rows, the second shifted right.
      {kW, 4, kCmdUp, 1, -1, kBack},
      {kW, 4, kCmdUp, 3, 1},
      {kW, 4, kCmdDown, 1, 3},
      {kW, 4, kCmdDown, 2, -1, kToI},
      {kW, 4, kCmdLeft, 2, -1, kBack},
      {kW, 5, kCmdDown, 2, 4},
      {kW, 5, kCmdUp, 4, 1},
      {kW, 6, kCmdDown, 2, 5},
      {kW, 6, kCmdUp, 5, 2},
      {kW, 6, kCmdLeft, 3, -1, kBack},
      {kW, 7, kCmdDown, 3, 6},
      {kW, 7, kCmdUp, 6, 2},
      {kW, 7, kCmdLeft, 4, -1, kBack},
      {kW, 7, kCmdLeft, 3, 2},
      // Eight: rows 0-4 / 5-7; down from 3 targets 8, which is not there.
      {kW, 8, kCmdDown, 3, -1, kToI, kFirst},
      {kW, 8, kCmdDown, 4, -1, kToI, kFirst},
      {kW, 8, kCmdDown, 2, 7},
      // Ten: rows 0-4 / 5-8 / 9; 9 and 10 both go up to 5 (10 only exists
      // from eleven on, where the same band holds).
      {kW, 10, kCmdUp, 9, 5},
      {kW, 10, kCmdUp, 10, 5},
      {kW, 11, kCmdUp, 10, 5},
      {kW, 10, kCmdDown, 4, 8},
      {kW, 10, kCmdDown, 5, -1, kToI},
      {kW, 14, kCmdDown, 8, 13},
      {kW, 14, kCmdDown, 9, -1, kToI},
      // Left from a row's start hands over and the step back keeps -1.
      {kW, 10, kCmdLeft, 5, -1, kBack},
      {kW, 10, kCmdLeft, 9, -1, kBack},
      {kW, 10, kCmdLeft, 6, 5},
      // Thirty-three: down from the fourth row (20-25) leaves for the
      // items although a fifth row exists; the fifth row goes up to the
      // fourth.
      {kW, 33, kCmdDown, 20, -1, kToI},
      {kW, 33, kCmdDown, 25, -1, kToI},
      {kW, 33, kCmdDown, 19, 25},
      {kW, 33, kCmdDown, 6, 12},
      {kW, 33, kCmdUp, 26, 20},
      {kW, 33, kCmdUp, 27, 20},
      {kW, 33, kCmdUp, 28, 21},
      {kW, 33, kCmdUp, 32, 25},
      {kW, 33, kCmdUp, 13, 7},
      {kW, 33, kCmdUp, 14, 7},
      {kW, 33, kCmdLeft, 26, -1, kBack},
      // Past the table's indices up changes nothing.
      {kW, 40, kCmdUp, 33, 33},
      {kW, 40, kCmdUp, 39, 39},
      // No weapons: up to the back button, down, right and next to the
      // items, left keeps -1.
      {kW, 0, kCmdUp, -1, -1, kBack},
      {kW, 0, kCmdDown, -1, -1, kToI, kFirst},
      {kW, 0, kCmdRight, -1, -1, kToI, kFirst},
      {kW, 0, kCmdNext, -1, -1, kToI, kFirst},
      {kW, 0, kCmdLeft, -1, -1},
      // No selection in a row of four or more: up and down do nothing, left
      // keeps -1, right selects the first.
      {kW, 4, kCmdUp, -1, -1},
      {kW, 4, kCmdDown, -1, -1},
      {kW, 20, kCmdUp, -1, -1},
      {kW, 20, kCmdDown, -1, -1},
      {kW, 20, kCmdLeft, -1, -1},
      {kW, 20, kCmdRight, -1, 0},
      // In a row of up to three, any selection, -1 too, leaves.
      {kW, 2, kCmdUp, -1, -1, kBack},
      {kW, 2, kCmdDown, -1, -1, kToI},
      // Next and previous, and a count past the position arrays' forty.
      {kW, 5, kCmdNext, 2, -1, kToI, kFirst},
      {kW, 5, kCmdPrevious, 2, -1, kBack},
      {kW, 45, kCmdRight, 40, 41},
      {kW, 45, kCmdRight, 44, -1, kToI},
      {kW, 45, kCmdDown, 38, -1, kToI},
      {kW, 45, kCmdLeft, 41, 40},
  });
}

TEST(BannerRowRules, ItemsNavigateTheirStraightRows) {
  ExpectMoves({
      // Seven: rows 0-4 / 5-6.
      {kI, 7, kCmdDown, 0, 5},
      {kI, 7, kCmdDown, 1, 5},
      {kI, 7, kCmdDown, 2, 6},
      {kI, 7, kCmdDown, 3, 6},
      {kI, 7, kCmdDown, 4, 6},
      {kI, 7, kCmdDown, 5, -1, kToM, kFirst},
      {kI, 7, kCmdUp, 5, 1},
      {kI, 7, kCmdUp, 6, 2},
      {kI, 7, kCmdUp, 4, -1, kToW, kLast},
      // Up to five: one row; any selection leaves up and down.
      {kI, 5, kCmdUp, 3, -1, kToW, kLast},
      {kI, 5, kCmdDown, 3, -1, kToM, kFirst},
      {kI, 6, kCmdDown, 4, 5},
      {kI, 6, kCmdUp, 5, 2},
      {kI, 8, kCmdDown, 1, 5},
      {kI, 8, kCmdDown, 4, 7},
      {kI, 8, kCmdUp, 7, 3},
      {kI, 9, kCmdDown, 4, 8},
      {kI, 9, kCmdUp, 5, 0},
      {kI, 10, kCmdDown, 4, 9},
      {kI, 10, kCmdUp, 9, 4},
      {kI, 11, kCmdDown, 5, 10},
      {kI, 11, kCmdUp, 6, 0},
      {kI, 11, kCmdUp, 5, -1, kToW, kLast},
      {kI, 12, kCmdDown, 5, 11},
      {kI, 12, kCmdDown, 6, -1, kToM},
      // Thirteen and more: rows of nine; down past the last item leaves.
      {kI, 13, kCmdDown, 3, 12},
      {kI, 13, kCmdDown, 4, -1, kToM, kFirst},
      {kI, 13, kCmdDown, 8, -1, kToM, kFirst},
      {kI, 13, kCmdUp, 9, 0},
      {kI, 13, kCmdUp, 8, -1, kToW, kLast},
      {kI, 40, kCmdUp, 39, 30},
      {kI, 40, kCmdDown, 30, 39},
      // Left: only 0, 9, 18 and 27 lead to the back button, so 36 steps
      // back to 35.
      {kI, 37, kCmdLeft, 36, 35},
      {kI, 40, kCmdLeft, 36, 35},
      {kI, 40, kCmdLeft, 27, -1, kBack},
      {kI, 13, kCmdLeft, 9, -1, kBack},
      {kI, 7, kCmdLeft, 5, -1, kBack},
      {kI, 7, kCmdLeft, 0, -1, kBack},
      {kI, 11, kCmdLeft, 6, -1, kBack},
      {kI, 11, kCmdLeft, 5, 4},
      // Right from the last item leaves; from a row's last to the next row.
      {kI, 7, kCmdRight, 6, -1, kToM, kFirst},
      {kI, 7, kCmdRight, 4, 5},
      {kI, 7, kCmdNext, 2, -1, kToM, kFirst},
      {kI, 7, kCmdPrevious, 2, -1, kToW, kLast},
      // No selection: up leaves, right selects 0, left keeps -1; down
      // selects 5 at six and seven, 8 from thirteen, and leaves otherwise.
      {kI, 7, kCmdUp, -1, -1, kToW, kLast},
      {kI, 7, kCmdRight, -1, 0},
      {kI, 7, kCmdLeft, -1, -1},
      {kI, 6, kCmdDown, -1, 5},
      {kI, 7, kCmdDown, -1, 5},
      {kI, 13, kCmdDown, -1, 8},
      {kI, 30, kCmdDown, -1, 8},
      {kI, 3, kCmdDown, -1, -1, kToM},
      {kI, 8, kCmdDown, -1, -1, kToM},
      {kI, 10, kCmdDown, -1, -1, kToM},
      {kI, 12, kCmdDown, -1, -1, kToM},
      {kI, 13, kCmdUp, -1, -1, kToW, kLast},
      // Past the position arrays' forty.
      {kI, 50, kCmdDown, 40, 49},
      {kI, 50, kCmdDown, 41, -1, kToM},
      {kI, 50, kCmdUp, 45, 36},
  });
}

TEST(BannerRowRules, ModifiersNavigateTheirHoneycomb) {
  ExpectMoves({
      // Two: up to the items' last, down and right from the last to the
      // back button.
      {kM, 2, kCmdUp, 0, -1, kToI, kLast},
      {kM, 2, kCmdUp, 1, -1, kToI, kLast},
      {kM, 2, kCmdDown, 0, -1, kBack},
      {kM, 2, kCmdDown, 1, -1, kBack},
      {kM, 2, kCmdRight, 1, -1, kBack},
      {kM, 2, kCmdRight, 0, 1},
      // Eight: rows 0-4 / 5-7; 3 and 4 target 8, which is not there.
      {kM, 8, kCmdDown, 3, -1, kBack},
      {kM, 8, kCmdDown, 4, -1, kBack},
      {kM, 8, kCmdDown, 2, 7},
      // Eighteen: rows of five and four.
      {kM, 18, kCmdDown, 12, 17},
      {kM, 18, kCmdDown, 13, 17},
      {kM, 18, kCmdDown, 14, -1, kBack},
      {kM, 18, kCmdUp, 9, 5},
      {kM, 18, kCmdUp, 10, 5},
      {kM, 18, kCmdUp, 17, 12},
      {kM, 18, kCmdLeft, 14, -1, kToI, kLast},
      {kM, 18, kCmdLeft, 9, -1, kToI, kLast},
      // Nineteen: rows of seven and six; 12 targets 19, which is not there.
      {kM, 19, kCmdDown, 12, -1, kBack},
      {kM, 19, kCmdDown, 11, 18},
      {kM, 19, kCmdUp, 13, 7},
      {kM, 19, kCmdUp, 14, 7},
      {kM, 19, kCmdLeft, 13, -1, kToI, kLast},
      // Forty: up from 39 changes nothing, down from 33 on leaves, left
      // from 39 steps back.
      {kM, 40, kCmdUp, 39, 39},
      {kM, 40, kCmdUp, 38, 31},
      {kM, 40, kCmdUp, 33, 26},
      {kM, 40, kCmdDown, 32, 38},
      {kM, 40, kCmdDown, 26, 33},
      {kM, 40, kCmdDown, 33, -1, kBack},
      {kM, 40, kCmdDown, 39, -1, kBack},
      {kM, 40, kCmdLeft, 39, 38},
      {kM, 40, kCmdLeft, 33, -1, kToI, kLast},
      // Fifteen: left from 14 leaves for the items and keeps -1.
      {kM, 15, kCmdLeft, 14, -1, kToI, kLast},
      {kM, 15, kCmdLeft, 13, 12},
      {kM, 5, kCmdNext, 0, -1, kBack},
      {kM, 5, kCmdPrevious, 0, -1, kToI, kLast},
      {kM, 5, kCmdUp, -1, -1},
      {kM, 5, kCmdDown, -1, -1},
      {kM, 5, kCmdRight, -1, 0},
      // Past the position arrays' sixty.
      {kM, 70, kCmdRight, 65, 66},
      {kM, 70, kCmdDown, 60, -1, kBack},
      {kM, 70, kCmdUp, 60, 60},
  });
}

TEST(BannerRowRules, ConfirmAndTheMouseButtonOnlyConsume) {
  for (BannerRow row : {kW, kI, kM}) {
    SCOPED_TRACE(RowName(row));
    for (double command : {kCmdConfirm, kCmdMouse}) {
      const RowMove move = BannerRowNavigate(row, command, 2, 5);
      EXPECT_EQ(move.selection, 2);
      EXPECT_EQ(int(move.to), int(kStay));
      EXPECT_TRUE(move.consumes);
    }
    // Not a row's command: nothing happens, nothing is consumed.
    const RowMove other = BannerRowNavigate(row, 6, 2, 5);
    EXPECT_EQ(other.selection, 2);
    EXPECT_EQ(int(other.to), int(kStay));
    EXPECT_FALSE(other.consumes);
    // Every move consumes, except the items row's previous.
    for (double command : {kCmdLeft, kCmdRight, kCmdUp, kCmdDown, kCmdNext})
      EXPECT_TRUE(BannerRowNavigate(row, command, 2, 5).consumes) << CommandName(command);
    EXPECT_EQ(BannerRowNavigate(row, kCmdPrevious, 2, 5).consumes, row != kI);
  }
}

TEST(BannerRowRules, HandOversRingRoundTheBanner) {
  // Forward: back button, weapons, items, modifiers, back button; an empty
  // row passes the focus on forward or backward.
  const struct {
    BannerRow row;
    RowTarget forward;
    RowPick forwardPick;
    RowTarget backward;
    RowPick backwardPick;
  } rows[] = {
      {kW, kToI, kFirst, kBack, kFirst},
      {kI, kToM, kFirst, kToW, kLast},
      {kM, kBack, kFirst, kToI, kLast},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(RowName(r.row));
    const RowMove forward = BannerRowForward(r.row), backward = BannerRowBackward(r.row);
    EXPECT_EQ(int(forward.to), int(r.forward));
    EXPECT_EQ(int(forward.pick), int(r.forwardPick));
    EXPECT_EQ(forward.selection, -1);
    EXPECT_EQ(int(backward.to), int(r.backward));
    EXPECT_EQ(int(backward.pick), int(r.backwardPick));
    EXPECT_EQ(backward.selection, -1);
  }
}

TEST(BannerRowRules, FocusIdsByPeriod) {
  const struct {
    BannerRow row;
    RowTarget to;
    double day, night;
  } rows[] = {
      {kW, kStay, 7, 10}, {kI, kStay, 8, 11}, {kM, kStay, 9, 12}, {kW, kBack, 3, 6}, {kM, kBack, 3, 6},
      {kI, kToW, 7, 10},  {kW, kToI, 8, 11},  {kM, kToI, 8, 11},  {kI, kToM, 9, 12}, {kI, kBack, 3, 6},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(RowName(r.row)) + " to " + std::to_string(int(r.to)));
    EXPECT_EQ(BannerRowTargetFocus(r.row, r.to, true), r.day);
    EXPECT_EQ(BannerRowTargetFocus(r.row, r.to, false), r.night);
  }
  EXPECT_EQ(BannerRowFocus(kM, true), kFocusDayModifiers);
  EXPECT_EQ(BannerRowFocus(kW, false), kFocusNightWeapons);
}

// Every command from every selection of every count keeps a staying
// selection on an entry (or -1) and clears it with every hand-over.
TEST(BannerRowRules, EveryMoveStaysInsideTheRow) {
  for (BannerRow row : {kW, kI, kM}) {
    for (int n = 0; n <= 90; ++n) {
      for (int from = -1; from < n; ++from) {
        for (double command : {kCmdLeft, kCmdRight, kCmdUp, kCmdDown, kCmdNext, kCmdPrevious}) {
          const RowMove move = BannerRowNavigate(row, command, from, n);
          if (move.to == kStay) {
            EXPECT_GE(move.selection, -1);
            EXPECT_LE(move.selection, n - 1)
                << RowName(row) << " n=" << n << " " << CommandName(command) << " from " << from;
          } else {
            EXPECT_EQ(move.selection, -1);
          }
        }
      }
    }
  }
}

std::vector<RowSlot> Slots(BannerRow row, bool expanded, int n) {
  std::vector<RowSlot> slots(size_t(std::max(n, 0)));
  BannerRowLayout(row, expanded, n, slots);
  return slots;
}

// The entry counts of the grid's rows, read from the slots' heights.
std::vector<int> Shape(BannerRow row, bool expanded, int n) {
  std::vector<int> shape;
  double y = 0;
  for (const RowSlot& slot : Slots(row, expanded, n)) {
    if (shape.empty() || slot.y != y) shape.push_back(0);
    y = slot.y;
    ++shape.back();
  }
  return shape;
}

// Up and down land on the nearest entry one grid row higher or lower;
// left hands over only from the start of a row. Ties the navigation tables
// to the expanded layout they follow, up to the counts the tables name.
TEST(BannerRowRules, NavigationFollowsTheExpandedGrid) {
  const struct {
    BannerRow row;
    int lastNamed;  // the tables name indices below this
  } rows[] = {{kW, 33}, {kI, 36}, {kM, 39}};
  for (const auto& r : rows) {
    for (int n = 2; n <= r.lastNamed; ++n) {
      const std::vector<RowSlot> slots = Slots(r.row, true, n);
      std::vector<double> heights;
      for (const RowSlot& slot : slots)
        if (heights.empty() || heights.back() != slot.y) heights.push_back(slot.y);
      for (int from = 0; from < n; ++from) {
        SCOPED_TRACE(std::string(RowName(r.row)) + " n=" + std::to_string(n) + " from " +
                     std::to_string(from));
        const RowSlot& source = slots[size_t(from)];
        for (double command : {kCmdUp, kCmdDown}) {
          const RowMove move = BannerRowNavigate(r.row, command, from, n);
          if (move.to != kStay) continue;
          const RowSlot& target = slots[size_t(move.selection)];
          if (command == kCmdUp && from >= r.lastNamed) continue;
          size_t row = 0;
          while (heights[row] != source.y) ++row;
          if (command == kCmdUp ? row == 0 : row + 1 == heights.size()) {
            ADD_FAILURE() << CommandName(command) << " stays on the row but has no grid row to go to";
            continue;
          }
          const double expectedY = command == kCmdUp ? heights[row - 1] : heights[row + 1];
          EXPECT_EQ(target.y, expectedY) << CommandName(command);
          // The nearest entry of that row (of two as near, either).
          double nearest = 1e9;
          for (const RowSlot& other : slots)
            if (other.y == expectedY) nearest = std::min(nearest, std::abs(other.x - source.x));
          EXPECT_LE(std::abs(target.x - source.x), nearest + 1e-9) << CommandName(command);
        }
        const bool rowStart = from == 0 || slots[size_t(from - 1)].y != source.y;
        const RowMove left = BannerRowNavigate(r.row, kCmdLeft, from, n);
        if (left.to != kStay) {
          EXPECT_TRUE(rowStart) << "left hands over mid-row";
        }
        // The items' table stops at 27, the fifth row's 36 steps back.
        if (rowStart && from < 36) {
          EXPECT_NE(int(left.to), int(kStay)) << "left from a row's start stays";
        }
      }
    }
  }
}

void ExpectSlots(const std::vector<RowSlot>& got, const std::vector<RowSlot>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE("entry " + std::to_string(i));
    EXPECT_NEAR(got[i].x, want[i].x, 1e-9);
    EXPECT_NEAR(got[i].y, want[i].y, 1e-9);
    EXPECT_NEAR(got[i].scale, want[i].scale, 1e-12);
  }
}

TEST(BannerRowRules, SlotsOfTheExpandedBanner) {
  ExpectSlots(Slots(kW, true, 5),
              {{470, 150, 0.8}, {615, 150, 0.8}, {760, 150, 0.8}, {542.5, 260, 0.8}, {687.5, 260, 0.8}});
  // An even count moves the grid 20 right; the second row starts half a
  // step further right than the first.
  ExpectSlots(Slots(kW, true, 4), {{490, 150, 0.8}, {635, 150, 0.8}, {562.5, 260, 0.8}, {707.5, 260, 0.8}});
  ExpectSlots(Slots(kW, true, 1), {{595, 180, 0.9}});
  ExpectSlots(Slots(kW, true, 3), {{445, 180, 0.9}, {595, 180, 0.9}, {745, 180, 0.9}});
  ExpectSlots(Slots(kI, true, 7), {{396.875, 380, 1},
                                   {498.125, 380, 1},
                                   {599.375, 380, 1},
                                   {700.625, 380, 1},
                                   {801.875, 380, 1},
                                   {548.75, 468.75, 1},
                                   {650, 468.75, 1}});
  ExpectSlots(Slots(kI, true, 1), {{599.375, 400, 1}});
  ExpectSlots(Slots(kM, true, 5),
              {{470, 665, 0.8}, {615, 665, 0.8}, {760, 665, 0.8}, {542.5, 775, 0.8}, {687.5, 775, 0.8}});
  ExpectSlots(Slots(kM, true, 2), {{520, 700, 0.9}, {670, 700, 0.9}});
  ExpectSlots(Slots(kM, true, 3), {{445, 700, 0.9}, {595, 700, 0.9}, {745, 700, 0.9}});
  // Eleven items: rows of six 83.75 apart at 0.825, the second 75 lower.
  const std::vector<RowSlot> eleven = Slots(kI, true, 11);
  EXPECT_NEAR(eleven[0].x, 655 - 3 * 83.75, 1e-9);
  EXPECT_NEAR(eleven[6].x, 655 - 2.5 * 83.75, 1e-9);
  EXPECT_NEAR(eleven[6].y, 475, 1e-9);
  EXPECT_NEAR(eleven[6].scale, 0.825, 1e-12);
  // Thirteen and more items: rows of nine, every row 8 steps wide.
  const std::vector<RowSlot> many = Slots(kI, true, 40);
  EXPECT_NEAR(many[0].x, 419, 1e-9);
  EXPECT_NEAR(many[36].x, 419, 1e-9);
  EXPECT_NEAR(many[39].x, 419 + 3 * 56, 1e-9);
  EXPECT_NEAR(many[39].y, 600, 1e-9);
  EXPECT_NEAR(many[39].scale, 0.55, 1e-12);
  // Seven and six: the second row half a step right, the third back.
  const std::vector<RowSlot> fifteen = Slots(kW, true, 15);
  EXPECT_NEAR(fifteen[0].x, 643 - 3 * 78, 1e-9);
  EXPECT_NEAR(fifteen[7].x, 643 - 2.5 * 78, 1e-9);
  EXPECT_NEAR(fifteen[13].x, 643 - 3 * 78, 1e-9);
  EXPECT_NEAR(fifteen[13].y, 155 + 2 * 58, 1e-9);
}

TEST(BannerRowRules, SlotsOfTheCollapsedBanner) {
  // One row of up to four at 100 apart, five and six closer and smaller.
  ExpectSlots(Slots(kW, false, 2), {{580, 180, 0.6}, {680, 180, 0.6}});
  ExpectSlots(Slots(kW, false, 5),
              {{480, 190, 0.5}, {560, 190, 0.5}, {640, 190, 0.5}, {720, 190, 0.5}, {800, 190, 0.5}});
  ExpectSlots(Slots(kM, false, 2), {{580, 450, 0.6}, {680, 450, 0.6}});
  ExpectSlots(Slots(kI, false, 2), {{569, 280, 0.8}, {650, 280, 0.8}});
  // Items from fifteen: rows of ten, lifted 10 for every row short of four.
  const struct {
    int n;
    double firstY;
  } lifted[] = {{15, 310}, {21, 300}, {40, 290}, {41, 280}};
  for (const auto& l : lifted) {
    SCOPED_TRACE(l.n);
    const std::vector<RowSlot> slots = Slots(kI, false, l.n);
    EXPECT_NEAR(slots[0].y, l.firstY, 1e-9);
    EXPECT_NEAR(slots[0].x, 465, 1e-9);
    EXPECT_NEAR(slots[10].y, l.firstY + 35, 1e-9);
    EXPECT_NEAR(slots[14].x, 465 + 4 * 41, 1e-9);
    EXPECT_NEAR(slots[14].scale, 0.4, 1e-12);
  }
  ExpectSlots(Slots(kW, false, 12), {{655 - 220, 171, 0.3},
                                     {655 - 165, 171, 0.3},
                                     {655 - 110, 171, 0.3},
                                     {655 - 55, 171, 0.3},
                                     {655, 171, 0.3},
                                     {655 + 55, 171, 0.3},
                                     {655 + 110, 171, 0.3},
                                     {655 + 165, 171, 0.3},
                                     {655 + 220, 171, 0.3},
                                     {655 - 220 + 27.5, 209, 0.3},
                                     {655 - 165 + 27.5, 209, 0.3},
                                     {655 - 110 + 27.5, 209, 0.3}});
}

TEST(BannerRowRules, GridShapesByCount) {
  using Shapes = std::vector<int>;
  const struct {
    BannerRow row;
    bool expanded;
    int n;
    Shapes shape;
  } rows[] = {
      {kW, true, 3, {3}},
      {kW, true, 4, {2, 2}},
      {kW, true, 5, {3, 2}},
      {kW, true, 6, {3, 3}},
      {kW, true, 7, {4, 3}},
      {kW, true, 8, {5, 3}},
      {kW, true, 14, {5, 4, 5}},
      {kW, true, 15, {7, 6, 2}},
      {kW, true, 33, {7, 6, 7, 6, 7}},
      {kW, true, 50, {7, 6, 7, 6, 7, 6, 7, 4}},
      {kW, false, 6, {6}},
      {kW, false, 7, {4, 3}},
      {kW, false, 8, {4, 4}},
      {kW, false, 9, {5, 4}},
      {kW, false, 10, {5, 5}},
      {kW, false, 11, {6, 5}},
      {kW, false, 12, {9, 3}},
      {kW, false, 30, {9, 8, 13}},
      {kI, true, 5, {5}},
      {kI, true, 10, {5, 5}},
      {kI, true, 12, {6, 6}},
      {kI, true, 40, {9, 9, 9, 9, 4}},
      {kI, false, 14, {7, 7}},
      {kI, false, 33, {10, 10, 10, 3}},
      {kM, true, 8, {5, 3}},
      {kM, true, 18, {5, 4, 5, 4}},
      {kM, true, 19, {7, 6, 6}},
      {kM, true, 60, {7, 6, 7, 6, 7, 6, 7, 6, 7, 1}},
      {kM, false, 6, {6}},
      {kM, false, 7, {4, 3}},
      {kM, false, 12, {6, 6}},
      {kM, false, 13, {7, 6}},
      {kM, false, 14, {9, 5}},
      {kM, false, 40, {9, 8, 23}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(RowName(r.row)) + (r.expanded ? " expanded " : " collapsed ") +
                 std::to_string(r.n));
    EXPECT_EQ(Shape(r.row, r.expanded, r.n), r.shape);
  }
  EXPECT_TRUE(Slots(kM, true, 0).empty());
}

TEST(BannerRowRules, TheWalkAndTheBufferAgree) {
  for (BannerRow row : {kW, kI, kM}) {
    RowLayoutWalk walk(row, true, 25);
    const std::vector<RowSlot> slots = Slots(row, true, 25);
    for (const RowSlot& slot : slots) {
      const RowSlot next = walk.Next();
      EXPECT_EQ(next.x, slot.x);
      EXPECT_EQ(next.y, slot.y);
    }
  }
  // A short buffer takes only what fits.
  std::vector<RowSlot> two(2);
  BannerRowLayout(kW, true, 5, two);
  EXPECT_EQ(two[1].x, 615);
}

TEST(BannerRowRules, SlotsGlideOnceTheOpeningPassesFrameFour) {
  EXPECT_EQ(BannerRowGlideSeconds(true, 4.5), 100);
  EXPECT_EQ(BannerRowGlideSeconds(true, 4), 1.5);
  EXPECT_EQ(BannerRowGlideSeconds(true, 0), 1.5);
  EXPECT_EQ(BannerRowGlideSeconds(false, 10), 1.5);
}

TEST(BannerRowRules, HoverAreasIncludeTheirEdges) {
  const RowSlot atOrigin{0, 0, 1};
  const struct {
    BannerRow row;
    double x, y;
    bool hit;
  } rows[] = {
      // The circle about (107, 111), radius 63.
      {kW, 170, 111, true},
      {kW, 44, 111, true},
      {kW, 107, 174, true},
      {kW, 170.01, 111, false},
      {kW, 107, 47.99, false},
      {kM, 107, 48, true},
      {kM, 153, 155, false},  // 63.7 away
      // The items' rectangle, 50 to each side, 20 up and down.
      {kI, 57, 91, true},
      {kI, 157, 131, true},
      {kI, 157.01, 111, false},
      {kI, 107, 131.01, false},
      {kI, 107, 140, false},
      {kW, 107, 140, true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(RowName(r.row)) + " at " + std::to_string(r.x) + ", " + std::to_string(r.y));
    EXPECT_EQ(BannerRowHit(r.row, 0, 0, atOrigin, r.x, r.y), r.hit);
  }
  // Offsets from the banner, and the scale shrinks the area about the
  // frame's middle: the planning camera's weapon slot under (2161, 980).
  const RowSlot weapon{595, 180, 0.9};
  EXPECT_TRUE(BannerRowHit(kW, 1470, 700, weapon, 2161, 980));
  EXPECT_TRUE(BannerRowHit(kW, 1470, 700, weapon, 2161.3 + 56.7, 979.9));
  EXPECT_FALSE(BannerRowHit(kW, 1470, 700, weapon, 2161.3 + 56.8, 979.9));
  EXPECT_TRUE(BannerRowHit(kI, 1470, 700, RowSlot{599.375, 400, 1}, 2176.375 + 50, 1211 + 20));
}

TEST(BannerRowRules, TheHighestIndexUnderThePointerWins) {
  const std::vector<RowSlot> slots = Slots(kW, true, 5);
  // Entries 0 and 1 are 145 apart at scale 0.8, their circles 50.4 wide:
  // their middles, and a pointer between the rows.
  const double cx0 = 470 + 107 * 0.8, cy0 = 150 + 111 * 0.8;
  EXPECT_EQ(BannerRowHover(kW, 0, 0, slots, cx0, cy0), 0);
  EXPECT_EQ(BannerRowHover(kW, 0, 0, slots, cx0 + 145, cy0), 1);
  EXPECT_EQ(BannerRowHover(kW, 0, 0, slots, 0, 0), -1);
  const std::vector<RowSlot> overlapping = {{0, 0, 1}, {10, 0, 1}, {400, 0, 1}};
  EXPECT_EQ(BannerRowHover(kM, 0, 0, overlapping, 112, 111), 1);
  EXPECT_EQ(BannerRowHover(kM, 0, 0, overlapping, 45, 111), 0);
  EXPECT_EQ(BannerRowHover(kI, 0, 0, overlapping, 110, 111), 1);
  EXPECT_EQ(BannerRowHover(kI, 0, 0, {}, 110, 111), -1);
}

}  // namespace
