// The card face's number rules (not a script of the game).
#include "game/code/cards/CardFaceRules.h"

namespace game_code {

double ClassBlockTotal(const std::vector<double>& advances) {
  double width = 0, total = 0;
  for (double advance : advances) {
    width += advance;
    if (width > kFaceClassRowWidth) {
      // The label that overflows is not counted in the new row's width. Advances 300, 200, 300
      // give 95 here, while Place wraps twice and puts the last label at row 95, below the bottom
      // row.
      width = 0;
      total += kFaceClassRowHeight;
    }
  }
  return total;
}

ClassLabelPlace ClassRowCursor::Place(double advance) {
  if (width_ + advance > kFaceClassRowWidth) {
    width_ = 0;
    row_ += kFaceClassRowHeight;
  }
  return {width_, row_};
}

std::vector<ClassLabelPlace> ClassLabelPlaces(const std::vector<double>& advances, double total) {
  std::vector<ClassLabelPlace> places;
  ClassRowCursor cursor(total);
  for (double advance : advances) {
    // Place needs the width of the labels before this one, so Add must come after it.
    places.push_back(cursor.Place(advance));
    cursor.Add(advance);
  }
  return places;
}

}  // namespace game_code
