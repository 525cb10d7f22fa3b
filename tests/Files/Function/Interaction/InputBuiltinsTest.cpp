// The keyboard, mouse and virtual-key built-ins over the step's input state,
// called by name as compiled scripts call them.
#include <SDL2/SDL.h>

#include <cstdint>

#include "Files/Base/Setting.h"
#include "Files/Function/Common/PlatformRegistration.h"
#include "Files/Function/Interaction/InputBuiltins.h"
#include "Files/Function/Misc/MiscFunctions.h"
#include "Files/Graphics/DesktopWindow.h"
#include "Files/IO/FakeInputSource.h"
#include "Files/IO/InputState.h"
#include "Files/Input/InputStep.h"
#include "Files/Input/VirtualKeys.h"
#include "Files/MainLoop/FrameLoop.h"
#include "Files/RoomDraw/RoomDrawHooks.h"
#include "Files/Step/StepHooks.h"
#include "Files/Variable/BuiltInVariables.h"
#include "Files/Variable/VariableAccess.h"
#include "tests/Files/Function/Common/BuiltinTestSupport.h"

namespace {

// Drives the keyboard, mouse and virtual-key built-ins from a fake input source and checks the
// answers scripts get. A test presses keys or moves the mouse on the source, calls IO_Start_Step
// to carry that into the step's state, and then reads it by built-in, by built-in variable or by
// the IO getters. The input state is global, so the fixture resets it on both sides of a test.
// Later tests cover handle limits, window pointers and the variable table, which is put back as it
// was found.
class InputBuiltins : public BuiltinTest {
 protected:
  void SetUp() override {
    BuiltinTest::SetUp();
    InitInteractionFunctions();
    InitQujaFunctions();
    InputState_Reset();
    InputStep_Reset();
    IO_Init();
    InputSource_Set(&m_source);
  }
  void TearDown() override {
    // The source is a member of the fixture and dies with it, so the global pointer to it is
    // dropped first.
    InputSource_Set(nullptr);
    IO_Quit();
    InputState_Reset();
    InputStep_Reset();
    Step_ResetHooks();
    RoomDraw_ResetHooks();
    FrameLoop_Hooks().ioRender = nullptr;
    BuiltinTest::TearDown();
  }
  FakeInputSource m_source;
};

TEST_F(InputBuiltins, KeyChecksAnswerThePseudoKeysAndNothingOutOfRange) {
  // Key 0 stands for no key and key 1 for any key, which is why their two columns are opposite.
  // 256 and -1 lie outside the key range and answer 0 in both states.
  struct Case {
    double key;
    double none, held;  // with no key held, with only 65 held
  } const cases[] = {{0, 1, 0}, {1, 0, 1}, {65, 0, 1}, {66, 0, 0}, {256, 0, 0}, {-1, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(Real("keyboard_check", {c.key}), c.none);
    EXPECT_EQ(Real("keyboard_check_direct", {c.key}), c.none);
    EXPECT_EQ(QJKZL_keyboard_check(int(c.key)), c.none != 0);
  }
  m_source.Press(SDL_SCANCODE_A, 'a', nullptr);
  // The press reaches the checks below through this step; the source alone changes nothing they
  // read.
  IO_Start_Step();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(Real("keyboard_check", {c.key}), c.held);
    EXPECT_EQ(Real("keyboard_check_pressed", {c.key}), c.held);
    // Nothing was released in this step, so the no-key question is the one that answers 1.
    EXPECT_EQ(Real("keyboard_check_released", {c.key}), c.key == 0 ? 1 : 0);
    EXPECT_EQ(Real("keyboard_check_direct", {c.key}), c.held);
    EXPECT_EQ(QJKZL_keyboard_check_direct(int(c.key)), c.held != 0);
  }
}

TEST_F(InputBuiltins, InjectedKeyPressShowsFromTheNextStep) {
  Real("keyboard_key_press", {70});
  // The injected press is held back until the next step starts, so a script that presses a key
  // does not see it down in the same step.
  EXPECT_EQ(Real("keyboard_check", {70}), 0);
  IO_Start_Step();
  EXPECT_EQ(Real("keyboard_check", {70}), 1);
  EXPECT_EQ(Real("keyboard_check_pressed", {70}), 1);
  Real("keyboard_key_release", {70});
  IO_Start_Step();
  EXPECT_EQ(Real("keyboard_check_released", {70}), 1);
  EXPECT_EQ(Real("keyboard_check", {70}), 0);
}

TEST_F(InputBuiltins, ButtonChecksAnswerThePseudoButtonsPerDevice) {
  // One button held on device 0 is enough for every row: -1 asks for any button and 0 for none.
  // Device 1 is idle and answers 1 to button 0, while device 10 does not exist and answers 0 even
  // to that.
  m_source.ButtonDown(3);
  IO_Start_Step();
  struct Case {
    const char* name;
    std::vector<double> args;
    double answer;
  } const cases[] = {
      {"mouse_check_button", {3}, 1},
      {"mouse_check_button", {-1}, 1},
      {"mouse_check_button", {0}, 0},
      {"mouse_check_button", {1}, 0},
      {"mouse_check_button", {6}, 0},
      {"mouse_check_button_pressed", {-1}, 1},
      {"mouse_check_button_released", {0}, 1},
      {"device_mouse_check_button", {0, 3}, 1},
      {"device_mouse_check_button", {1, 0}, 1},
      {"device_mouse_check_button", {10, 3}, 0},
      {"device_mouse_check_button", {10, 0}, 0},
      {"device_mouse_check_button", {10, -1}, 0},
      {"device_mouse_check_button_pressed", {0, 3}, 1},
      {"device_mouse_check_button_released", {0, 3}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.args[0]));
    std::vector<RValue> args;
    for (double n : c.args) args.push_back(Number(n));
    EXPECT_EQ(Call(c.name, args).val, c.answer);
  }
}

