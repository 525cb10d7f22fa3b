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
  // At every room start, once the UI layers' runner layers are back in the
  // room: the first call creates them and their elements.
  void (*createUILayers)() = nullptr;
};

GameFlowServices& GameFlow_Services();
