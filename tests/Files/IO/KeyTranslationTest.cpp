/*
 * Checks how SDL keys, text, mouse buttons and wheel turns become the runner's key codes, edges
 * and typed text. One fixture plays the same sessions against two sources, picked by its bool
 * parameter: the fake source takes scripted calls, while the SDL source takes events that went
 * through SDL's queue. Key(), Text() and Button() hide the difference, and Step() brings both
 * paths to the same queries. The input state is global, so it is reset around each session.
 */
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Files/IO/FakeInputSource.h"
#include "Files/IO/InputState.h"
#include "Files/IO/KeyTranslation.h"
#include "Files/IO/PlatformInput.h"
#include "Files/IO/SDLInputSource.h"

namespace {

TEST(KeyTranslation, ScancodesGiveTheRunnerCodesWithTheirOddities) {
  // Code 0 means that there is no runner code, as for F13 and for scancodes outside SDL's range.
  // Codes are not unique: minus and keypad minus both give 109.
  struct Case {
    int scancode;
    int code;
  } const cases[] = {
      {SDL_SCANCODE_A, 65},      {SDL_SCANCODE_Z, 90},        {SDL_SCANCODE_0, 48},
      {SDL_SCANCODE_9, 57},      {SDL_SCANCODE_F1, 112},      {SDL_SCANCODE_F12, 123},
      {SDL_SCANCODE_LEFT, 37},   {SDL_SCANCODE_UP, 38},       {SDL_SCANCODE_RIGHT, 39},
      {SDL_SCANCODE_DOWN, 40},   {SDL_SCANCODE_MINUS, 109},   {SDL_SCANCODE_KP_MINUS, 109},
      {SDL_SCANCODE_EQUALS, 24}, {SDL_SCANCODE_GRAVE, 50},    {SDL_SCANCODE_BACKSPACE, 8},
      {SDL_SCANCODE_DELETE, 46}, {SDL_SCANCODE_INSERT, 45},   {SDL_SCANCODE_KP_ENTER, 13},
      {SDL_SCANCODE_KP_0, 96},   {SDL_SCANCODE_KP_9, 105},    {SDL_SCANCODE_SEMICOLON, 186},
      {SDL_SCANCODE_SLASH, 191}, {SDL_SCANCODE_PAGEDOWN, 34}, {SDL_SCANCODE_ESCAPE, 27},
      {SDL_SCANCODE_F13, 0},     {SDL_SCANCODE_CAPSLOCK, 0},  {-1, 0},
      {SDL_NUM_SCANCODES, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scancode);
    EXPECT_EQ(Input_KeyCodeForScancode(c.scancode), c.code);
  }
  // Letters follow the layout: the key at Q's place typing 'a' is A.
  EXPECT_EQ(Input_KeyCodeFor(SDL_SCANCODE_Q, 'a'), 65);
  // The symbol & is no letter, so the scancode decides and gives 49, the code of the digit 1.
  EXPECT_EQ(Input_KeyCodeFor(SDL_SCANCODE_1, '&'), 49);
}

// The same keyboard sessions, once scripted through the fake source and once
// as SDL events pushed through SDL's queue into the window's source.
class TranslationTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    InputState_Reset();
    if (UseSdl()) {
      // SDL's video subsystem brings up the event queue as well, which Push() needs.
      ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
      SDLInputSource_Install();
    } else {
      InputSource_Set(&m_fake);
    }
  }
  void TearDown() override {
    if (UseSdl()) {
      // Drops what the source still holds so that it cannot reach the next session; unlike m_fake,
      // this source is not a member made anew for each test.
      SDLInputSource_Main().Discard();
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    InputSource_Set(nullptr);
    InputState_Reset();
  }
  bool UseSdl() const { return GetParam(); }

  // SDL_PushEvent returns 0 when a filter drops the event and a negative number on failure, so
  // only 1 means that it was queued.
  void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }
  void Key(bool down, SDL_Scancode scancode, bool repeat = false) {
    if (!UseSdl()) {
      // The symbol comes from SDL's current layout for both sources, so a letter translates alike
      // in either.
      const int symbol = SDL_GetKeyFromScancode(scancode);
      down ? m_fake.KeyDown(scancode, symbol, repeat) : m_fake.KeyUp(scancode, symbol);
      return;
    }
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
    Push(event);
  }
  void Text(const char* text) {
    if (!UseSdl()) {
      m_fake.Type(text);
      return;
    }
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    // The event was zeroed and at most size - 1 bytes are copied, so the text stays terminated;
    // longer text is cut.
    std::strncpy(event.text.text, text, sizeof event.text.text - 1);
    Push(event);
  }
  // Both numbers are needed because the two sides count differently: the right button is 3 in SDL
  // and 2 for the runner.
  void Button(bool down, int sdlButton, int runnerButton) {
    if (!UseSdl()) {
      down ? m_fake.ButtonDown(runnerButton) : m_fake.ButtonUp(runnerButton);
      return;
    }
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.button = uint8_t(sdlButton);
    Push(event);
  }
  void Step() {
    // SDL's queue is emptied into the source first, because Deliver() can pass on only what Take()
    // has been given.
    if (UseSdl()) {
      SDL_Event event;
      while (SDL_PollEvent(&event)) SDLInputSource_Main().Take(event);
    }
    IO_ClearStepEdges();
    InputSource_Get()->Deliver();
    IO_UpdateM();
  }

  FakeInputSource m_fake;
};