TEST_F(InputBuiltins, DevicePositionsAreTheWindowPositionAndZeroForUnknownDevices) {
  m_source.MoveTo(33, 44);
  IO_Start_Step();
  EXPECT_EQ(Real("device_mouse_x", {0}), 33);
  EXPECT_EQ(Real("device_mouse_y", {0}), 44);
  EXPECT_EQ(Real("device_mouse_x", {10}), 0);
  EXPECT_EQ(Real("device_mouse_y", {-1}), 0);
}

TEST_F(InputBuiltins, MouseClearOfAnyButtonClearsDeviceZeroOnly) {
  m_source.ButtonDown(1);
  m_source.ButtonDown(2);
  IO_Start_Step();
  // Sets button 1 down on device 1 straight in the step state, since the fake source's buttons
  // show up on device 0. It is the witness that clearing device 0 leaves other devices alone.
  IO_Button_Or_Down(1, 1, true);
  Real("mouse_clear", {-1});
  EXPECT_EQ(Real("mouse_check_button", {-1}), 0);
  EXPECT_TRUE(IO_Button_Down(1, 1));
  IO_Start_Step();  // still held: down again, without a new press
  // Clearing a single button leaves its neighbour down, unlike the -1 above.
  Real("mouse_clear", {2});
  EXPECT_EQ(Real("mouse_check_button", {1}), 1);
  EXPECT_EQ(Real("mouse_check_button", {2}), 0);
  EXPECT_EQ(Real("mouse_check_button_pressed", {1}), 0);
}

TEST_F(InputBuiltins, ClearsAndTheKeyMap) {
  m_source.Press(SDL_SCANCODE_Q, 'q', "q");
  m_source.Wheel(0, 1);
  IO_Start_Step();
  EXPECT_EQ(Real("mouse_wheel_up", {}), 1);
  EXPECT_EQ(Real("mouse_wheel_down", {}), 0);
  Real("keyboard_clear", {81});
  EXPECT_EQ(Real("keyboard_check", {81}), 0);
  // A key outside the range is accepted and clears nothing. The source still holds Q, so the next
  // step brings 81 back: a clear lasts until the state is next refreshed.
  Real("keyboard_clear", {999});
  IO_Start_Step();
  EXPECT_EQ(Real("keyboard_check", {81}), 1);
  // Clears the keys and the typed text together, so the "q" collected from the press is gone as
  // well.
  Real("io_clear", {});
  EXPECT_EQ(Real("keyboard_check", {1}), 0);
  EXPECT_STREQ(IO_String_Get(), "");
  Real("keyboard_set_map", {65, 66});
  EXPECT_EQ(Real("keyboard_get_map", {65}), 66);
  // A key outside the map answers itself, just as an unmapped key does after the map is unset.
  EXPECT_EQ(Real("keyboard_get_map", {300}), 300);
  Real("keyboard_unset_map", {});
  EXPECT_EQ(Real("keyboard_get_map", {65}), 65);
  EXPECT_EQ(Real("keyboard_virtual_height", {}), 0);
}

