// The card face's number rules on plain doubles (not a script of the game):
// where the class labels stand. carta_draw measures the labels and asks
// these, so the rows can be checked on their own.
#pragma once

#include <vector>

namespace game_code {

// The face's fixed layout, in surface pixels.
inline constexpr double kFaceClassLeft = 50;
inline constexpr double kFaceClassBottomRow = 735;
inline constexpr double kFaceClassRowHeight = 95;
inline constexpr double kFaceClassRowWidth = 450;

// The height the class block reaches above its bottom row: one row height
// for every time the running width passes the row limit, the label that
// passed it closing its row.
double ClassBlockTotal(const std::vector<double>& advances);

// Where each label lands, relative to (left margin, bottom row + mouth):
// x from the left margin and y from the bottom row. A label that would carry
// its row past the limit starts the next row; the first row stands `total`
// above the bottom row, so labels that break more often here than in the
// count reach below it. The cursor places one label at a time, as the face
// measures, places and draws each in turn.
struct ClassLabelPlace {
  double x = 0;
  double row = 0;
};
class ClassRowCursor {
 public:
  explicit ClassRowCursor(double total) : row_(-total) {}
  ClassLabelPlace Place(double advance);
  // The advance the drawn label took.
  void Add(double advance) { width_ += advance; }

 private:
  double width_ = 0;
  double row_;
};
std::vector<ClassLabelPlace> ClassLabelPlaces(const std::vector<double>& advances, double total);

}  // namespace game_code