TEST_P(TranslationTest, LettersGiveTheirCodeAndTypeWhatTheLayoutTypes) {
  Key(true, SDL_SCANCODE_A);
  Text("a");
  Step();
  EXPECT_TRUE(IO_Key_Pressed(65));
  EXPECT_STREQ(IO_String_Get(), "a");
  Key(false, SDL_SCANCODE_A);
  Key(true, SDL_SCANCODE_LSHIFT);
  Key(true, SDL_SCANCODE_A);
  Text("A");
  Key(false, SDL_SCANCODE_A);
  Key(false, SDL_SCANCODE_LSHIFT);
  Step();
  // A was released and pressed again within this one step, and the new press still shows its edge.
  EXPECT_TRUE(IO_Key_Pressed(65));
  EXPECT_STREQ(IO_String_Get(), "aA");
  EXPECT_EQ(IO_Char_Last_Get(), uint32_t('A'));
}

TEST_P(TranslationTest, AutoRepeatAppendsOnce) {
  Key(true, SDL_SCANCODE_X);
  Text("x");
  // Each repeat brings its text again, as a held key does. Text after a repeat is dropped, so x is
  // kept rather than xxxx.
  for (int i = 0; i < 3; ++i) {
    Key(true, SDL_SCANCODE_X, true);
    Text("x");
  }
  Step();
  EXPECT_STREQ(IO_String_Get(), "x");
  EXPECT_TRUE(IO_Key_Down(88));
  EXPECT_EQ(IO_Key_Current_Get(), 88);
}

TEST_P(TranslationTest, LeftShiftAlonePressesGenericAndSideAndReleasesBoth) {
  Key(true, SDL_SCANCODE_LSHIFT);
  Step();
  // One physical key drives two codes: 16 for shift on either side and 160 for the left one. 161
  // belongs to the right shift and stays up.
  EXPECT_TRUE(IO_Key_Pressed(16));
  EXPECT_TRUE(IO_Key_Pressed(160));
  EXPECT_FALSE(IO_Key_Down(161));
  Key(false, SDL_SCANCODE_LSHIFT);
  Step();
  EXPECT_TRUE(IO_Key_Released(16));
  EXPECT_TRUE(IO_Key_Released(160));
  EXPECT_FALSE(IO_Key_Down(16));
  EXPECT_EQ(IO_Key_Current_Get(), 0);
}

TEST_P(TranslationTest, ReleasingOneSideKeepsTheGenericKeyWhileTheOtherHoldsIt) {
  Key(true, SDL_SCANCODE_LCTRL);
  Key(true, SDL_SCANCODE_RCTRL);
  Key(false, SDL_SCANCODE_LCTRL);
  Step();
  // 17 stands for control on either side. The right one still holds it, so only the left code,
  // 162, shows a release.
  EXPECT_TRUE(IO_Key_Down(17));
  EXPECT_TRUE(IO_Key_Down(163));
  EXPECT_FALSE(IO_Key_Down(162));
  EXPECT_TRUE(IO_Key_Released(162));
}

TEST_P(TranslationTest, ParenthesisIsTypedAndBackspaceDeletes) {
  Key(true, SDL_SCANCODE_LSHIFT);
  Key(true, SDL_SCANCODE_9);
  Text("(");
  Key(false, SDL_SCANCODE_9);
  Key(true, SDL_SCANCODE_0);
  Text(")");
  Key(false, SDL_SCANCODE_0);
  Key(false, SDL_SCANCODE_LSHIFT);
  Step();
  EXPECT_STREQ(IO_String_Get(), "()");
  // Backspace deletes on its key press, with no text event, and still shows its own pressed edge.
  Key(true, SDL_SCANCODE_BACKSPACE);
  Step();
  EXPECT_STREQ(IO_String_Get(), "(");
  EXPECT_TRUE(IO_Key_Pressed(8));
  Key(true, SDL_SCANCODE_BACKSPACE, true);  // held: no second deletion
  Key(false, SDL_SCANCODE_BACKSPACE);
  Key(true, SDL_SCANCODE_RETURN);  // control characters are not stored
  Text("\r");
  Step();
  EXPECT_STREQ(IO_String_Get(), "(");
}

