// The started bundle's planning room, entered as the battle leaves it at a
// later turn (no tutorial in the way), for the planning benches.
#pragma once

#include "Files/MainLoop/FrameLoop.h"
#include "Files/MainLoop/RunGlobals.h"
#include "Files/Variable/GlobalVariables.h"
#include "bench/common/GameCalls.h"
#include "bench/common/StartedGameBundle.h"

namespace bench_game {

// False when the bundle did not start or the room did not open.
inline bool EnterPlanningRoom(const char* folderPrefix) {
  if (StartGameBundle(folderPrefix) != nullptr) return false;
  const auto set = [](const char* name, const QJRValue& value) {
    QJMemberSet(g_pGlobal, QJMemberName(name).Id(), value);
  };
  set("in_planejamento", true);
  set("player_interacted", 0.0);
  // The widgets' Create reads the camera and the view's half sizes as the
  // battle room leaves them, and the tutorial reads the turn.
  set("cam_x", 1280.0);
  set("cam_y", 1280.0);
  set("xMEIO", 1280.0);
  set("yMEIO", 720.0);
  set("linha_do_tempo_turno_atual", 3.0);
  CallBuiltin("room_goto", {QJRValue(6.0)});
  MainLoop_Process();
  MainLoop_Process();
  return Current_Room == 6;
}

}  // namespace bench_game
