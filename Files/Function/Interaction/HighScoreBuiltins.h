// The high-score built-ins over the ten-place table (Files/Run/HighScore.h):
// the first that reads, adds or draws loads the stored table;
// "highscore_clear" marks it loaded without reading it. Registered by the
// interaction group.
#pragma once

struct RValue;
class CInstance;

#define HIGHSCORE_BUILTIN(name) \
  void name(RValue& result, CInstance* self, CInstance* other, int argumentCount, RValue* arguments)
HIGHSCORE_BUILTIN(F_HighscoreClear);
HIGHSCORE_BUILTIN(F_HighscoreAdd);
HIGHSCORE_BUILTIN(F_HighscoreValue);
HIGHSCORE_BUILTIN(F_HighscoreName);
HIGHSCORE_BUILTIN(F_DrawHighscore);
#undef HIGHSCORE_BUILTIN
