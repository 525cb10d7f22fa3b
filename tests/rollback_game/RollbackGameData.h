// The data file of the rollback test game (tools/gamedata): two rooms with an
// "Instances" layer, the controller and two movers placed in the first.
#pragma once

#include <cstdint>
#include <vector>

#include "tests/rollback_game/RollbackGame.h"

namespace rollback_game {

std::vector<uint8_t> WriteRollbackGame(const RollbackSettings& settings);

}  // namespace rollback_game
