// The hand display's and the card face's number rules on their own: the
// band per card count, spacing weights and places, the card under the mouse,
// which press moves start a drag, and the rows of the class labels.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/code/cards/CardFaceRules.h"
#include "game/code/cards/HandRules.h"

namespace {

using namespace game_code;

constexpr double kX = 310, kL = 800, kCw = 332.75, kG = 316.1125;

TEST(HandRules, TheCountTableCentresSmallHandsAndScalesTheGap) {
  const struct {
    int n;
    double x, width, gap;
  } rows[] = {
      {1, 710, kCw * 0.1, kG * 0.4},           {2, 710 - kCw * 0.4, kCw * 0.8, kG * 0.5},
      {3, 710 - kCw * 0.8, kCw * 1.5, kG * 0.42}, {4, 410.525, 565.675, kG * 0.6},
      {5, kX, kL, kG * 0.33},                  {6, kX, kL, kG * 0.5},
      {7, kX, kL, kG * 0.6},                   {8, kX, kL, kG * 0.7},
      {9, kX, kL, kG * 0.8},                   {10, kX, kL, kG * 0.9},
      {11, kX, kL, kG},                        {12, kX, kL, kG},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.n);
    const HandBand band = AdjustHandBand(row.n, kX, kL);
    EXPECT_NEAR(band.x, row.x, 1e-9);
    EXPECT_NEAR(band.width, row.width, 1e-9);
    EXPECT_NEAR(band.gap, row.gap, 1e-9);
  }
}

// The curve the game data gives the spacing: 0.6 at both ends, 1 between.
double Curve(double position) { return 0.6 + 0.4 * std::sin(position * M_PI); }

TEST(HandRules, WithoutASelectionTheCardsSpreadEvenlyOverTheBand) {
  for (int n = 1; n <= 12; ++n) {
    SCOPED_TRACE(n);
    const HandBand band = AdjustHandBand(n, kX, kL);
    const HandWeights weights = HandSpacing(n, -1, Curve);
    EXPECT_EQ(weights.total, 0);
    const std::vector<double> xs = HandTargetsX(band, weights, -1);
    ASSERT_EQ(int(xs.size()), n);
    for (int i = 0; i < n; ++i) EXPECT_NEAR(xs[i], band.x + band.width * i / std::max(1, n - 1), 1e-9);
  }
  // The four cards of a hand in the caller's band of 800 from 310.
  const std::vector<double> four = HandTargetsX(AdjustHandBand(4, kX, kL), HandSpacing(4, -1, Curve), -1);
  const double expected[] = {410.525, 599.083, 787.642, 976.2};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(four[i], expected[i], 0.001);
}

TEST(HandRules, ASingleCardStandsMidBandAndMovesLeftWhenSelectedWithoutAskingTheCurve) {
  int asked = 0;
  const auto counting = [&](double position) {
    ++asked;
    return Curve(position);
  };
  const HandBand band = AdjustHandBand(1, kX, kL);
  EXPECT_NEAR(HandTargetsX(band, HandSpacing(1, -1, counting), -1)[0], kX + kL / 2, 1e-9);
  const HandWeights selected = HandSpacing(1, 0, counting);
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(selected.weight[0], 0);
  EXPECT_NEAR(HandTargetsX(band, selected, 0)[0], kX + kL / 2 - 63.2225, 1e-9);
}

TEST(HandRules, TheSelectionOpensAGapAndThreeCardsAroundTheMiddleWeighTheLeftCardSevenTenths) {
  const HandWeights three = HandSpacing(3, 1, Curve);
  EXPECT_EQ(three.weight[0], 0.7);
  EXPECT_NEAR(three.weight[1], Curve(0), 1e-12);
  EXPECT_NEAR(three.weight[2], Curve(1), 1e-12);
  EXPECT_NEAR(three.total, 0.7 + Curve(0), 1e-12);
  // The longer side sets the scale: five cards with the second selected
  // reach the farthest card (index 4) at position 1.
  std::vector<double> positions;
  HandSpacing(5, 1, [&](double position) {
    positions.push_back(position);
    return 1.0;
  });
  EXPECT_EQ(positions, (std::vector<double>{1.0 / 3, 0, 1.0 / 3, 2.0 / 3, 1}));
  // Weights spread the band; cards up to the selected one move left by half
  // the gap, the rest right.
  const HandBand band = AdjustHandBand(5, kX, kL);
  const HandWeights flat = HandSpacing(5, 1, [](double) { return 1.0; });
  const std::vector<double> xs = HandTargetsX(band, flat, 1);
  const double half = band.gap / 2;
  const double expected[] = {kX - half, kX + kL / 4 - half, kX + kL / 2 + half, kX + kL * 3 / 4 + half,
                             kX + kL + half};
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(xs[i], expected[i], 1e-9) << i;
}

