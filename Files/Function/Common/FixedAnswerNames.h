// The names other platforms provide, each bound here to a handler that
// answers a fixed value and reads no argument: real -1 (not supported), real
// 0, or real 0 with a console line (the Windows tile families).
#pragma once

#include <cstdint>

struct RValue;
class CInstance;

enum FixedAnswer : uint8_t { kAnswerZero, kAnswerNotSupported, kAnswerWin8, kAnswerUWP };

// The families, each registered whole at its place in the group's order.
enum NameFamily : uint8_t {
  FAMILY_PUSH_ACHIEVEMENT,
  FAMILY_CLICKABLE,
  FAMILY_ACHIEVEMENT_LOGIN,
  FAMILY_WINPHONE_TILE,
  FAMILY_EXTENSION_STUB,
  FAMILY_WVQ_REAL,
  FAMILY_PS4,
  FAMILY_PS5,
  FAMILY_XBOXONE,
  FAMILY_XBOXSERIESXS,
  FAMILY_XBOXLIVE,
  FAMILY_UWP,
  FAMILY_PSN,
  FAMILY_MATCHMAKING,
  FAMILY_WVQ_RECORDING,
  FAMILY_SWITCH,
  FAMILY_WIN8,
  FAMILY_UWP_TILE,
};

struct FixedAnswerName {
  const char* name;
  int8_t argumentCount;  // -1: any number
  FixedAnswer answer;
  NameFamily family;
};

extern const FixedAnswerName kFixedAnswerNames[];
extern const int kFixedAnswerNameCount;

#define FIXED_ANSWER(name) \
  void name(RValue& result, CInstance* self, CInstance* other, int argumentCount, RValue* arguments)
FIXED_ANSWER(F_Platform_Function_Not_Supported);  // real -1
FIXED_ANSWER(F_StubFuncReal);                     // real 0
FIXED_ANSWER(F_StubFuncString);                   // the empty string
FIXED_ANSWER(F_Quja_Win8_NULL);                   // real 0, "Windows8 functionality not supported"
FIXED_ANSWER(F_Quja_WinUWP_NULL);                 // real 0, "Windows UWP functionality not supported"
#undef FIXED_ANSWER

// Registers every name of the family, in table order.
void FixedAnswerNames_Register(NameFamily family);
// Registers the one name again (a name some lists hold twice).
void FixedAnswerNames_RegisterAgain(const char* name);
