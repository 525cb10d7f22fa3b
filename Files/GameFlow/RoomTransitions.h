// Entering and leaving rooms. StartRoom and EndRoom decide which instances
// survive a change of room (persistent instances and the instances of UI
// layers are carried over; a persistent room keeps its own instances until
// it is entered again), in which order the creation, game-start and
// room-start code runs, and when runtime rooms are made and destroyed.
#pragma once

#include <cstdint>

class CInstance;

// Beside persinst (Files/Instance/Room.h): per carried instance the name of
// the layer it was on (owned), or null for none or a run-time dynamic layer.
extern char** persinstlayernames;
// Set at the end of every StartRoom.
extern bool g_GameStarted;

// Enters room index; firstRoom (the first room of a run) also clears the
// input state and raises Game Start.
void StartRoom(int index, bool firstRoom);
// Leaves the current room; endingGame raises Game End.
void EndRoom(bool endingGame);
// EndRoom(false) then StartRoom(index, false), with the debugger's tag.
void SwitchRoom(int index);
// Carries the instance into the next room, with the name of its layer.
void AddInstanceToPreserveList(CInstance* instance);

// The carried lists back to empty (freed), g_GameStarted false.
void RoomTransitions_Reset();