TEST(HandRules, TheHoverZoneReachesAQuarterCardLeftAndOneAndAHalfPastTheBand) {
  const HandBand band = AdjustHandBand(4, kX, kL);  // 410.525, 565.675 wide
  const double left = band.x - kCw / 4, right = left + band.width + kCw * 1.5, third = band.x + band.width / 3;
  const struct {
    const char* name;
    int n;
    double x, y;
    int index;
  } cases[] = {
      {"on the left edge", 4, left, 1000, -1},
      {"just inside the left edge", 4, left + 0.01, 1000, 0},
      {"on the right edge", 4, right, 1000, -1},
      {"just inside the right edge", 4, right - 0.01, 1000, 3},
      {"on the band's top", 4, 700, 950, -1},
      {"just below the top", 4, 700, 950.01, 1},
      {"far below", 4, 700, 100000, 1},
      {"before the first third", 4, third - 0.01, 1000, 0},
      {"after the first third", 4, third + 0.01, 1000, 1},
      {"one card anywhere in its zone", 1, 1100, 1000, 0},
      {"no card", 0, 700, 1000, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const HandBand b = AdjustHandBand(c.n, kX, kL);
    EXPECT_EQ(HandHoverIndex(c.n, c.n == 4 ? band : b, 950, c.x, c.y), c.index);
  }
  // A band of no width (a narrow view) still names a card, never NaN's.
  const HandBand empty{500, 0, 0};
  EXPECT_EQ(HandHoverIndex(3, empty, 950, 500, 1000), 0);
  EXPECT_EQ(HandHoverIndex(3, empty, 950, 560, 1000), 2);
  EXPECT_EQ(HandHoverIndex(3, empty, 950, 440, 1000), 0);
}

TEST(HandRules, APressDragsOnlyAfterMoreThanThirtyUpwards) {
  const struct {
    double distance, degrees;
    bool mobile;
    PressMove move;
  } cases[] = {
      {30, 90, false, PressMove::kWait},   {31, 90, false, PressMove::kDrag},   {31, 29, false, PressMove::kCancel},
      {31, 30, false, PressMove::kDrag},   {31, 150, false, PressMove::kDrag},  {31, 151, false, PressMove::kCancel},
      {31, 270, false, PressMove::kCancel}, {30, 270, false, PressMove::kWait}, {31, 44, true, PressMove::kCancel},
      {31, 45, true, PressMove::kDrag},    {31, 135, true, PressMove::kDrag},   {31, 136, true, PressMove::kCancel},
      {31, 30, true, PressMove::kCancel},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.distance << " at " << c.degrees << (c.mobile ? " mobile" : ""));
    const double radians = c.degrees * M_PI / 180;
    // Screen y grows downwards: 90 degrees is straight up.
    EXPECT_EQ(HandPressMove(c.distance * std::cos(radians), -c.distance * std::sin(radians), c.mobile), c.move);
  }
}

TEST(CardFaceRules, ClassRowsBreakAfterTheLimitWhenCountedAndBeforeItWhenPlaced) {
  const std::vector<double> four = {300, 200, 300, 100};
  EXPECT_EQ(ClassBlockTotal(four), 95);
  const std::vector<ClassLabelPlace> places = ClassLabelPlaces(four, 95);
  const double expected[][2] = {{0, -95}, {0, 0}, {0, 95}, {300, 95}};
  ASSERT_EQ(places.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(places[i].x, expected[i][0]) << i;
    EXPECT_EQ(places[i].row, expected[i][1]) << i;
  }
  // Exactly 450 stays on one row; one more breaks it.
  EXPECT_EQ(ClassBlockTotal({200, 250}), 0);
  const std::vector<ClassLabelPlace> one = ClassLabelPlaces({200, 250}, 0);
  EXPECT_EQ(one[1].x, 200);
  EXPECT_EQ(one[1].row, 0);
  EXPECT_EQ(ClassBlockTotal({200, 251}), 95);
  const std::vector<ClassLabelPlace> two = ClassLabelPlaces({200, 251}, 95);
  EXPECT_EQ(two[0].row, -95);
  EXPECT_EQ(two[1].x, 0);
  EXPECT_EQ(two[1].row, 0);
}

}  // namespace
