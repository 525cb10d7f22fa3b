// The hand display's number rules on plain doubles (not a script of the
// game): the band a count of cards takes, the cards' spacing and places,
// the card under the mouse and which mouse moves start a drag.
// cartas_em_maos_draw asks these, so they can be checked on their own.
#pragma once

#include <functional>
#include <vector>

namespace game_code {

// The hand's fixed layout, in room units.
inline constexpr double kHandCardScale = 0.55;
inline constexpr double kHandCardWidth = 605 * kHandCardScale;   // cw
inline constexpr double kHandCardHeight = 858 * kHandCardScale;  // ch
inline constexpr double kHandGap = kHandCardWidth * 0.95;        // G before the count table
inline constexpr double kHandAngle = 3;
inline constexpr double kHandDrop = 50;
inline constexpr double kHandUnselectableDrop = 350;
inline constexpr double kHandLift = -250, kHandLiftMobile = -500;
inline constexpr double kHandSelectedScale = 0.7, kHandSelectedScaleMobile = 0.8;

// The band after the count table: small hands stand centred on a short row
// of their own; the gap opened around the selected card grows with the count.
struct HandBand {
  double x = 0;
  double width = 0;
  double gap = 0;
};
HandBand AdjustHandBand(int n, double x, double width);

// The spacing weight of every card around the selected one (-1: none, all
// weights 0), the curve giving a weight for each distance from 0 to 1; and
// their sum over every card but the last. A single card has no distance to
// scale (0 / 0), so its weight is 0 and the curve is not asked.
struct HandWeights {
  std::vector<double> weight;
  double total = 0;
};
HandWeights HandSpacing(int n, int selected, const std::function<double(double)>& curve);

// The target x of card i: spread by the weights when they sum above 0, else
// evenly over the band; the cards up to the selected one move left by half
// the gap and the rest right (a single selected card moves left too).
std::vector<double> HandTargetsX(const HandBand& band, const HandWeights& weights, int selected);

// The card the mouse points at, -1 for none: the zone reaches a quarter card
// left of the band and one and a half cards past its end, below the band's
// top only (edges outside). A band of no width still answers a card.
int HandHoverIndex(int n, const HandBand& band, double top, double mouseX, double mouseY);

// A press on the selected card becomes a drag once the mouse moved more
// than 30 from where it went down, upwards within 30 to 150 degrees (45 to
// 135 on a mobile device); a move outside that range cancels it.
enum class PressMove { kWait, kDrag, kCancel };
PressMove HandPressMove(double dx, double dy, bool mobile);

}  // namespace game_code
