// Starts a rollback game on this machine as the game-creation built-in does:
// the session, the players with their records, the rollback frame step.
// Shared by the suite and the rollback game program.
#pragma once

namespace rollback_test {

// Starts a game: a sync test of `players` players (random input off unless
// asked) or a single-player game, each player with a record, and the
// rollback frame step installed. The default input definition is made unless
// one exists.
void StartRollbackGame(int players, bool syncTest, bool randomInput = false);

}  // namespace rollback_test
