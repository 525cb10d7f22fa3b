// The saved game state: the run globals, the global variables, the cameras,
// every runtime room with its layers and instances, and the virtual keys, in
// one stream without length or checksum. Saving writes at once; a load is
// queued (one slot) and carried out at the start of the next step, before
// input, so no event sees its rooms replaced.
#pragma once

#include <cstdint>
#include <string>

class IBuffer;

constexpr int32_t kSaveGameVersion = 854;

// The name the frame loop's load-game room change reads.
extern std::string Load_GameName;

// Writes the whole container at the buffer's position. False, with the
// buffer's bytes and position as they were, when a room cannot be saved or
// the container does not fit from the position (a fixed or wrapping buffer
// too small; a growing one is grown first).
bool GameSave_Write(IBuffer* buffer);
// Carries out the queued load: false when none was queued or the save was
// refused. The stream is read whole before anything running is touched, so
// a refused save leaves the game as it was; a refusal prints
// "WARNING: Game load failed, " and the reason. A save whose current room is
// not among its rooms is refused.
bool Check_LoadGameState();
// The version tag read by the last load.
int32_t Get_SaveGameVersion();
// The queue emptied (the file buffer freed) and the version forgotten.
void GameSave_Reset();
