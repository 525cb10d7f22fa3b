// The start and end of a game run: the game globals reset before the first
// start, the start of a run in its first room (also for a restart), the end
// of a run, and the room changes the step asks for. GameFlow_Init installs
// them into the frame loop and the step.
#pragma once

// Start-up, once the game data is loaded: draw colour, game speed, score,
// lives, cursor, transition and texture interpolation to their start values.
void Game_Prepare();
// Starts a run in the first room (or the room New_Room names); restart
// carries only the instances of UI layers over from the last run.
void StartGame(bool restart);
// Ends a run: the room with Game End, every runtime room, the render states,
// the collision trees, the self-destructing time sources, then a full
// collection.
void GameFlow_EndRun();
// A queued load of a saved game.
void LoadGame();

// Fills the frame loop's start and end of the game and the step's room
// changes with the entries above.
void GameFlow_Init();
// Every hook, carried list and flag of this module back to its start.
void GameFlow_Reset();
