// The offered cards' number rules on their own: the places the cards settle
// at for every count at the planning camera, the selected card enlarged
// about its place, every navigation command from every kind of place, and
// the mouse's pick.
#include <gtest/gtest.h>

#include <vector>

#include "game/code/planning/OfferRules.h"

namespace {

using namespace game_code;

// The planning camera: the view 0 to 2560 by 560 to 2000.
constexpr double kCamX = 1280, kCamY = 1280, kHalfW = 1280;

// Expected values are for four cards with the view centred at 1280, 1280 and half as wide as 1280.
// The scales in the band depend on the count: four cards keep 0.55 and 0.7, while five already
// shrink, as the tests below show.
TEST(OfferRules, TheBandAtThePlanningCamera) {
  const OfferBand band = OfferBandFor(4, kCamX, kCamY, kHalfW);
  EXPECT_DOUBLE_EQ(band.x0, 200);
  EXPECT_DOUBLE_EQ(band.y0, 850);
  EXPECT_DOUBLE_EQ(band.w, 1080);
  EXPECT_DOUBLE_EQ(band.s, 0.55);
  EXPECT_DOUBLE_EQ(band.sSel, 0.7);
  // A narrow view still starts 200 in and never reaches below 1950.
  const OfferBand narrow = OfferBandFor(4, 600, 3000, 500);
  // This view's left edge is at 600 - 500 = 100, so the expected start lies 150 to the right of
  // it.
  EXPECT_DOUBLE_EQ(narrow.x0, 250);
  EXPECT_DOUBLE_EQ(narrow.y0, 1950);
  // The view here is 6000 wide, running from 2000 to 8000, yet the band stops growing at 1600.
  EXPECT_DOUBLE_EQ(OfferBandFor(4, 5000, 1280, 3000).w, 1600);
}

TEST(OfferRules, CardsSettleByCount) {
  // Rows of seven 210 apart for 7 and more (w 1260), the second row one
  // card height (306.735) and 20 lower; 8 and more start half a card higher.
  const double row1 = 850 - 858 * 0.3575 / 2 + 100, row2 = row1 + 858 * 0.3575 + 20;
  // y applies to the first seven cards and secondRowY only from index 7 on, so its 0 is never
  // compared for counts up to seven. Here row1 is 796.6325 and row2 is 1123.3675. One to three
  // cards are centred on 740, the middle of the band (200 + 1080 / 2), with one and a half or two
  // card widths of 605 * 0.55 = 332.75 between them. From four to seven they spread over the whole
  // band, as with 1080 / 3 = 360 for four.
  const struct {
    int n;
    std::vector<double> x;
    double y, scale;
    double secondRowY;
  } rows[] = {
      {1, {740}, 950, 0.55, 0},
      {2, {740 - 332.75, 740 + 332.75}, 950, 0.55, 0},
      {3, {240.875, 740, 1239.125}, 950, 0.55, 0},
      {4, {200, 560, 920, 1280}, 950, 0.55, 0},
      {5, {200, 495, 790, 1085, 1380}, 950, 0.4675, 0},
      {6, {200, 446, 692, 938, 1184, 1430}, 950, 0.385, 0},
      {7, {200, 410, 620, 830, 1040, 1250, 1460}, 950, 0.3575, 0},
      {8, {200, 410, 620, 830, 1040, 1250, 1460, 200}, row1, 0.3575, row2},
      {14, {200, 410, 620, 830, 1040, 1250, 1460, 200, 410, 620, 830, 1040, 1250, 1460}, row1, 0.3575, row2},
      // The fifteenth runs on past the band's end (1460).
      {15,
       {200, 410, 620, 830, 1040, 1250, 1460, 200, 410, 620, 830, 1040, 1250, 1460, 1670},
       row1,
       0.3575,
       row2},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.n);
    // A selection of -1 enlarges no card, so every place has the plain scale of its count.
    const std::vector<OfferPlace> places = OfferTargets(OfferBandFor(row.n, kCamX, kCamY, kHalfW), row.n, -1);
    // This must stop the test on a mismatch, because the loop below indexes both lists up to the
    // count.
    ASSERT_EQ(places.size(), row.x.size());
    for (int i = 0; i < row.n; ++i) {
      SCOPED_TRACE(i);
      EXPECT_NEAR(places[i].x, row.x[i], 1e-9);
      EXPECT_NEAR(places[i].y, i < kOfferRow ? row.y : row.secondRowY, 1e-9);
      EXPECT_DOUBLE_EQ(places[i].scale, row.scale);
    }
  }
}

// A place is a card's top left corner, so growing about the middle moves it up and left by half
// the added size. For card 0 of five the scale rises by 0.665 - 0.4675 = 0.1975, which gives x =
// 200 - 605 * 0.1975 / 2 = 140.25625 and y = 950 - 858 * 0.1975 / 2 = 865.2725.
TEST(OfferRules, TheSelectedCardGrowsAboutItsPlace) {
  const std::vector<OfferPlace> five = OfferTargets(OfferBandFor(5, kCamX, kCamY, kHalfW), 5, 0);
  EXPECT_NEAR(five[0].x, 140.25625, 1e-9);
  EXPECT_NEAR(five[0].y, 865.2725, 1e-9);
  EXPECT_DOUBLE_EQ(five[0].scale, 0.665);
  // The neighbours neither move nor shrink to make room for the selected card.
  EXPECT_DOUBLE_EQ(five[1].x, 495);
  EXPECT_DOUBLE_EQ(five[1].scale, 0.4675);
  // Counts to four keep the full sizes: 0.7 about a 0.55 card.
  const std::vector<OfferPlace> two = OfferTargets(OfferBandFor(2, kCamX, kCamY, kHalfW), 2, 1);
  EXPECT_NEAR(two[1].x, 1072.75 - 605 * 0.15 / 2, 1e-9);
  EXPECT_NEAR(two[1].y, 950 - 858 * 0.15 / 2, 1e-9);
  EXPECT_DOUBLE_EQ(two[1].scale, 0.7);
}

