/*
 * Drives the per-step input state from a scripted source and checks what the IO_ queries answer.
 * Tests queue events on the fake source, then Step() clears the old edges, delivers the queue and
 * folds it into the state that the queries read. Other tests set text, buttons or the key map
 * directly. The state is global, so the fixture resets it before and after each of its tests.
 */
#include <SDL2/SDL_scancode.h>
#include <gtest/gtest.h>

#include <string>

#include "Files/IO/FakeInputSource.h"
#include "Files/IO/InputState.h"
#include "Files/IO/PlatformInput.h"

namespace {

class InputStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InputState_Reset();
    InputSource_Set(&m_source);
  }
  void TearDown() override {
    // The global source pointer is cleared first, since m_source dies with the fixture.
    InputSource_Set(nullptr);
    InputState_Reset();
  }
  // What the step start does with the platform's state.
  void Step() {
    // Edges are cleared before the update; cleared after it, they would be gone before a test
    // could read them.
    IO_ClearStepEdges();
    InputSource_Get()->Deliver();
    IO_UpdateM();
  }
  FakeInputSource m_source;
};

TEST_F(InputStateTest, KeyPressedAndReleasedBetweenStepsShowsBothEdgesButNotDown) {
  m_source.Press(SDL_SCANCODE_A, 'a', "a");
  m_source.KeyUp(SDL_SCANCODE_A, 'a');
  Step();
  EXPECT_TRUE(IO_Key_Pressed(65));
  EXPECT_TRUE(IO_Key_Released(65));
  EXPECT_FALSE(IO_Key_Down(65));
  // No event arrives for this step, so it shows that edges last a single step.
  Step();
  EXPECT_FALSE(IO_Key_Pressed(65));
  EXPECT_FALSE(IO_Key_Released(65));
}

TEST_F(InputStateTest, KeyHeldAcrossClearIsDownAgainWithoutPressedEdge) {
  m_source.Press(SDL_SCANCODE_B, 'b', "b");
  Step();
  ASSERT_TRUE(IO_Key_Pressed(66));
  IO_Clear();
  EXPECT_FALSE(IO_Key_Down(66));
  EXPECT_EQ(IO_Key_Last_Get(), 0);
  // Nothing new is queued here. The key comes back from the platform's own copy, which IO_Clear
  // leaves alone, and without a new press there is no edge.
  Step();
  EXPECT_TRUE(IO_Key_Down(66));
  EXPECT_FALSE(IO_Key_Pressed(66));
}

TEST_F(InputStateTest, HighestHeldButtonIsCurrentAndBecomesLastAtTheNextStep) {
  m_source.ButtonDown(1);
  m_source.ButtonDown(3);
  Step();
  EXPECT_TRUE(IO_Button_Down(1, 0));
  EXPECT_TRUE(IO_Button_Down(3, 0));
  EXPECT_TRUE(IO_Button_Pressed(3, 0));
  EXPECT_EQ(IO_Button_Current_Get(0), 3);
  Step();
  // The button that was current in the step before, 3, is taken over as the last one.
  EXPECT_EQ(IO_Button_Last_Get(0), 3);
  EXPECT_FALSE(IO_Button_Pressed(3, 0));
  m_source.ButtonUp(3);
  Step();
  EXPECT_TRUE(IO_Button_Released(3, 0));
  // Button 1 was held all along, so it becomes current once 3 is up.
  EXPECT_EQ(IO_Button_Current_Get(0), 1);
}