TEST_P(TranslationTest, AKeyWithoutARunnerCodeRecordsNoKeyButTypes) {
  // The key right of the full stop on a Brazilian keyboard types "/".
  Key(true, SDL_SCANCODE_INTERNATIONAL1);
  Text("/");
  // The repeat is recognised even though the key has no code, so one slash is kept instead of two.
  Key(true, SDL_SCANCODE_INTERNATIONAL1, true);
  Text("/");
  Key(false, SDL_SCANCODE_INTERNATIONAL1);
  Step();
  EXPECT_STREQ(IO_String_Get(), "/");
  EXPECT_EQ(IO_Char_Last_Get(), uint32_t('/'));
  // The loop starts at 0 because the "no code" value must not be recorded as a key either.
  for (int key = 0; key < kInputKeyCount; ++key) {
    ASSERT_FALSE(IO_Key_Down(key)) << key;
    ASSERT_FALSE(IO_Key_Pressed(key)) << key;
  }
}

TEST_P(TranslationTest, ControlClickStaysALeftClick) {
  Key(true, SDL_SCANCODE_LCTRL);
  Button(true, SDL_BUTTON_LEFT, 1);
  Step();
  EXPECT_TRUE(IO_Key_Down(17));
  EXPECT_TRUE(IO_Button_Pressed(1, 0));
  // Button 2 would be down here if control turned the click into a right click.
  EXPECT_FALSE(IO_Button_Down(2, 0));
  Button(false, SDL_BUTTON_LEFT, 1);
  Key(false, SDL_SCANCODE_LCTRL);
  Step();
  EXPECT_TRUE(IO_Button_Released(1, 0));
  EXPECT_FALSE(IO_Button_Released(2, 0));
}

TEST_P(TranslationTest, TextWithoutAKeyPressBeforeItIsNotKept) {
  // No Key() call comes first, so the text is dropped. Sessions that expect text must send the key
  // press before it.
  Text("q");
  Step();
  EXPECT_STREQ(IO_String_Get(), "");
}

TEST_P(TranslationTest, KeyMapAppliesToKeysButNotToModifiers) {
  IO_Keymap_Set(65, 66);
  // This entry is there to be ignored: shift still shows as 16, while A moves to 66.
  IO_Keymap_Set(16, 20);
  Key(true, SDL_SCANCODE_A);
  Key(true, SDL_SCANCODE_LSHIFT);
  Step();
  EXPECT_TRUE(IO_Key_Down(66));
  EXPECT_FALSE(IO_Key_Down(65));
  EXPECT_TRUE(IO_Key_Down(16));
}

INSTANTIATE_TEST_SUITE_P(Sources, TranslationTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           // The name tells which source a failing session ran against.
                           return std::string(info.param ? "Sdl" : "Fake");
                         });

TEST(SdlInputSource, MouseButtonsAndWheelArriveInRunnerTerms) {
  InputState_Reset();
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  // This source is not installed: Take() and Deliver() are called by hand and the result is read
  // from PlatformInput(), without a step.
  SDLInputSource source;
  SDL_Event event{};
  event.type = SDL_MOUSEBUTTONDOWN;
  event.button.button = SDL_BUTTON_RIGHT;
  event.button.x = 12;
  event.button.y = 34;
  EXPECT_TRUE(source.Take(event));
  // SDL_Event is a union, so fields left from the mouse event would show through in the wheel
  // event if it were not zeroed.
  event = SDL_Event{};
  event.type = SDL_MOUSEWHEEL;
  event.wheel.preciseY = 1;
  // A flipped wheel reverses the sign: preciseY 1 counts as -1, hence wheelDown below.
  event.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
  EXPECT_TRUE(source.Take(event));
  event = SDL_Event{};
  event.type = SDL_WINDOWEVENT;
  // False tells the caller that the source has no use for this event.
  EXPECT_FALSE(source.Take(event));
  source.Deliver();
  EXPECT_EQ(PlatformInput().buttons, 2);  // the right button is button 2
  EXPECT_EQ(PlatformInput().mouseX, 12);
  EXPECT_TRUE(PlatformInput().wheelDown);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  InputState_Reset();
}

}  // namespace
