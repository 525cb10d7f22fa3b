// SDL's game controllers in four slots: the slots follow the first four
// controllers in connection order, each read into 26 button slots and 4
// axes. A controller with both trigger axes has the extended profile (sticks
// and triggers); one with face buttons but no triggers the standard one.
#include <SDL2/SDL.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Files/Input/GamePad.h"
#include "Files/Input/GamepadBackend.h"
#include "Files/Input/GamepadMapping.h"

namespace {

enum PadType { PAD_NONE = 0, PAD_STANDARD = 1, PAD_EXTENDED = 2 };

constexpr int kExtendedButtons = 26;
constexpr int kStandardButtons = 21;
constexpr int kExtendedAxes = 4;
constexpr int32_t kFirstAxisCode = 32785;

// Extended codes 0x8001.. and the button slot each reads.
constexpr int kCodeSlots[] = {11, 12, 13, 14, 15, 16, 21, 22, 25, 6, 24, 23, 17, 18, 19, 20};

float AxisOf(SDL_GameController* pad, SDL_GameControllerAxis axis) {
  return std::clamp(SDL_GameControllerGetAxis(pad, axis) / 32767.0f, -1.0f, 1.0f);
}

// The buttons of one controller that went down since its last read, as a
// bit per SDL button: a press and release between two reads still reads
// held once, so a quick tap is not lost.
using PressedBits = uint32_t;

float ButtonOf(SDL_GameController* pad, SDL_GameControllerButton button, PressedBits pressed = 0) {
  const bool latched = (pressed >> button & 1u) != 0;
  return latched || SDL_GameControllerGetButton(pad, button) != 0 ? 1.0f : 0.0f;
}

PadType ProfileOf(SDL_GameController* pad) {
  if (SDL_GameControllerHasAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT) &&
      SDL_GameControllerHasAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT)) {
    return PAD_EXTENDED;
  }
  if (SDL_GameControllerHasButton(pad, SDL_CONTROLLER_BUTTON_A)) return PAD_STANDARD;
  return PAD_NONE;
}

