/*
 * Connects the script's high-score calls to the shared score table. Functions that need the
 * table's contents call HighScore_EnsureLoaded first, after reading their arguments; clearing does
 * not need them. Drawing lays the places out as rows between two corners.
 */
#include "Files/Function/Interaction/HighScoreBuiltins.h"

#include <cstdio>

#include "Files/Code/ArgReaders.h"
#include "Files/Font/TextLayout.h"
#include "Files/Function/Common/BuiltinArguments.h"
#include "Files/Run/HighScore.h"

namespace {
// No line separation and no wrapping: one line each.
constexpr int kOneLine = -1;
constexpr int kScoreTextSize = 256;
}  // namespace

void F_HighscoreClear(RValue&, CInstance*, CInstance*, int, RValue*) {
  // Marking comes first so that a later EnsureLoaded does not read the stored scores back over the
  // cleared table.
  HighScore_MarkLoaded();
  HighScore_Clear();
}

void F_HighscoreAdd(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<2> arguments(count, given);
  const char* name = QJGetString(arguments, 0);
  const int32_t score = QJGetInt32(arguments, 1);
  HighScore_EnsureLoaded();
  HighScore_Add(name, score);
}

void F_HighscoreValue(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  const int place = QJGetInt32(arguments, 0);
  HighScore_EnsureLoaded();
  SetRealResult(result, HighScore_Value(place));
}

void F_HighscoreName(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  const int place = QJGetInt32(arguments, 0);
  HighScore_EnsureLoaded();
  const char* name = HighScore_Name(place);
  // A place without a name gives the empty string and not a null pointer.
  SetStringResult(result, name != nullptr ? name : "");
}

// Names left-aligned at x1, scores right-aligned at x2, a tenth of the height
// apart.
void F_DrawHighscore(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<4> arguments(count, given);
  const int x1 = QJGetInt32(arguments, 0);
  const int y1 = QJGetInt32(arguments, 1);
  const int x2 = QJGetInt32(arguments, 2);
  const int y2 = QJGetInt32(arguments, 3);
  HighScore_EnsureLoaded();
  // Integer division drops the remainder. With ten places, y1 = 100 and y2 = 300 the step is 20
  // and place 3 is drawn at 140; a height of 105 gives a step of 10.
  const int step = (y2 - y1) / kHighScoreCount;
  for (int place = 1; place <= kHighScoreCount; ++place) {
    const float y = float(y1 + (place - 1) * step);
    const char* name = HighScore_Name(place);
    GR_Text_Draw(float(x1), y, name != nullptr ? name : "", kOneLine, kOneLine);
    char score[kScoreTextSize];
    std::snprintf(score, sizeof score, "%d", HighScore_Value(place));
    // The width is measured with the same line settings as the drawing, so the right edge of each
    // score meets x2.
    GR_Text_Draw(float(x2 - GR_Text_Width(score, kOneLine, kOneLine)), y, score, kOneLine, kOneLine);
  }
}
