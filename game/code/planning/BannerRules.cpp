// The character banners' number rules (not a script of the game).
#include "game/code/planning/BannerRules.h"

#include <algorithm>
#include <iterator>

#include "game/code/slots/Slots.h"

namespace game_code {

namespace {

// The room's planning screen: a collapsed banner never stands right of
// 2250, the day banner never above 580 and the night banner never below
// 1280; expanded, never right of 2222.
constexpr double kBannerRightMost = 2250, kBannerDayTopMost = 580, kBannerNightLowest = 1280,
                 kBannerOpenRightMost = 2222;
// From the view's right edge and, for a view taller than 1440, half its
// extra height shared out above and below.
constexpr double kBannerInFromRight = 1050, kBannerOpenInFromRight = 1090, kBannerTallest = 720,
                 kBannerDayBelowTop = 100, kBannerNightAboveBottom = 820, kBannerOpenAboveCentre = 580;

// The frame's opaque box from its origin, expanded and collapsed.
constexpr BannerMask kBannerOpenBox{210, 1030, 75, 1100}, kBannerClosedBox{268, 968, 117, 608};

// The frames between the expanded look (0) and the collapsed one; frames 9
// to 16 share the last row.
constexpr BannerAvatarPlace kBannerExpandedPlace{238, 129, 1};
constexpr BannerAvatarPlace kBannerFramePlaces[] = {
    {246, 134, 1},    {253, 144, 0.99}, {264, 152, 0.95}, {273, 159, 0.94},
    {281, 161, 0.93}, {280, 156, 0.92}, {280, 155, 0.92}, {280, 154, 0.92},
};
constexpr BannerAvatarPlace kBannerCollapsedPlace{280, 153, 0.92};
constexpr int kBannerLastFrame = 16;

BannerMove BannerTo(double focus, bool consumed = true) {
  BannerMove move;
  move.moves = true;
  move.focus = focus;
  move.consumed = consumed;
  return move;
}

// Left and previous differ only in which end they pick.
BannerMove BannerSideways(bool day, bool choosingOffer, bool special, int offered, bool last) {
  if (!day) {
    BannerMove move = BannerTo(kFocusHand);
    move.hand = last ? BannerHandPick::kLast : BannerHandPick::kFirst;
    return move;
  }
  if (!choosingOffer) {
    // Consumed, so the slot that now holds the focus cannot take the same
    // press on in a later step event of this frame.
    return BannerTo(special ? kFocusSpecialSlot : kFocusNightSlot);
  }
  BannerMove move = BannerTo(kFocusOffer);
  move.selectsOffer = true;
  move.offerSelection = last ? offered - 1 : 0;
  return move;
}

}  // namespace

BannerPoint BannerCollapsedTarget(const BannerView& view, bool day) {
  const double centre = view.camX + view.halfW, extra = view.halfH - kBannerTallest;
  const double x = std::min(kBannerRightMost, centre - kBannerInFromRight);
  if (day)
    return {x, std::max(kBannerDayTopMost, view.camY - kBannerTallest - extra / 2 + kBannerDayBelowTop)};
  return {x, std::min(kBannerNightLowest, view.camY + kBannerTallest + extra / 2 - kBannerNightAboveBottom)};
}

BannerPoint BannerExpandedTarget(const BannerView& view) {
  return {std::min(kBannerOpenRightMost, view.camX + view.halfW - kBannerOpenInFromRight),
          view.camY - kBannerOpenAboveCentre};
}

BannerMask BannerMaskAt(double x, double y, bool expanded) {
  const BannerMask& box = expanded ? kBannerOpenBox : kBannerClosedBox;
  return {x + box.left, x + box.right, y + box.up, y + box.down};
}

BannerAvatarPlace BannerAvatarOn(int frame) {
  if (frame < 1 || frame > kBannerLastFrame) return kBannerExpandedPlace;
  if (frame <= int(std::size(kBannerFramePlaces))) return kBannerFramePlaces[frame - 1];
  return kBannerCollapsedPlace;
}

BannerMove BannerNavigate(bool day, bool choosingOffer, bool special, int offered, double command) {
  if (command == kCmdUp) return BannerTo(day ? kFocusNone : kFocusDayBanner);
  if (command == kCmdDown) {
    if (day) return BannerTo(kFocusNightBanner);
    return BannerTo(choosingOffer ? kFocusAccept : kFocusBackToBattle);
  }
  if (command == kCmdRight || command == kCmdNext) return BannerTo(kFocusNone);
  if (command == kCmdLeft) return BannerSideways(day, choosingOffer, special, offered, true);
  if (command == kCmdPrevious) return BannerSideways(day, choosingOffer, special, offered, false);
  return {};
}

}  // namespace game_code