TEST_F(InputBuiltins, VirtualKeysAreAddedByHandleAndBadHandlesRaise) {
  EXPECT_EQ(Real("virtual_key_add", {10, 20, 30, 40, 65}), 1);
  // Handles are the slot number plus one, so handle 1 is slot 0. The edges are stored rather than
  // the size: 10 + 30 gives right 40, and 20 + 40 gives bottom 60.
  const SVirtualKeyDef* key = VirtualKeys_Get(0);
  EXPECT_EQ(key->flags, kVirtualKeyInUse);
  EXPECT_EQ(key->right, 40);
  EXPECT_EQ(key->bottom, 60);
  Real("virtual_key_show", {1});
  EXPECT_EQ(key->flags, kVirtualKeyInUse | kVirtualKeyVisible);
  Real("virtual_key_hide", {1});
  EXPECT_EQ(key->flags, kVirtualKeyInUse);
  // Fills the slots left after the first key, so that the next add has no room and answers -1.
  for (int i = 1; i < kVirtualKeySlots; ++i) Real("virtual_key_add", {0, 0, 1, 1, 66});
  EXPECT_EQ(Real("virtual_key_add", {0, 0, 1, 1, 67}), -1);
  // In a full table the deleted slot is the one free place, so the next add must hand out 128
  // again.
  Real("virtual_key_delete", {128});
  EXPECT_EQ(Real("virtual_key_add", {0, 0, 1, 1, 67}), 128);
  // 0 and 129 sit just outside the valid handles 1 to 128. The int extremes matter because a
  // handle is turned into a slot by taking one off, and -2147483648 less one does not fit an int.
  for (const char* name : {"virtual_key_show", "virtual_key_hide", "virtual_key_delete"})
    for (double handle : {0.0, 129.0, -1.0, -2147483648.0, 2147483647.0}) {
      SCOPED_TRACE(std::string(name) + " " + std::to_string(handle));
      EXPECT_EQ(ScriptErrorOf([&] { Real(name, {handle}); }), "Illegal virtual key handle");
    }
}

TEST_F(InputBuiltins, AVirtualKeyReachingPastTheIntRangeEndsAtItsEdge) {
  const struct {
    double x, y, width, height;
    int32_t right, bottom;
  } cases[] = {
      {2000000000, -2000000000, 500000000, -500000000, INT32_MAX, INT32_MIN},
      {2147483647, -2147483648.0, 1, -1, INT32_MAX, INT32_MIN},
      {-10, 10, 30, -40, 20, -30},
  };
  // 2000000000 + 500000000 is 2500000000, above INT32_MAX, so right stops at 2147483647; the
  // negative row stops at INT32_MIN in the same way. The last row stays in range and shows that a
  // negative height is kept: 10 - 40 gives -30.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    const double handle = Real("virtual_key_add", {c.x, c.y, c.width, c.height, 65});
    const SVirtualKeyDef* key = VirtualKeys_Get(int(handle) - 1);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->right, c.right);
    EXPECT_EQ(key->bottom, c.bottom);
  }
}

