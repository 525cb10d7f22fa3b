// What room changes reach in modules above this one: the debugger link's tag
// queue, the input's virtual keys, the layer effects and the particle
// systems. Start-up, the effects and the particle module install them; an
// empty entry does nothing.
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
  // Room start: the particle systems without an element join the room's
  // layers; room end: they leave them, and the non-persistent ones go.
  void (*particlesAddToLayers)() = nullptr;
  void (*particlesRemoveFromLayers)() = nullptr;
  // A restarted game is ready: the debugger link writes its breakpoints
  // back into the new bytecode.
  void (*debuggerRestarted)() = nullptr;
  // First thing at room start: the particles of the built-in effects' shared
  // systems go.
  void (*clearBuiltinEffects)() = nullptr;
};

GameFlowServices& GameFlow_Services();
