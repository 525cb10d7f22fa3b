// The room and game commands: requests for a change of room, the end or
// restart of the game, the screenshot, and the collision trees' switch into
// and out of rollback games. A room change is only requested here (New_Room);
// the frame loop carries it out after the step.
#pragma once

#include <cstdint>

// True only while the game-end scripts run.
extern bool g_InEndGame;
// Set by the debugger link while it restarts the game: ending is ignored
// (and breakpoints stay out of the code). The interpreter defines it.
extern bool g_DebuggerRestartingGame;

// The transition arguments are not used.
void Command_GotoRoom(int room, int transition);
void Command_PreviousRoom(int transition);
void Command_NextRoom(int transition);
void Command_CurrentRoom(int transition);
// Runs the game-end scripts (once in the process) and requests the end.
void Command_EndGame();
void Command_RestartGame();
// Writes the whole drawing region of the current target as a PNG file.
void Command_ScreenShot(const char* fileName);
// Reads back the width x height pixels at (x, y) of the current target and
// writes them as a PNG file (opaque: every alpha byte 255 first). Nothing for
// an empty rectangle or when nothing comes back; a read-back in a format
// other than 8-bit RGBA raises "<who> trying to save screen from surface
// with unsupported format <name>".
void Screen_SaveRect(const char* fileName, int x, int y, int width, int height, bool opaque, const char* who);
// Saving writes the whole game state into the buffer at its position, or
// into the save-area file; false without such a buffer or when a room cannot
// be saved. Loading queues the buffer (or the file read into a new one) for
// the next step; the console warnings name why a request was refused: a
// file load already queued, a missing buffer, a null name or a missing file.
bool Command_SaveGame(const char* fileName);
bool Command_SaveGame(int buffer);
bool Command_LoadGame(const char* fileName);
bool Command_LoadGame(int buffer);
void Runner_StartRollbackMultiplayerGame();
void Runner_EndRollbackMultiplayerGame();
// Gamepad changes arrive as asynchronous events: nothing to do.
void HandleJoystick();

// The flags above back to false.
void RoomCommands_Reset();