// A hidden window with an OpenGL context on SDL's offscreen driver, made once
// and kept for the process as the runner keeps its own (closing a context
// lets the driver's allocations go unaccounted); null pointers without one.
struct GLWindow {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
};
const GLWindow& SharedGLWindow() {
  // The initialiser runs on the first call and its result is reused afterwards, failures included.
  // A window without a context is a possible outcome, so callers test the context and not the
  // window.
  static const GLWindow made = [] {
    GLWindow w;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return w;
    w.window = SDL_CreateWindow("input", 0, 0, 32, 32, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (w.window != nullptr) w.context = SDL_GL_CreateContext(w.window);
    return w;
  }();
  return made;
}

TEST_F(InputBuiltins, WindowHandlesArePointersToTheGameWindowAndItsContext) {
  InitMiscFunctions();
  auto pointerOf = [this](const char* name) {
    const RValue& value = Call(name);
    EXPECT_EQ(value.Kind(), VALUE_PTR) << name;
    return value.ptr;
  };
  EXPECT_EQ(pointerOf("window_handle"), nullptr);  // before the window exists
  EXPECT_EQ(pointerOf("window_device"), nullptr);
  const GLWindow& gl = SharedGLWindow();
  // The null answers above are checked on any machine; the rest needs a real context and is
  // skipped without one.
  if (gl.context == nullptr) GTEST_SKIP() << "no OpenGL context on this machine: " << SDL_GetError();
  // window_device is expected to answer this context, so it is made current before the call.
  SDL_GL_MakeCurrent(gl.window, gl.context);
  Setting<void*> mainWindow(g_pMainWindow, gl.window);
  EXPECT_EQ(pointerOf("window_handle"), static_cast<void*>(gl.window));
  EXPECT_EQ(pointerOf("window_device"), static_cast<void*>(gl.context));
}

// Reads a built-in variable through its installed getter.
RValue ReadVariable(const char* name) {
  // Starts undefined so that a name not found gives back a defined value. The caller owns the
  // result and frees it when it holds a string. EXPECT with a guard is used because a fatal ASSERT
  // cannot return from a function that has a result.
  RValue value;
  RValue_SetUndefined(&value);
  const int id = Variable_BuiltIn_Find(name);
  EXPECT_GE(id, 0) << name;
  if (id >= 0) builtin_variables[id].f_get(nullptr, ARRAY_INDEX_NO_INDEX, &value);
  return value;
}

void WriteVariable(const char* name, RValue value) {
  const int id = Variable_BuiltIn_Find(name);
  ASSERT_GE(id, 0) << name;
  ASSERT_NE(builtin_variables[id].f_set, nullptr) << name;
  builtin_variables[id].f_set(nullptr, ARRAY_INDEX_NO_INDEX, &value);
  // The value is released as soon as the setter returns, so the checks that follow also show that
  // the input state does not lean on the caller's string.
  FREE_RValue(&value);
}

TEST_F(InputBuiltins, InputVariablesReadAndWriteTheStepState) {
  // Noted before the table is rebuilt, because afterwards there is no telling which state to go
  // back to.
  const bool tableWasBuilt = builtin_numb > 0;
  INITIALIZE_Variable_BuiltIn();
  // Comes after the table is built, since it gives entries of that table their input getters and
  // setters.
  InputVariables_Install();
  m_source.MoveTo(7, 9);
  m_source.ButtonDown(2);
  // The key and the text it types are separate: the key variables answer 69 for E, while the text
  // variables answer the two UTF-8 bytes of the accented letter.
  m_source.Press(SDL_SCANCODE_E, 'e', "\xC3\xA9");
  IO_Start_Step();
  EXPECT_EQ(ReadVariable("mouse_x").val, 7);
  EXPECT_EQ(ReadVariable("mouse_y").val, 9);
  EXPECT_EQ(ReadVariable("mouse_button").val, 2);
  EXPECT_EQ(ReadVariable("keyboard_key").val, 69);
  EXPECT_EQ(ReadVariable("keyboard_lastkey").val, 69);
  RValue text = ReadVariable("keyboard_string");
  EXPECT_STREQ(RValue_StringText(&text), "\xC3\xA9");
  FREE_RValue(&text);
  text = ReadVariable("keyboard_lastchar");
  EXPECT_STREQ(RValue_StringText(&text), "\xC3\xA9");
  FREE_RValue(&text);
  WriteVariable("keyboard_key", Number(2.5));  // halves to even
  EXPECT_EQ(IO_Key_Current_Get(), 2);
  WriteVariable("mouse_lastbutton", Number(3));
  EXPECT_EQ(IO_Button_Last_Get(0), 3);
  WriteVariable("keyboard_string", Text("typed"));
  EXPECT_STREQ(IO_String_Get(), "typed");
  WriteVariable("keyboard_string", Number(1));  // not a string: cleared
  EXPECT_STREQ(IO_String_Get(), "");
  // The variable holds one character, so of a longer string the first is taken.
  WriteVariable("keyboard_lastchar", Text("xyz"));
  EXPECT_EQ(IO_Char_Last_Get(), uint32_t('x'));
  // The table as the test found it: other suites' member orders depend on it.
  if (tableWasBuilt)
    INITIALIZE_Variable_BuiltIn();
  else
    FINALIZE_Variable_Main();
}

}  // namespace
