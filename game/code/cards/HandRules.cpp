// The hand display's number rules (not a script of the game). Comparisons
// follow the game's: numbers closer than the maths epsilon count as equal.
#include "game/code/cards/HandRules.h"

#include <algorithm>
#include <cmath>

namespace game_code {

namespace {

constexpr double kHandEpsilon = 0.00001;
bool HandLess(double a, double b) { return a - b < -kHandEpsilon; }
bool HandGreater(double a, double b) { return a - b > kHandEpsilon; }

// Per count 1 to 10: the band's left edge as the caller's centre minus cw
// times `back` (or the caller's edge), its width in cw (or the caller's),
// and the factor of the gap.
struct HandCountRow {
  bool centred;
  double back;
  double widthInCards;
  double gapFactor;
};
constexpr HandCountRow kHandCountTable[10] = {
    {true, 0.0, 0.1, 0.4}, {true, 0.4, 0.8, 0.5},  {true, 0.8, 1.5, 0.42}, {true, 0.9, 1.7, 0.6},
    {false, 0, 0, 0.33},   {false, 0, 0, 0.5},     {false, 0, 0, 0.6},     {false, 0, 0, 0.7},
    {false, 0, 0, 0.8},    {false, 0, 0, 0.9}};

}  // namespace

HandBand AdjustHandBand(int n, double x, double width) {
  HandBand band{x, width, kHandGap};
  if (n < 1 || n > 10) return band;
  const HandCountRow& row = kHandCountTable[n - 1];
  if (row.centred) {
    band.x = x + width / 2 - kHandCardWidth * row.back;
    band.width = kHandCardWidth * row.widthInCards;
  }
  band.gap = kHandGap * row.gapFactor;
  return band;
}

HandWeights HandSpacing(int n, int selected, const std::function<double(double)>& curve) {
  HandWeights weights;
  weights.weight.assign(std::max(n, 0), 0.0);
  if (selected == -1) return weights;
  const double farthest = selected < n / 2.0 ? n - selected - 1 : selected + 1;
  for (int i = 0; i < n; ++i) {
    const double distance = std::abs(i - selected);
    if (n == 3 && i == 0 && selected == 1)
      weights.weight[i] = 0.7;
    else if (farthest != 0)
      weights.weight[i] = curve(distance / farthest);
    if (i != n - 1) weights.total += weights.weight[i];
  }
  return weights;
}

std::vector<double> HandTargetsX(const HandBand& band, const HandWeights& weights, int selected) {
  const int n = int(weights.weight.size());
  std::vector<double> xs(n);
  double running = 0;
  for (int i = 0; i < n; ++i) {
    double x;
    if (HandGreater(weights.total, 0)) {
      x = band.x + band.width * running / std::max(1.0, weights.total);
      running += weights.weight[i];
      x += i <= selected ? -band.gap / 2 : band.gap / 2;
    } else {
      x = band.x + band.width * i / std::max(1.0, double(n - 1));
    }
    if (n == 1 && selected == 0) x -= band.gap / 2;
    xs[i] = x;
  }
  return xs;
}

int HandHoverIndex(int n, const HandBand& band, double top, double mouseX, double mouseY) {
  const double left = band.x - kHandCardWidth / 4;
  const double right = left + band.width + kHandCardWidth * 1.5;
  if (!(HandGreater(mouseX, left) && HandLess(mouseX, right) && HandGreater(mouseY, top) && n > 0)) return -1;
  if (n == 1) return 0;
  const double t = (mouseX - band.x) / band.width;
  const double h = std::floor((n - 1) * t);
  // A band of no width gives no fraction; the first card answers then.
  if (std::isnan(h)) return 0;
  return int(std::clamp(h, 0.0, double(n - 1)));
}

PressMove HandPressMove(double dx, double dy, bool mobile) {
  if (!HandGreater(std::hypot(dx, dy), 30)) return PressMove::kWait;
  double direction = std::atan2(-dy, dx) * 180 / M_PI;
  if (direction < 0) direction += 360;
  const double low = mobile ? 45 : 30, high = mobile ? 135 : 150;
  if (HandLess(direction, low) || HandGreater(direction, high)) return PressMove::kCancel;
  return PressMove::kDrag;
}

}  // namespace game_code
