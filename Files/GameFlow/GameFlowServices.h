// What room changes reach in modules above this one: the debugger link's tag
// queue. Start-up installs it; an empty entry does nothing.
#pragma once

struct GameFlowServices {
  // A debugger tag of kind 2 ("Room switch from ...", "Game restarted").
  void (*debugTag)(const char* text) = nullptr;
};

GameFlowServices& GameFlow_Services();