// The slots of one controller; every slot not written reads 0, so nothing
// of another pad is left behind.
void ReadSlots(SDL_GameController* pad, PadType type, PressedBits pressed, float buttons[kExtendedButtons],
               float axes[kExtendedAxes]) {
  std::fill(buttons, buttons + kExtendedButtons, 0.0f);
  std::fill(axes, axes + kExtendedAxes, 0.0f);
  const SDL_GameControllerButton face[] = {SDL_CONTROLLER_BUTTON_A,
                                           SDL_CONTROLLER_BUTTON_B,
                                           SDL_CONTROLLER_BUTTON_X,
                                           SDL_CONTROLLER_BUTTON_Y,
                                           SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
                                           SDL_CONTROLLER_BUTTON_RIGHTSHOULDER};
  const SDL_GameControllerButton dpad[] = {SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_CONTROLLER_BUTTON_DPAD_DOWN,
                                           SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_CONTROLLER_BUTTON_DPAD_RIGHT};
  for (int i = 0; i < 6; ++i) buttons[i] = buttons[11 + i] = ButtonOf(pad, face[i], pressed);
  for (int i = 0; i < 4; ++i) buttons[7 + i] = buttons[17 + i] = ButtonOf(pad, dpad[i], pressed);
  buttons[6] = ButtonOf(pad, SDL_CONTROLLER_BUTTON_START, pressed);
  if (type != PAD_EXTENDED) return;
  buttons[21] = AxisOf(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT);
  buttons[22] = AxisOf(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
  buttons[23] = ButtonOf(pad, SDL_CONTROLLER_BUTTON_RIGHTSTICK, pressed);
  buttons[24] = ButtonOf(pad, SDL_CONTROLLER_BUTTON_LEFTSTICK, pressed);
  buttons[25] = ButtonOf(pad, SDL_CONTROLLER_BUTTON_BACK, pressed);
  // SDL's y axes already grow downwards, so up reads negative as scripts expect.
  axes[0] = AxisOf(pad, SDL_CONTROLLER_AXIS_LEFTX);
  axes[1] = AxisOf(pad, SDL_CONTROLLER_AXIS_LEFTY);
  axes[2] = AxisOf(pad, SDL_CONTROLLER_AXIS_RIGHTX);
  axes[3] = AxisOf(pad, SDL_CONTROLLER_AXIS_RIGHTY);
}

class SdlGamepadBackend final : public GamepadBackend {
 public:
  void Init() override {
    Gamepad_CreateSlots();
    std::fill(std::begin(m_types), std::end(m_types), PAD_NONE);
    if (!m_watching) SDL_AddEventWatch(&SdlGamepadBackend::Watch, this);
    m_watching = true;
  }

  ~SdlGamepadBackend() override { StopWatching(); }

  void Update() override {
    SDL_GameControllerUpdate();
    RefreshControllers();
    for (int i = 0; i < kGamepadSlotCount; ++i) {
      KZGamePad* record = KZGamePad::Get(i);
      if (record == nullptr) continue;
      if (i < static_cast<int>(m_controllers.size())) {
        UpdateSlot(i, *record, m_controllers[i]);
      } else {
        m_types[i] = PAD_NONE;
        if (record->Connected()) {
          record->SetDeviceId("");
          record->SetConnected(false);
        }
      }
    }
  }

  void Quit() override {
    StopWatching();
    for (SDL_GameController* pad : m_controllers) SDL_GameControllerClose(pad);
    m_controllers.clear();
    Gamepad_DestroySlots();
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  }

  int32_t TranslateButton(int device, int32_t code) const override {
    if (code < 0x8000) return code;
    if (device < 0 || device >= kGamepadSlotCount || m_types[device] == PAD_NONE) return -1;
    const int index = code - 0x8001;
    if (index < 0 || index >= static_cast<int>(std::size(kCodeSlots))) return -1;
    const int slot = kCodeSlots[index];
    if ((slot == 21 || slot == 22) && m_types[device] != PAD_EXTENDED) return -1;
    return slot;
  }

  int32_t TranslateAxis(int device, int32_t code) const override {
    if (code < 0x8000) return code;
    if (device < 0 || device >= kGamepadSlotCount || m_types[device] != PAD_EXTENDED) return -1;
    if (code < kFirstAxisCode || code >= kFirstAxisCode + kExtendedAxes) return -1;
    return code - kFirstAxisCode;
  }

 private:
  // Notes every controller button press as SDL queues it (on the thread
  // that pumps events, the main one), to be read at the next poll.
  static int SDLCALL Watch(void* self, SDL_Event* event) {
    if (event->type != SDL_CONTROLLERBUTTONDOWN) return 1;
    const uint8_t button = event->cbutton.button;
    if (button >= 32) return 1;
    auto* backend = static_cast<SdlGamepadBackend*>(self);
    const SDL_JoystickID id = event->cbutton.which;
    for (auto& [pad, bits] : backend->m_pressed) {
      if (pad != id) continue;
      bits |= PressedBits(1) << button;
      return 1;
    }
    backend->m_pressed.push_back({id, PressedBits(1) << button});
    return 1;
  }

  void StopWatching() {
    if (m_watching) SDL_DelEventWatch(&SdlGamepadBackend::Watch, this);
    m_watching = false;
  }

  // The presses noted for one controller since its last read, now cleared.
  PressedBits TakePressed(SDL_GameController* pad) {
    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
    for (auto& [padId, bits] : m_pressed) {
      if (padId != id) continue;
      const PressedBits taken = bits;
      bits = 0;
      return taken;
    }
    return 0;
  }

  // Drops controllers that went away and appends new ones, keeping the
  // order in which they arrived.
  void RefreshControllers() {
    auto gone = [](SDL_GameController* pad) {
      if (SDL_GameControllerGetAttached(pad)) return false;
      SDL_GameControllerClose(pad);
      return true;
    };
    m_controllers.erase(std::remove_if(m_controllers.begin(), m_controllers.end(), gone),
                        m_controllers.end());
    const int count = SDL_NumJoysticks();
    for (int i = 0; i < count; ++i) {
      if (!SDL_IsGameController(i)) continue;
      const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(i);
      const bool known =
          std::any_of(m_controllers.begin(), m_controllers.end(), [id](SDL_GameController* pad) {
            return SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) == id;
          });
      if (known) continue;
      if (SDL_GameController* pad = SDL_GameControllerOpen(i)) m_controllers.push_back(pad);
    }
  }

  void UpdateSlot(int slot, KZGamePad& record, SDL_GameController* pad) {
    const PadType type = ProfileOf(pad);
    m_types[slot] = type;
    if (type == PAD_NONE) {
      if (!record.Connected()) {
        record.SetDeviceId("Unrecognised Controller");
        record.SetConnected(true);
      }
      return;
    }
    record.UpdateCounts(type == PAD_EXTENDED ? kExtendedButtons : kStandardButtons,
                        type == PAD_EXTENDED ? kExtendedAxes : 0);
    if (!record.Connected()) {
      const char* name = SDL_GameControllerName(pad);
      record.SetDeviceId(name != nullptr ? name : "Unrecognised Controller");
      record.SetConnected(true);
    }
    float buttons[kExtendedButtons];
    float axes[kExtendedAxes];
    ReadSlots(pad, type, TakePressed(pad), buttons, axes);
    record.Update(buttons, type == PAD_EXTENDED ? axes : nullptr);
  }

  std::vector<SDL_GameController*> m_controllers;
  PadType m_types[kGamepadSlotCount] = {};
  std::vector<std::pair<SDL_JoystickID, PressedBits>> m_pressed;
  bool m_watching = false;
};

}  // namespace

std::unique_ptr<GamepadBackend> MakeSdlGamepadBackend() {
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return nullptr;
  return std::make_unique<SdlGamepadBackend>();
}

const char* GamepadBuiltinDatabase() {
  static const std::string text = [] {
    std::string out;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return out;
    const int count = SDL_GameControllerNumMappings();
    for (int i = 0; i < count; ++i) {
      char* mapping = SDL_GameControllerMappingForIndex(i);
      if (mapping == nullptr) continue;
      std::string line(mapping);
      SDL_free(mapping);
      // SDL's compiled-in rows are this platform's; mark them so.
      if (line.find("platform:") == std::string::npos) {
        if (!line.empty() && line.back() != ',') line += ',';
        line += "platform:linux,";
      }
      out += line;
      out += '\n';
    }
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    return out;
  }();
  return text.c_str();
}
