// An SDL virtual joystick with a controller mapping for its GUID, so the
// runner's gamepad slots see a real extended pad: buttons and axes set here
// show at the next gamepad update.
#pragma once

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>

namespace pad_test {

// The virtual pad's SDL button and axis numbers, as its mapping names them.
enum : int { kPadA = 0, kPadDpadUp = 11, kPadDpadDown = 12, kPadDpadLeft = 13, kPadDpadRight = 14 };
enum : int { kPadLeftX = 0, kPadLeftY = 1 };

class VirtualPad {
 public:
  explicit VirtualPad(const std::string& name, const std::string& mappingExtra = "") {
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    // Under a test's hidden window SDL would drop the pad's input as
    // arriving in the background.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = 6;
    desc.nbuttons = 15;
    desc.name = name.c_str();
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    EXPECT_GE(index, 0) << SDL_GetError();
    char guid[33];
    SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(index), guid, sizeof guid);
    const std::string mapping =
        std::string(guid) + "," + name + mappingExtra +
        ",a:b0,b:b1,x:b2,y:b3,back:b4,guide:b5,start:b6,leftstick:b7,rightstick:b8,"
        "leftshoulder:b9,rightshoulder:b10,dpup:b11,dpdown:b12,dpleft:b13,dpright:b14,"
        "leftx:a0,lefty:a1,rightx:a2,righty:a3,lefttrigger:+a4,righttrigger:+a5,";
    EXPECT_GE(SDL_GameControllerAddMapping(mapping.c_str()), 0) << SDL_GetError();
    m_joystick = SDL_JoystickOpen(index);
    EXPECT_NE(m_joystick, nullptr) << SDL_GetError();
  }
  ~VirtualPad() { Detach(); }
  VirtualPad(const VirtualPad&) = delete;
  VirtualPad& operator=(const VirtualPad&) = delete;

  void Button(int button, bool down) { SDL_JoystickSetVirtualButton(m_joystick, button, down ? 1 : 0); }
  // A share of the axis's travel, -1 to 1.
  void Axis(int axis, double share) {
    SDL_JoystickSetVirtualAxis(m_joystick, axis, static_cast<Sint16>(share * 32767));
  }
  void Detach() {
    if (m_joystick == nullptr) return;
    const SDL_JoystickID id = SDL_JoystickInstanceID(m_joystick);
    SDL_JoystickClose(m_joystick);
    m_joystick = nullptr;
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
      if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
  }

 private:
  SDL_Joystick* m_joystick = nullptr;
};

}  // namespace pad_test