// A press and release that both arrive before one step: the button shows
// down and pressed in that step and released in the next, for the mouse's
// buttons and for a finger of a touch device; a held button released and
// pressed again between steps shows a new press.
TEST_F(InputStateTest, AButtonPressShorterThanAStepShowsItsEdgesInTwoSteps) {
  struct Case {
    const char* name;
    int device, button;
    bool heldBefore;
  };
  const Case cases[] = {
      {"left click", 0, 1, false},
      {"right click", 0, 2, false},
      {"extra button", 0, 5, false},
      {"tap on touch device 1", 1, 1, false},
      {"tap on touch device 9", 9, 1, false},
      {"held left, let go and pressed again", 0, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share the global state, so each one starts from a reset.
    InputState_Reset();
    auto queue = [&](PlatformInputEvent::Kind kind) {
      PlatformInputEvent event;
      event.kind = kind;
      event.device = c.device;
      event.button = c.button;
      event.x = 12;
      event.y = 34;
      m_source.Queue(event);
    };
    if (c.heldBefore) {
      queue(PlatformInputEvent::ButtonDown);
      Step();
      // The second step lets the first press edge pass, so a pressed edge seen later can come only
      // from the second press.
      Step();
      queue(PlatformInputEvent::ButtonUp);
      queue(PlatformInputEvent::ButtonDown);
      queue(PlatformInputEvent::ButtonUp);
    } else {
      queue(PlatformInputEvent::ButtonDown);
      queue(PlatformInputEvent::ButtonUp);
    }
    Step();
    EXPECT_TRUE(IO_Button_Down(c.button, c.device));
    EXPECT_TRUE(IO_Button_Pressed(c.button, c.device));
    // The release waits for the next step, so even a very short click is down for one whole step.
    // In the held case the earlier release is not shown here either.
    EXPECT_FALSE(IO_Button_Released(c.button, c.device));
    EXPECT_EQ(IO_Button_Current_Get(c.device), c.button);
    EXPECT_EQ(IO_Mouse_X(c.device), 12);
    Step();
    EXPECT_FALSE(IO_Button_Down(c.button, c.device));
    EXPECT_FALSE(IO_Button_Pressed(c.button, c.device));
    EXPECT_TRUE(IO_Button_Released(c.button, c.device));
    EXPECT_EQ(IO_Button_Current_Get(c.device), 0);
    Step();
    EXPECT_FALSE(IO_Button_Down(c.button, c.device));
    EXPECT_FALSE(IO_Button_Released(c.button, c.device));
  }
}

TEST_F(InputStateTest, WheelUpWinsOverDownInOneStepAndLastsOneStep) {
  m_source.Wheel(0, 1);
  m_source.Wheel(0.5f, -1);
  Step();
  EXPECT_TRUE(IO_Wheel_Up(0));
  EXPECT_FALSE(IO_Wheel_Down(0));
  EXPECT_FLOAT_EQ(IO_Wheel_X(0), 0.5f);
  // The amount is that of the last event, not a sum: 1 and -1 would give 0.
  EXPECT_FLOAT_EQ(IO_Wheel_Y(0), -1.0f);
  Step();
  EXPECT_FALSE(IO_Wheel_Up(0));
  EXPECT_FLOAT_EQ(IO_Wheel_Y(0), 0.0f);
  m_source.Wheel(3, 0);  // sideways only: neither direction
  Step();
  EXPECT_FALSE(IO_Wheel_Up(0));
  EXPECT_FALSE(IO_Wheel_Down(0));
  EXPECT_FLOAT_EQ(IO_Wheel_X(0), 3.0f);
}

TEST_F(InputStateTest, TextSetKeepsTheFirst1024CodePoints) {
  std::string text;
  // Each é is one code point in two bytes, so the kept text is 1024 code points but 1025 bytes. A
  // limit counted in bytes would split the é.
  for (int i = 0; i < 2000; ++i) text += i < 1023 ? "x" : "\xC3\xA9";  // 'é' from 1023 on
  IO_String_Set(text.c_str());
  EXPECT_EQ(IO_String_Length(), 1024);
  const std::string kept = IO_String_Get();
  EXPECT_EQ(kept, std::string(1023, 'x') + "\xC3\xA9");
  IO_String_Set(nullptr);
  EXPECT_EQ(IO_String_Length(), 0);
  EXPECT_STREQ(IO_String_Get(), "");
}

TEST_F(InputStateTest, TextSetEndsAtASequenceThatDecodesToNull) {
  // The bytes C0 80 end the text as a zero byte would, so cd is lost. The literal is split because
  // c and d would otherwise be read as more hex digits of the escape.
  IO_String_Set(
      "ab\xC0\x80"
      "cd");
  EXPECT_EQ(IO_String_Length(), 2);
  EXPECT_STREQ(IO_String_Get(), "ab");
  PlatformInput_AppendText('z');
  Step();
  EXPECT_STREQ(IO_String_Get(), "abz");
}

TEST_F(InputStateTest, TypingIntoAFullTextStopsAppendingButStillDeletes) {
  IO_String_Set(std::string(1024, 'k').c_str());
  PlatformInput_AppendText('z');
  Step();
  EXPECT_EQ(IO_String_Length(), 1024);
  EXPECT_EQ(std::string(IO_String_Get()), std::string(1024, 'k'));
  // Code 127 deletes the last character, which makes room for the z: 1024 - 1 + 1 is 1024 again.
  PlatformInput_AppendText(127);
  PlatformInput_AppendText('z');
  Step();
  EXPECT_EQ(std::string(IO_String_Get()), std::string(1023, 'k') + "z");
}

TEST_F(InputStateTest, Key255GetsItsStateFromThePlatformCopy) {
  // A is mapped to 255, so its press lands there and 65 stays up.
  IO_Keymap_Set(65, 255);
  m_source.Press(SDL_SCANCODE_A, 'a', nullptr);
  Step();
  EXPECT_TRUE(IO_Key_Down(255));
  EXPECT_TRUE(IO_Key_Pressed(255));
  EXPECT_FALSE(IO_Key_Down(65));
}

// The arguments sit just past the ends or below zero: keys end at 255, buttons at 5 and devices at
// 9. The key map hands an unknown key back unchanged.
TEST_F(InputStateTest, OutOfRangeArgumentsReadNeutralAndChangeNothing) {
  EXPECT_FALSE(IO_Key_Down(256));
  EXPECT_FALSE(IO_Key_Down(-1));
  EXPECT_EQ(IO_Keymap_Get(300), 300);
  EXPECT_EQ(IO_Keymap_Get(-5), -5);
  IO_Keymap_Set(300, 1);
  EXPECT_FALSE(IO_Button_Down(6, 0));
  EXPECT_FALSE(IO_Button_Down(1, 10));
  EXPECT_EQ(IO_Button_Current_Get(10), 0);
  EXPECT_FALSE(IO_Wheel_Up(-1));
  EXPECT_FLOAT_EQ(IO_Wheel_Y(10), 0.0f);
  IO_Key_Current_Set(256);
  EXPECT_EQ(IO_Key_Current_Get(), 0);
  IO_Button_Last_Set(6, 0);
  EXPECT_EQ(IO_Button_Last_Get(0), 0);
}

TEST(InputKeyCodes, OverlayCodesCoverTheEditingAndNavigationKeysOnly) {
  // An overlay of 0 means that the key has no overlay code. No fixed offset would do for the
  // arrows: 38 gives 515 but 39 gives 514.
  struct Case {
    int key, overlay;
  } const cases[] = {{8, 523},  {13, 525}, {27, 526}, {33, 517}, {34, 518}, {35, 520}, {36, 519},
                     {37, 513}, {38, 515}, {39, 514}, {40, 516}, {45, 521}, {46, 522}, {0, 0},
                     {9, 0},    {32, 0},   {65, 0},   {255, 0},  {-1, 0},   {301, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(IO_KeycodeToImGuiKeycode(c.key), c.overlay);
  }
}

TEST_F(InputStateTest, ClearLeavesOtherDevicesAndTheKeyMap) {
  IO_Keymap_Set(70, 71);
  // The arguments are button, then device. Button 2 goes down on devices 1 and 0, and IO_Clear
  // lifts it on device 0 alone.
  IO_Button_Or_Down(2, 1, true);
  IO_Button_Or_Down(2, 0, true);
  IO_String_Set("abc");
  IO_Clear();
  EXPECT_TRUE(IO_Button_Down(2, 1));
  EXPECT_FALSE(IO_Button_Down(2, 0));
  EXPECT_EQ(IO_Keymap_Get(70), 71);
  EXPECT_STREQ(IO_String_Get(), "");
  IO_Keymap_Clear();
  EXPECT_EQ(IO_Keymap_Get(70), 70);
}

TEST_F(InputStateTest, PointerRecordShowsANewPressThenAHeldPointer) {
  m_source.MoveTo(30, 40);
  m_source.ButtonDown(1);
  // Delivery and publication are called by hand, as the pointer records do not need IO_UpdateM.
  InputSource_Get()->Deliver();
  PlatformInput_UpdateEvents();
  // The lowest bit marks a new press and is gone at the next publication, so the 3 at the end
  // falls to 2 while the button is held.
  EXPECT_EQ(IO_PointerEvents()[0].state, int32_t(0x80000003u));
  EXPECT_EQ(IO_PointerEvents()[0].x, 30);
  PlatformInput_UpdateEvents();
  EXPECT_EQ(IO_PointerEvents()[0].state, int32_t(0x80000002u));
  m_source.ButtonUp(1);
  InputSource_Get()->Deliver();
  PlatformInput_UpdateEvents();
  EXPECT_EQ(IO_PointerEvents()[0].state, 0);
  // A click between two publications is still a new press, once.
  m_source.ButtonDown(1);
  m_source.ButtonUp(1);
  InputSource_Get()->Deliver();
  PlatformInput_UpdateEvents();
  EXPECT_EQ(IO_PointerEvents()[0].state, int32_t(0x80000003u));
  PlatformInput_UpdateEvents();
  EXPECT_EQ(IO_PointerEvents()[0].state, 0);
}

}  // namespace
