// The platform side of gamepads: a back end creates the slot records, feeds
// them once per step and translates the script's extended button and axis
// codes (0x8000 and up) into record codes. SDL's game-controller layer is the
// back end when it starts; otherwise a null one keeps four empty slots.
#pragma once

#include <cstdint>
#include <memory>

class GamepadBackend {
 public:
  virtual ~GamepadBackend() = default;
  virtual void Init() = 0;
  virtual void Update() = 0;
  virtual void Quit() = 0;
  virtual int32_t TranslateButton(int device, int32_t code) const = 0;
  virtual int32_t TranslateAxis(int device, int32_t code) const = 0;
};

// Null when SDL's game-controller subsystem does not start.
std::unique_ptr<GamepadBackend> MakeSdlGamepadBackend();
std::unique_ptr<GamepadBackend> MakeNullGamepadBackend();

// Start-up, the input step and shutdown.
void GamepadInitM();
void GamepadUpdateM();
void GamepadQuitM();
bool GamepadSupportedM();
void GamepadReportFailureM();
int32_t TranslateGamepadButtonM(int device, int32_t code);
int32_t TranslateGamepadAxisM(int device, int32_t code);

// The number of slots every back end keeps.
constexpr int kGamepadSlotCount = 4;
// Creates the four disconnected slot records (shared by the back ends).
void Gamepad_CreateSlots();
void Gamepad_DestroySlots();
