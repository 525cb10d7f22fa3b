// What room changes reach in modules above this one: the debugger link's tag
// queue and the drawing pass's room size. Start-up installs them; an empty
// entry does nothing.
#pragma once

struct GameFlowServices {
  // A debugger tag of kind 2 ("Room switch from ...", "Game restarted").
  void (*debugTag)(const char* text) = nullptr;
  // The drawing pass takes the size of the room being entered.
  void (*setRoomSize)() = nullptr;
};

GameFlowServices& GameFlow_Services();
