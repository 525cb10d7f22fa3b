/*
 * Picks the gamepad back end, forwards calls to it and builds the slot table. Before GamepadInitM
 * and after GamepadQuitM there is no back end: updates do nothing, and codes from 0x8000 up
 * translate to -1. Lower codes pass through unchanged at any time.
 */
#include "Files/Input/GamepadBackend.h"

#include "Files/Base/Console.h"
#include "Files/Input/GamePad.h"

namespace {

constexpr int kSlotButtons = 26;
constexpr int kSlotAxes = 4;

std::unique_ptr<GamepadBackend> s_backend;

// Four slots that never see a device.
class NullGamepadBackend final : public GamepadBackend {
 public:
  void Init() override { Gamepad_CreateSlots(); }
  void Update() override {}
  void Quit() override { Gamepad_DestroySlots(); }
  int32_t TranslateButton(int, int32_t code) const override { return code < 0x8000 ? code : -1; }
  int32_t TranslateAxis(int, int32_t code) const override { return code < 0x8000 ? code : -1; }
};

}  // namespace

std::unique_ptr<GamepadBackend> MakeNullGamepadBackend() { return std::make_unique<NullGamepadBackend>(); }

void Gamepad_CreateSlots() {
  KZGamePad::SetGamePadCount(kGamepadSlotCount);
  rel_csol->Output("GamepadInitM\n");
  for (int i = 0; i < kGamepadSlotCount; ++i) {
    // The table may still hold records when its count did not change, so each is deleted before
    // being replaced.
    delete KZGamePad::ms_ppGamePads[i];
    KZGamePad::ms_ppGamePads[i] = new KZGamePad(kSlotButtons, kSlotAxes);
    KZGamePad::ms_ppGamePads[i]->SetConnected(false);
  }
}

void Gamepad_DestroySlots() {
  // Records go first, since SetGamePadCount(0) drops only the pointers.
  for (int i = 0; i < KZGamePad::msGamePadCount; ++i) delete KZGamePad::ms_ppGamePads[i];
  KZGamePad::SetGamePadCount(0);
  rel_csol->Output("GamepadQuitM\n");
}

void GamepadInitM() {
  // The old back end must quit before the new one starts, or its Quit would destroy the new slots.
  if (s_backend != nullptr) s_backend->Quit();
  s_backend = MakeSdlGamepadBackend();
  // Without an SDL back end the null one still creates the slots, so queries find disconnected
  // pads.
  if (s_backend == nullptr) s_backend = MakeNullGamepadBackend();
  s_backend->Init();
}

void GamepadUpdateM() {
  if (s_backend != nullptr) s_backend->Update();
}

void GamepadQuitM() {
  if (s_backend == nullptr) return;
  s_backend->Quit();
  s_backend.reset();
}

bool GamepadSupportedM() { return true; }

void GamepadReportFailureM() {}

int32_t TranslateGamepadButtonM(int device, int32_t code) {
  if (code < 0x8000 || s_backend == nullptr) return code < 0x8000 ? code : -1;
  return s_backend->TranslateButton(device, code);
}

int32_t TranslateGamepadAxisM(int device, int32_t code) {
  if (code < 0x8000 || s_backend == nullptr) return code < 0x8000 ? code : -1;
  return s_backend->TranslateAxis(device, code);
}
