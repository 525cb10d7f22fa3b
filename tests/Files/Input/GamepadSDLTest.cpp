// SDL's controllers in the four slots, driven by virtual joysticks: the
// profiles, the code translation, connection order and the events.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "Files/Input/GamePad.h"
#include "Files/Input/GamepadBackend.h"
#include "tests/Files/Input/GamepadTestSupport.h"

namespace {

using gamepad_test::PadEvent;
using gamepad_test::TakeEvents;

// Attaches virtual SDL joysticks, changes their buttons and axes, and checks what the gamepad
// slots show after the next GamepadUpdateM(). Codes such as 32769 (0x8001) are first translated
// for a slot into that pad's own button or axis index, and the index is then read from the
// KZGamePad. Connection changes come back through TakeEvents(). SetUp() runs GamepadInitM() before
// a pad is attached, and since pads are locals of the test body they are gone before TearDown()
// calls GamepadQuitM().
constexpr int kButtonA = 0, kRightStick = 8, kDpadUp = 11;
constexpr int kLeftX = 0, kLeftTrigger = 4;

// A virtual joystick with a mapping for its GUID; with triggers it is an
// extended pad, without them a standard one.
class VirtualPad {
 public:
  VirtualPad(const char* name, bool triggers, bool rightStick = true) {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = triggers ? 6 : 0;
    desc.nbuttons = 15;
    desc.name = name;
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    EXPECT_GE(index, 0) << SDL_GetError();
    char guid[33];
    SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(index), guid, sizeof guid);
    // SDL finds a mapping by the GUID that starts the text. The right stick button is left out
    // here so that a pad can lack it in its mapping while the joystick still has all 15 buttons.
    std::string mapping = std::string(guid) + "," + name +
                          ",a:b0,b:b1,x:b2,y:b3,back:b4,guide:b5,start:b6,leftstick:b7,"
                          "leftshoulder:b9,rightshoulder:b10,dpup:b11,dpdown:b12,dpleft:b13,dpright:b14,";
    if (rightStick) mapping += "rightstick:b8,";
    // The plus sign takes only the upper half of the axis, so a trigger whose axis rests at 0
    // reads as released and 32767 as fully pressed.
    if (triggers) mapping += "leftx:a0,lefty:a1,rightx:a2,righty:a3,lefttrigger:+a4,righttrigger:+a5,";
    // SDL returns 1 for a new mapping and 0 for an updated one; only -1 is an error.
    EXPECT_GE(SDL_GameControllerAddMapping(mapping.c_str()), 0) << SDL_GetError();
    m_joystick = SDL_JoystickOpen(index);
    EXPECT_NE(m_joystick, nullptr) << SDL_GetError();
  }
  ~VirtualPad() { Detach(); }

  void Button(int button, bool down) { SDL_JoystickSetVirtualButton(m_joystick, button, down ? 1 : 0); }
  void Axis(int axis, Sint16 value) { SDL_JoystickSetVirtualAxis(m_joystick, axis, value); }
  SDL_JoystickID Id() const { return SDL_JoystickInstanceID(m_joystick); }
  void Detach() {
    // A test may detach a pad early; the destructor's second call then does nothing.
    if (m_joystick == nullptr) return;
    // The instance id has to be read before the handle is closed. It also finds the device again
    // below, as device indices shift when another joystick goes.
    const SDL_JoystickID id = SDL_JoystickInstanceID(m_joystick);
    SDL_JoystickClose(m_joystick);
    m_joystick = nullptr;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
      if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
    }
  }

 private:
  SDL_Joystick* m_joystick = nullptr;
};

class SdlGamepads : public ::testing::Test {
 protected:
  void SetUp() override {
    gamepad_test::ResetGamepads();
    GamepadInitM();
  }
  void TearDown() override {
    GamepadQuitM();
    gamepad_test::ResetGamepads();
  }

  static const KZGamePad& Pad(int slot) { return *KZGamePad::Get(slot); }
  static bool Check(int slot, int code) { return Pad(slot).ButtonDown(TranslateGamepadButtonM(slot, code)); }
};

TEST_F(SdlGamepads, WithoutControllersFourSlotsReadEmpty) {
  GamepadUpdateM();
  ASSERT_EQ(KZGamePad::msGamePadCount, 4);
  for (int slot = 0; slot < 4; ++slot) {
    SCOPED_TRACE(slot);
    EXPECT_FALSE(Pad(slot).Connected());
    EXPECT_EQ(Pad(slot).ButtonCount(), 0);
    EXPECT_EQ(Pad(slot).AxisCount(), 0);
    EXPECT_EQ(TranslateGamepadButtonM(slot, 32769), -1);
  }
  EXPECT_TRUE(TakeEvents().empty());
}

