// The character banners' number rules on plain doubles (not a script of the
// game): where a banner heads collapsed and expanded, where its avatar sits
// on each frame of the open-and-close animation, and where one navigation
// command takes the focus from a collapsed, focused banner.
// obj_planejamento_banner_personagem asks these, so they can be checked on
// their own.
#pragma once

namespace game_code {

// The view as the camera globals give it: cam_x, cam_y, xMEIO, yMEIO.
struct BannerView {
  double camX = 0, camY = 0, halfW = 0, halfH = 0;
};

struct BannerPoint {
  double x = 0, y = 0;
};
// Collapsed: the day banner near the view's top, the night banner below it,
// both kept inside the room's planning screen; expanded: one place for both.
BannerPoint BannerCollapsedTarget(const BannerView& view, bool day);
BannerPoint BannerExpandedTarget(const BannerView& view);

// The mouse's hover rectangle from the banner's position: the frame's
// opaque box, larger while expanded. The edges lie outside.
struct BannerMask {
  double left = 0, right = 0, up = 0, down = 0;
};
BannerMask BannerMaskAt(double x, double y, bool expanded);

// The avatar's offset from the banner and its factor of the draw scale on a
// frame of the animation (floor of image_index): frame 0, the expanded look,
// and frames past 16 use the expanded place.
struct BannerAvatarPlace {
  double dx = 0, dy = 0, factor = 1;
};
BannerAvatarPlace BannerAvatarOn(int frame);

// What a collapsed, focused banner does with one pressed command: the new
// focus, whether it consumed the step, the offered card selected (only when
// selectsOffer) and which end of the hand the hand is asked to select.
enum class BannerHandPick { kNone, kLast, kFirst };
struct BannerMove {
  bool moves = false;  // false: the command is none of the banner's
  double focus = 0;
  bool consumed = false;
  bool selectsOffer = false;
  double offerSelection = 0;
  BannerHandPick hand = BannerHandPick::kNone;
};
// choosingOffer: the sub-step is 0; special: a special card is in play;
// offered: how many cards the acting player is offered.
BannerMove BannerNavigate(bool day, bool choosingOffer, bool special, int offered, double command);

// The animation's rest and easing.
inline constexpr double kBannerEaseSeconds = 1.9;
// Within this distance of its target a banner that is neither expanded nor
// focused goes back to the resting layer.
inline constexpr double kBannerSettled = 5;

}  // namespace game_code
