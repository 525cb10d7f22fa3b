// What room changes reach in modules above this one: the debugger link's tag
// queue, the input's virtual keys and the layer effects. Start-up and the
// effects module install them; an empty entry does nothing.
#pragma once

struct GameFlowServices {
  // A debugger tag of kind 2 ("Room switch from ...", "Game restarted").
  void (*debugTag)(const char* text) = nullptr;
  // Every virtual key freed: a room's keys do not outlive it.
  void (*deleteVirtualKeys)() = nullptr;
  // Game start and end: the layer effects attached to every room's layers,
  // and detached again.
  void (*effectsStart)() = nullptr;
  void (*effectsEnd)() = nullptr;
  // "room_start" or "room_end" for the current room's layer effects.
  void (*effectsRoomEvent)(const char* method) = nullptr;
  // A restarted game is ready: the debugger link writes its breakpoints
  // back into the new bytecode.
  void (*debuggerRestarted)() = nullptr;
};

GameFlowServices& GameFlow_Services();
