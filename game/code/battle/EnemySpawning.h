// What the spawning script and the spawner share (not a script of the game).
#pragma once

#include "Files/Code/GameCodeApi.h"

namespace game_code {

// The timeline's turns, each with its own list of enemies.
inline constexpr int kSpawnTurns = 30;

// A fresh value for either global of turn lists: one empty list per turn.
QJRValue EmptyTurnLists();

}  // namespace game_code
