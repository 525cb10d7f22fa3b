// The card face's number rules (not a script of the game).
#include "game/code/cards/CardFaceRules.h"

namespace game_code {

double ClassBlockTotal(const std::vector<double>& advances) {
  double width = 0, total = 0;
  for (double advance : advances) {
    width += advance;
    if (width > kFaceClassRowWidth) {
      width = 0;
      total += kFaceClassRowHeight;
    }
  }
  return total;
}

std::vector<ClassLabelPlace> ClassLabelPlaces(const std::vector<double>& advances, double total) {
  std::vector<ClassLabelPlace> places;
  double width = 0, row = -total;
  for (double advance : advances) {
    if (width + advance > kFaceClassRowWidth) {
      width = 0;
      row += kFaceClassRowHeight;
    }
    places.push_back({width, row});
    width += advance;
  }
  return places;
}

}  // namespace game_code
