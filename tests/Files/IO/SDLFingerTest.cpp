// Fingers on the game window reach touch devices 1-9 in the order they
// touch, each counted once: SDL's mouse made up from a finger, and its
// finger made up from the mouse, never reach a second device. Synthetic SDL
// events on an offscreen window of 640 by 480 pixels.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "Files/IO/InputState.h"
#include "Files/IO/PlatformInput.h"
#include "Files/IO/SDLInputSource.h"

namespace {

constexpr SDL_TouchID kScreen = 7;

class SDLFingerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InputState_Reset();
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    m_window = SDL_CreateWindow("fingers", 0, 0, 640, 480, SDL_WINDOW_HIDDEN);
    ASSERT_NE(m_window, nullptr) << SDL_GetError();
    InputSource_Set(&m_source);
  }
  void TearDown() override {
    InputSource_Set(nullptr);
    SDL_DestroyWindow(m_window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    InputState_Reset();
  }
  SDL_Event Finger(uint32_t type, SDL_FingerID finger, float x, float y, SDL_TouchID touch = kScreen) {
    SDL_Event event = {};
    event.type = type;
    event.tfinger.touchId = touch;
    event.tfinger.fingerId = finger;
    event.tfinger.x = x;
    event.tfinger.y = y;
    event.tfinger.windowID = SDL_GetWindowID(m_window);
    return event;
  }
  void Take(const SDL_Event& event) { EXPECT_TRUE(m_source.Take(event)); }
  // One step's copy of the staging state.
  void Step() {
    IO_ClearStepEdges();
    m_source.Deliver();
    PlatformInput_UpdateEvents();
    IO_UpdateM();
  }

  SDL_Window* m_window = nullptr;
  SDLInputSource m_source;
};

TEST_F(SDLFingerTest, FingersTakeDevicesInTouchOrderAndFreeThemOnRelease) {
  Take(Finger(SDL_FINGERDOWN, 100, 0.5f, 0.25f));
  Take(Finger(SDL_FINGERDOWN, 55, 0.25f, 0.5f));
  Step();
  EXPECT_FALSE(IO_Button_Down(1, 0));
  EXPECT_TRUE(IO_Button_Pressed(1, 1));
  EXPECT_TRUE(IO_Button_Pressed(1, 2));
  EXPECT_EQ(IO_Mouse_X(1), 320);
  EXPECT_EQ(IO_Mouse_Y(1), 120);
  EXPECT_EQ(IO_Mouse_X(2), 160);
  EXPECT_EQ(IO_Mouse_Y(2), 240);
  EXPECT_EQ(IO_PointerEvents()[1].state, int32_t(0x80000003u));
  EXPECT_EQ(IO_PointerEvents()[0].state, 0);

  Take(Finger(SDL_FINGERMOTION, 55, 0.75f, 0.5f));
  Take(Finger(SDL_FINGERUP, 100, 0.5f, 0.5f));
  Step();
  EXPECT_TRUE(IO_Button_Released(1, 1));
  EXPECT_FALSE(IO_Button_Down(1, 1));
  EXPECT_TRUE(IO_Button_Down(1, 2));
  EXPECT_FALSE(IO_Button_Pressed(1, 2));
  EXPECT_EQ(IO_Mouse_X(2), 480);
  EXPECT_EQ(IO_PointerEvents()[2].state, int32_t(0x80000002u));

  // The freed device goes to the next finger; the held one keeps its own.
  Take(Finger(SDL_FINGERDOWN, 9, 0.0f, 0.0f));
  Step();
  EXPECT_TRUE(IO_Button_Pressed(1, 1));
  EXPECT_TRUE(IO_Button_Down(1, 2));
  EXPECT_FALSE(IO_Button_Down(1, 3));
}

TEST_F(SDLFingerTest, ATenthFingerAndUnknownFingersAreIgnored) {
  for (SDL_FingerID finger = 1; finger <= 10; ++finger) Take(Finger(SDL_FINGERDOWN, finger, 0.1f, 0.1f));
  Take(Finger(SDL_FINGERUP, 99, 0.1f, 0.1f));      // never went down
  Take(Finger(SDL_FINGERMOTION, 98, 0.9f, 0.9f));  // never went down
  Step();
  for (int device = 1; device < kInputDeviceCount; ++device) EXPECT_TRUE(IO_Button_Down(1, device)) << device;
  EXPECT_FALSE(IO_Button_Down(1, 0));
  // The tenth lifting touches nobody's device.
  Take(Finger(SDL_FINGERUP, 10, 0.1f, 0.1f));
  Step();
  for (int device = 1; device < kInputDeviceCount; ++device) EXPECT_TRUE(IO_Button_Down(1, device)) << device;
  // The same finger id on another touch screen is another finger.
  Take(Finger(SDL_FINGERUP, 1, 0.1f, 0.1f, kScreen + 1));
  Step();
  EXPECT_TRUE(IO_Button_Down(1, 1));
}

TEST_F(SDLFingerTest, EventsSdlMakesUpAreNotCountedTwice) {
  SDL_Event press = {};
  press.type = SDL_MOUSEBUTTONDOWN;
  press.button.which = SDL_TOUCH_MOUSEID;
  press.button.button = SDL_BUTTON_LEFT;
  press.button.x = 10;
  SDL_Event motion = {};
  motion.type = SDL_MOUSEMOTION;
  motion.motion.which = SDL_TOUCH_MOUSEID;
  motion.motion.x = 30;
  Take(Finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f));
  Take(press);
  Take(motion);
  // A real mouse press, with the finger SDL makes up from it.
  SDL_Event mouse = press;
  mouse.button.which = 0;
  mouse.button.x = 5;
  mouse.button.y = 6;
  Take(mouse);
  Take(Finger(SDL_FINGERDOWN, 0, 0.1f, 0.1f, SDL_MOUSE_TOUCHID));
  Step();
  EXPECT_TRUE(IO_Button_Pressed(1, 0));
  EXPECT_EQ(IO_Mouse_X(0), 5);
  EXPECT_TRUE(IO_Button_Pressed(1, 1));
  EXPECT_EQ(IO_Mouse_X(1), 320);
  EXPECT_FALSE(IO_Button_Down(1, 2));
}

TEST_F(SDLFingerTest, ATapBetweenTwoStepsShowsItsPressThenItsRelease) {
  Take(Finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f));
  Take(Finger(SDL_FINGERUP, 1, 0.5f, 0.5f));
  Step();
  EXPECT_TRUE(IO_Button_Pressed(1, 1));
  EXPECT_TRUE(IO_Button_Down(1, 1));
  EXPECT_FALSE(IO_Button_Released(1, 1));
  EXPECT_EQ(IO_PointerEvents()[1].state, int32_t(0x80000003u));
  Step();
  EXPECT_FALSE(IO_Button_Down(1, 1));
  EXPECT_TRUE(IO_Button_Released(1, 1));
  EXPECT_EQ(IO_PointerEvents()[1].state, 0);
  // The finger's device is free again for the next finger.
  Take(Finger(SDL_FINGERDOWN, 2, 0.5f, 0.5f));
  Step();
  EXPECT_TRUE(IO_Button_Pressed(1, 1));
}

}  // namespace
