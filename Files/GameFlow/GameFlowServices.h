// What room changes reach in modules above this one: the debugger link's tag
// queue and the input's virtual keys. Start-up installs them; an empty entry
// does nothing.
#pragma once

struct GameFlowServices {
  // A debugger tag of kind 2 ("Room switch from ...", "Game restarted").
  void (*debugTag)(const char* text) = nullptr;
  // Every virtual key freed: a room's keys do not outlive it.
  void (*deleteVirtualKeys)() = nullptr;
};

GameFlowServices& GameFlow_Services();