TEST_F(SdlGamepads, AnExtendedPadIsDiscoveredAndReadThroughItsSlots) {
  VirtualPad pad("Extended Pad", true);
  GamepadUpdateM();
  EXPECT_EQ(TakeEvents(), (std::vector<PadEvent>{{kGamepadEventSubtype, "gamepad discovered", 0}}));
  EXPECT_EQ(Pad(0).ButtonCount(), 26);
  EXPECT_EQ(Pad(0).AxisCount(), 4);
  EXPECT_STREQ(Pad(0).Description(), "Extended Pad");

  pad.Button(kButtonA, true);
  pad.Axis(kLeftX, 32767);
  pad.Axis(kLeftTrigger, 32767);
  GamepadUpdateM();
  EXPECT_EQ(TranslateGamepadButtonM(0, 32769), 11);
  EXPECT_TRUE(Check(0, 32769));
  EXPECT_TRUE(Pad(0).ButtonPressed(TranslateGamepadButtonM(0, 32769)));
  EXPECT_TRUE(Check(0, 0));
  EXPECT_FLOAT_EQ(Pad(0).ButtonValue(TranslateGamepadButtonM(0, 32775)), 1.0f);
  EXPECT_FLOAT_EQ(Pad(0).AxisValue(TranslateGamepadAxisM(0, 32785)), 1.0f);
  EXPECT_FALSE(Check(0, 32770));

  pad.Button(kButtonA, false);
  GamepadUpdateM();
  EXPECT_TRUE(Pad(0).ButtonReleased(TranslateGamepadButtonM(0, 32769)));
  EXPECT_TRUE(TakeEvents().empty());
}

TEST_F(SdlGamepads, AStandardPadHasNoTriggersOrAxes) {
  VirtualPad pad("Standard Pad", false);
  // Pressed before the first poll, so the poll that discovers the pad must also read its state.
  pad.Button(kDpadUp, true);
  GamepadUpdateM();
  EXPECT_EQ(Pad(0).ButtonCount(), 21);
  EXPECT_EQ(Pad(0).AxisCount(), 0);
  EXPECT_TRUE(Check(0, 32781));
  for (const int code : {32775, 32776}) EXPECT_EQ(TranslateGamepadButtonM(0, code), -1) << code;
  for (int code = 32785; code <= 32790; ++code) {
    EXPECT_EQ(TranslateGamepadAxisM(0, code), -1) << code;
    // The translation gives -1, and an axis index of -1 reads 0.
    EXPECT_FLOAT_EQ(Pad(0).AxisValue(TranslateGamepadAxisM(0, code)), 0.0f);
  }
  // A plain index such as 5 passes through unchanged. 0x8011 is 32785, an axis code, so it gives
  // no button; device 4 is past the last slot and slot 1 is empty.
  const struct {
    int device, code, expected;
  } cases[] = {{0, 5, 5}, {0, 0x8000, -1}, {0, 0x8011, -1}, {0, 0x800A, 6}, {4, 0x8001, -1}, {1, 0x8001, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.device << " " << c.code);
    EXPECT_EQ(TranslateGamepadButtonM(c.device, c.code), c.expected);
  }
}

TEST_F(SdlGamepads, WhenTheFirstPadGoesTheSecondMovesDown) {
  VirtualPad first("First Pad", true);
  VirtualPad second("Second Pad", true, false);
  GamepadUpdateM();
  EXPECT_EQ(TakeEvents(), (std::vector<PadEvent>{{kGamepadEventSubtype, "gamepad discovered", 0},
                                                 {kGamepadEventSubtype, "gamepad discovered", 1}}));
  first.Button(kRightStick, true);
  second.Button(kButtonA, true);
  GamepadUpdateM();
  EXPECT_TRUE(Check(0, 32780));
  EXPECT_FALSE(Check(1, 32780)) << "a slot the second pad lacks reads 0, not the first pad's value";
  EXPECT_TRUE(Check(1, 32769));

  first.Detach();
  GamepadUpdateM();
  // The loss is reported for slot 1: the second pad moved down to slot 0, and slot 1 is the one
  // left empty.
  EXPECT_EQ(TakeEvents(), (std::vector<PadEvent>{{kGamepadEventSubtype, "gamepad lost", 1}}));
  EXPECT_TRUE(Check(0, 32769));
  EXPECT_FALSE(Pad(1).Connected());
}

// A press and release that both come between two polls, as SDL's event
// queue reports them: the button reads held and pressed at the next poll
// and released at the one after.
TEST_F(SdlGamepads, APressAndReleaseBetweenTwoPollsIsNotLost) {
  VirtualPad pad("Extended Pad", true);
  GamepadUpdateM();
  TakeEvents();
  // The events go straight into SDL's queue and leave the controller's own state released, so the
  // press can be seen only through them.
  for (const Uint32 type : {SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLERBUTTONUP}) {
    SDL_Event event{};
    event.type = type;
    event.cbutton.which = pad.Id();
    event.cbutton.button = SDL_CONTROLLER_BUTTON_START;
    event.cbutton.state = type == SDL_CONTROLLERBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
  }
  // Translated after the first poll, since an empty slot gives -1.
  const int start = TranslateGamepadButtonM(0, 0x800A);
  GamepadUpdateM();
  EXPECT_TRUE(Pad(0).ButtonDown(start));
  EXPECT_TRUE(Pad(0).ButtonPressed(start));
  EXPECT_FALSE(Check(0, 32769));  // other buttons untouched
  GamepadUpdateM();
  EXPECT_FALSE(Pad(0).ButtonDown(start));
  EXPECT_TRUE(Pad(0).ButtonReleased(start));
  // The released edge lasts for one poll.
  GamepadUpdateM();
  EXPECT_FALSE(Pad(0).ButtonReleased(start));
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

}  // namespace
