// The calling instance's alarms, the game's target speed and the window
// message call that does nothing on this platform.
#pragma once

struct RValue;
class CInstance;

#define GAME_CONTROL_BUILTIN(name) \
  void name(RValue& result, CInstance* self, CInstance* other, int argumentCount, RValue* arguments)
GAME_CONTROL_BUILTIN(F_AlarmSet);
GAME_CONTROL_BUILTIN(F_AlarmGet);
GAME_CONTROL_BUILTIN(F_GameSetSpeed);
GAME_CONTROL_BUILTIN(F_GameGetSpeed);
GAME_CONTROL_BUILTIN(F_WindowPostMessage);
#undef GAME_CONTROL_BUILTIN
