// The character banners' number rules on their own: the targets at the
// planning camera and at views that hit the room's limits, the hover
// rectangle, the avatar's place on every frame, and the navigation of a
// collapsed banner.
#include <gtest/gtest.h>

#include "game/code/planning/BannerRules.h"

namespace {

using namespace game_code;

TEST(BannerRules, TargetsFollowTheViewWithinTheScreensLimits) {
  const struct {
    const char* what;
    BannerView view;
    double x, dayY, nightY, openX, openY;
  } rows[] = {
      // The planning camera: the view 0 to 2560 by 560 to 2000.
      {"planning camera", {1280, 1280, 1280, 720}, 1510, 660, 1180, 1470, 700},
      // A wide view is held at the room's right limits.
      {"wide", {2000, 1280, 2000, 720}, 2250, 660, 1180, 2222, 700},
      // A taller view shares its extra height above and below: the day
      // banner rises to its limit 580, the night banner sinks to 1280.
      {"tall", {1280, 1280, 1280, 1000}, 1510, 580, 1280, 1470, 700},
      {"high", {1280, 900, 1280, 720}, 1510, 580, 800, 1470, 320},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const BannerPoint day = BannerCollapsedTarget(row.view, true),
                      night = BannerCollapsedTarget(row.view, false);
    const BannerPoint open = BannerExpandedTarget(row.view);
    EXPECT_DOUBLE_EQ(day.x, row.x);
    EXPECT_DOUBLE_EQ(night.x, row.x);
    EXPECT_DOUBLE_EQ(day.y, row.dayY);
    EXPECT_DOUBLE_EQ(night.y, row.nightY);
    EXPECT_DOUBLE_EQ(open.x, row.openX);
    EXPECT_DOUBLE_EQ(open.y, row.openY);
  }
}

TEST(BannerRules, TheHoverRectangleIsTheFramesBoxOfItsState) {
  const BannerMask closed = BannerMaskAt(1510, 660, false), open = BannerMaskAt(1470, 700, true);
  EXPECT_DOUBLE_EQ(closed.left, 1778);
  EXPECT_DOUBLE_EQ(closed.right, 2478);
  EXPECT_DOUBLE_EQ(closed.up, 777);
  EXPECT_DOUBLE_EQ(closed.down, 1268);
  EXPECT_DOUBLE_EQ(open.left, 1680);
  EXPECT_DOUBLE_EQ(open.right, 2500);
  EXPECT_DOUBLE_EQ(open.up, 775);
  EXPECT_DOUBLE_EQ(open.down, 1800);
  // The two collapsed banners at the planning camera do not overlap.
  EXPECT_LT(closed.down, BannerMaskAt(1510, 1180, false).up);
}

TEST(BannerRules, TheAvatarSitsByTheFrame) {
  const struct {
    int frame;
    double dx, dy, factor;
  } rows[] = {
      {0, 238, 129, 1},    {1, 246, 134, 1},    {2, 253, 144, 0.99},  {3, 264, 152, 0.95},
      {4, 273, 159, 0.94}, {5, 281, 161, 0.93}, {6, 280, 156, 0.92},  {7, 280, 155, 0.92},
      {8, 280, 154, 0.92}, {9, 280, 153, 0.92}, {12, 280, 153, 0.92}, {16, 280, 153, 0.92},
      {17, 238, 129, 1},   {40, 238, 129, 1},   {-1, 238, 129, 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.frame);
    const BannerAvatarPlace place = BannerAvatarOn(row.frame);
    EXPECT_DOUBLE_EQ(place.dx, row.dx);
    EXPECT_DOUBLE_EQ(place.dy, row.dy);
    EXPECT_DOUBLE_EQ(place.factor, row.factor);
  }
}

TEST(BannerRules, ACollapsedFocusedBannerPassesTheFocusByItsTable) {
  constexpr double kL = 0, kR = 1, kU = 2, kD = 3, kC = 4, kN = 7, kP = 8;
  const struct {
    bool day, choosingOffer, special;
    int offered;
    double command;
    bool moves;
    double focus;
    bool selectsOffer;
    double selection;
    BannerHandPick hand;
  } rows[] = {
      {true, true, false, 3, kU, true, 0, false, 0, BannerHandPick::kNone},
      {false, true, false, 3, kU, true, 1, false, 0, BannerHandPick::kNone},
      {true, false, false, 3, kD, true, 4, false, 0, BannerHandPick::kNone},
      {false, true, false, 3, kD, true, 17, false, 0, BannerHandPick::kNone},
      {false, false, false, 3, kD, true, 29, false, 0, BannerHandPick::kNone},
      {true, true, false, 3, kR, true, 0, false, 0, BannerHandPick::kNone},
      {false, false, true, 3, kN, true, 0, false, 0, BannerHandPick::kNone},
      {true, true, false, 5, kL, true, 15, true, 4, BannerHandPick::kNone},
      {true, true, false, 0, kL, true, 15, true, -1, BannerHandPick::kNone},
      {true, true, false, 5, kP, true, 15, true, 0, BannerHandPick::kNone},
      {true, false, false, 5, kL, true, 22, false, 0, BannerHandPick::kNone},
      {true, false, true, 5, kP, true, 23, false, 0, BannerHandPick::kNone},
      {false, true, false, 5, kL, true, 13, false, 0, BannerHandPick::kLast},
      {false, false, true, 5, kP, true, 13, false, 0, BannerHandPick::kFirst},
      {true, true, false, 5, kC, false, 0, false, 0, BannerHandPick::kNone},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << (row.day ? "day" : "night") << " command " << row.command);
    const BannerMove move = BannerNavigate(row.day, row.choosingOffer, row.special, row.offered, row.command);
    EXPECT_EQ(move.moves, row.moves);
    if (!row.moves) continue;
    EXPECT_EQ(move.focus, row.focus);
    // Every move consumes the step, the day banner's sideways moves onto
    // the slots too.
    EXPECT_TRUE(move.consumed);
    EXPECT_EQ(move.selectsOffer, row.selectsOffer);
    if (row.selectsOffer) {
      EXPECT_EQ(move.offerSelection, row.selection);
    }
    EXPECT_EQ(move.hand, row.hand);
  }
}

}  // namespace
