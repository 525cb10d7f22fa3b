// The offered cards' number rules (not a script of the game).
#include "game/code/planning/OfferRules.h"

#include <algorithm>
#include <cmath>

namespace game_code {

namespace {

constexpr double kOfferLeftMin = 200, kOfferLeftInset = 150, kOfferTopMax = 1950, kOfferTopAbove = 430;
constexpr double kOfferWidthMax = 1600, kOfferRightReserve = 1050 + 230;
constexpr double kOfferScale = 0.55, kOfferSelectedScale = 0.7, kOfferRowOffset = 100, kOfferRowGap = 20;

// Both scales multiply the base scales and extraWidth is added to the band's width; offers of
// fewer than five cards use no rule.
struct OfferCountRule {
  double scale, extraWidth, selectedScale;
};
// Counts 5, 6, 7 and 8 or more.
constexpr OfferCountRule kOfferCountRules[] = {
    {0.85, 100, 0.95}, {0.7, 150, 0.95}, {0.65, 180, 0.95}, {0.65, 180, 0.95}};

}  // namespace

// w spans the left edges of a row's first and last card, so the last card reaches one card width
// beyond it. With camX and halfWidth both 1920, x0 is max(200, 150) = 200 and w is min(1600, 2360)
// = 1600; five cards then get scale 0.55 * 0.85 = 0.4675 and w 1700.
OfferBand OfferBandFor(int n, double camX, double camY, double halfWidth) {
  OfferBand band;
  band.x0 = std::max(kOfferLeftMin, camX - halfWidth + kOfferLeftInset);
  band.y0 = std::min(kOfferTopMax, camY - kOfferTopAbove);
  band.w = std::min(kOfferWidthMax, camX + halfWidth - band.x0 - kOfferRightReserve);
  band.s = kOfferScale;
  band.sSel = kOfferSelectedScale;
  if (n >= 5) {
    const OfferCountRule& rule = kOfferCountRules[std::min(n, 8) - 5];
    band.s *= rule.scale;
    band.w += rule.extraWidth;
    band.sSel *= rule.selectedScale;
    // Needs the scale already reduced by the rule: 858 * 0.3575 / 2 lifts a two-row offer by about
    // 153.
    if (n >= 8) band.y0 -= kOfferCardHeight * band.s * 0.5;
  }
  const double cw = kOfferCardWidth * band.s;
  // Small offers stand on a short band around the middle.
  if (n == 1) {
    band.x0 += band.w / 2;
    band.w = cw * 0.1;
  } else if (n == 2) {
    band.x0 += band.w / 2 - cw;
    band.w = cw * 2;
  } else if (n == 3) {
    // Left edges end up 1.5 card widths apart, the second one on the band's middle.
    band.x0 += band.w / 2 - cw * 1.5;
    band.w = cw * 3;
  }
  return band;
}

std::vector<OfferPlace> OfferTargets(const OfferBand& band, int n, int sel) {
  std::vector<OfferPlace> places(std::max(n, 0));
  const double ch = kOfferCardHeight * band.s;
  // Six steps separate seven left edges, so a full row spans exactly w.
  const double stepX = band.w / 6, stepY = ch + kOfferRowGap;
  double offX = 0, offY = 0;
  for (int i = 0; i < n; ++i) {
    OfferPlace& place = places[i];
    if (n >= 8) {
      // Seven to a row; past fourteen the second row runs on to the right.
      place.x = band.x0 + offX;
      place.y = band.y0 + kOfferRowOffset + offY;
      offX += stepX;
      // True once only, after index 6 is placed, so index 7 opens the second row at x0.
      if (i == kOfferRow - 1) {
        offX = 0;
        offY += stepY;
      }
    } else {
      // The floor on the divisor keeps a single card from dividing 0 by 0; its offset stays 0.
      place.x = band.x0 + i * band.w / std::max(0.00001, double(n - 1));
      place.y = band.y0 + kOfferRowOffset;
    }
    place.scale = i == sel ? band.sSel : band.s;
    if (i == sel) {
      // From scale 0.55 to 0.7 the card grows by 90.75 in width, so its corner moves 45.375 left.
      place.x += (kOfferCardWidth * band.s - kOfferCardWidth * band.sSel) / 2;
      place.y += (kOfferCardHeight * band.s - kOfferCardHeight * band.sSel) / 2;
    }
  }
  return places;
}

OfferMove OfferNavigate(double focus, int sel, int n, bool handEmpty, int command) {
  OfferMove move{focus, sel, false, false};
  if (focus == kOfferFocusNone) {
    // Any of the six takes the focus with the first card.
    move = {kOfferFocus, 0, true, false};
    return move;
  }
  if (focus != kOfferFocus) return move;
  move.consumed = true;
  auto leave = [&move](double to) {
    move.focus = to;
    move.sel = -1;
  };
  switch (command) {
    case kOfferLeft:
      if (sel > 0)
        move.sel = std::clamp(sel - 1, 0, std::max(n - 1, 0));
      else
        leave(kOfferFocusNone);
      break;
    case kOfferRight:
      // The end of the first row leaves the offer even when a second row exists: from 6, sel
      // becomes 7 and the focus goes to the day banner.
      move.sel = sel + 1;
      if (move.sel > n - 1 || move.sel == kOfferRow) leave(kOfferFocusDayBanner);
      break;
    case kOfferUp:
      if (sel < kOfferRow)
        leave(kOfferFocusReroll);
      else
        move.sel = sel - kOfferRow;
      break;
    case kOfferDown:
      if (n > kOfferRow && sel < kOfferRow) {
        // The clamp lands on the last card when nothing lies directly below: with nine cards, 5 +
        // 7 = 12 becomes 8.
        move.sel = std::clamp(sel + kOfferRow, 0, n - 1);
      } else if (!handEmpty) {
        // The hand picks its own selection; the offer's stays until the
        // focus rule clears it.
        move.focus = kOfferFocusHand;
        move.selectFirstInHand = true;
      } else {
        leave(kOfferFocusNone);
      }
      break;
    case kOfferNext:
      leave(kOfferFocusDayBanner);
      break;
    case kOfferPrevious:
      leave(kOfferFocusNone);
      break;
    default:
      move.consumed = false;
      break;
  }
  return move;
}

int OfferHover(const std::vector<OfferPlace>& cards, double mouseX, double mouseY) {
  int hover = -1;
  for (int i = 0; i < int(cards.size()); ++i) {
    const OfferPlace& c = cards[i];
    // In single precision, as point_in_rectangle compares.
    const float px = float(mouseX), py = float(mouseY);
    // The far edges are summed in double and narrowed afterwards; the loop runs on after a hit so
    // that a later card can replace it.
    if (px >= float(c.x) && py >= float(c.y) && px <= float(c.x + kOfferCardWidth * c.scale) &&
        py <= float(c.y + kOfferCardHeight * c.scale))
      hover = i;
  }
  return hover;
}

// The selection follows the pointer whoever holds the focus: with the hand focused (13) and no
// card hovered, the focus stays 13 but sel becomes -1.
OfferPick OfferMouse(double focus, int hover) {
  OfferPick pick{focus, hover};
  if (hover == -1 && focus == kOfferFocus) pick.focus = kOfferFocusNone;
  if (hover != -1) pick.focus = kOfferFocus;
  return pick;
}

}  // namespace game_code