TEST(OfferRules, EachCommandMovesTheFocusAndTheSelection) {
  // Focus 15 is the offered cards, 13 the hand, 1 the day banner, 18 the reroll and 0 nobody. Down
  // adds seven to the index and is held at the last card: with ten cards, 2 goes to 9, and 5 would
  // go to 12 but also ends at 9.
  const struct {
    const char* name;
    double focus;
    int sel, n;
    // This decides where down leads from the lowest row: to the hand if it holds cards, otherwise
    // the focus is dropped.
    bool handEmpty;
    int command;
    double toFocus;
    int toSel;
    // The selection survives only the move into the hand, where the first hand card is to be
    // selected as well; other moves off the cards reset it to -1.
    bool consumed, hand;
  } rows[] = {
      {"nobody: left takes the first card", 0, -1, 5, true, kOfferLeft, 15, 0, true, false},
      {"nobody: right", 0, -1, 5, true, kOfferRight, 15, 0, true, false},
      {"nobody: up", 0, -1, 5, true, kOfferUp, 15, 0, true, false},
      {"nobody: down", 0, -1, 5, false, kOfferDown, 15, 0, true, false},
      {"nobody: next", 0, -1, 5, true, kOfferNext, 15, 0, true, false},
      {"nobody: previous", 0, -1, 5, true, kOfferPrevious, 15, 0, true, false},
      {"left", 15, 3, 5, true, kOfferLeft, 15, 2, true, false},
      {"left from the first card drops the focus", 15, 0, 5, true, kOfferLeft, 0, -1, true, false},
      {"right", 15, 2, 5, true, kOfferRight, 15, 3, true, false},
      {"right from the last card: day banner", 15, 4, 5, true, kOfferRight, 1, -1, true, false},
      {"right from the seventh of eight: day banner", 15, 6, 8, true, kOfferRight, 1, -1, true, false},
      {"right along the second row", 15, 7, 10, true, kOfferRight, 15, 8, true, false},
      {"right from the last of the second row", 15, 9, 10, true, kOfferRight, 1, -1, true, false},
      {"up from the first row: reroll", 15, 3, 5, true, kOfferUp, 18, -1, true, false},
      {"up from the second row", 15, 9, 10, true, kOfferUp, 15, 2, true, false},
      {"down to the second row", 15, 2, 10, true, kOfferDown, 15, 9, true, false},
      {"down past the second row's end", 15, 5, 10, true, kOfferDown, 15, 9, true, false},
      {"down from one row to the hand", 15, 2, 5, false, kOfferDown, 13, 2, true, true},
      {"down from one row, empty hand", 15, 2, 5, true, kOfferDown, 0, -1, true, false},
      {"down from the second row to the hand", 15, 8, 10, false, kOfferDown, 13, 8, true, true},
      {"down from the second row, empty hand", 15, 8, 10, true, kOfferDown, 0, -1, true, false},
      {"next: day banner", 15, 2, 5, true, kOfferNext, 1, -1, true, false},
      {"previous drops the focus", 15, 2, 5, true, kOfferPrevious, 0, -1, true, false},
      {"another widget's focus is left alone", 18, -1, 5, true, kOfferDown, 18, -1, false, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const OfferMove move = OfferNavigate(row.focus, row.sel, row.n, row.handEmpty, row.command);
    EXPECT_EQ(move.focus, row.toFocus);
    EXPECT_EQ(move.sel, row.toSel);
    EXPECT_EQ(move.consumed, row.consumed);
    EXPECT_EQ(move.selectFirstInHand, row.hand);
  }
}

// At scale 0.2 a card is 605 * 0.2 = 121 wide and 858 * 0.2 = 171.6 high, so the three cards start
// at x 0, 40 and 150 and each reaches 121 further.
TEST(OfferRules, TheMouseTakesTheHighestCardUnderItAndDropsOnlyItsOwnFocus) {
  // Cards 1 and 2 overlap between x 150 and 160.
  const std::vector<OfferPlace> cards = {{0, 0, 0.2}, {40, 0, 0.2}, {150, 0, 0.2}};
  // The point lies on both card 1 and card 2, and the higher index wins.
  EXPECT_EQ(OfferHover(cards, 155, 10), 2);
  EXPECT_EQ(OfferHover(cards, 20, 10), 0);
  EXPECT_EQ(OfferHover(cards, 150 + 121, 171.6), 2);  // the far corner belongs to the card
  EXPECT_EQ(OfferHover(cards, 300, 10), -1);
  // Just 0.4 below the cards' lower edge at 171.6 is already a miss.
  EXPECT_EQ(OfferHover(cards, 20, 172), -1);
  // A hovered card takes the focus from whoever holds it. With no card under the mouse only focus
  // 15 falls back to 0, so a reroll button focused at 18 keeps its focus when the mouse is
  // elsewhere.
  const struct {
    double focus;
    int hover;
    double toFocus;
    int toSel;
  } rows[] = {{15, -1, 0, -1}, {18, -1, 18, -1}, {0, -1, 0, -1},
              {0, 2, 15, 2},   {18, 1, 15, 1},   {15, 0, 15, 0}};
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.focus << " " << row.hover);
    const OfferPick pick = OfferMouse(row.focus, row.hover);
    EXPECT_EQ(pick.focus, row.toFocus);
    EXPECT_EQ(pick.sel, row.toSel);
  }
}

}  // namespace
