// The player commands in the started bundle: the bindings the boot read
// from the settings file, the stick presses the input controller makes each
// begin step on the test clock, and the on-screen joystick of the camp
// driven by a mouse drag and drawn.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Code/ErrorReport.h"
#include "Files/IO/FakeInputSource.h"
#include "Files/IO/InputSource.h"
#include "Files/IO/InputState.h"
#include "Files/IO/InputStateData.h"
#include "Files/Instance/Instance.h"
#include "Files/MainLoop/FrameLoop.h"
#include "Files/MainLoop/RunGlobals.h"
#include "Files/Step/Step.h"
#include "tests/game/code/presentation/VirtualPad.h"
#include "tests/tools/gamebuild/StartedBundle.h"

void kzl_Object_obj_virtual_joystick_Draw_64(CInstance* self, CInstance* other);

namespace {

using namespace game_bundle_test;

// An empty save area: the boot writes the four pad types and nothing else.
TEST_F(StartedBundle, AFirstStartWritesThePadTypesAlone) {
  const fs::path fresh = *folder / "commands-first-start";
  fs::create_directories(fresh);
  const runner_test::RunResult run = RunGame(fresh, *folder);
  EXPECT_NE(run.output.find("Entering main loop."), std::string::npos) << run.output;
  std::string settings = ReadText(fresh / "Cartas" / "config_vexo.ini");
  std::erase(settings, '\r');  // the runner writes its ini files with CRLF line ends
  EXPECT_EQ(settings,
            "[joystick_tipo]\njoystick_0=\"-100.000000\"\njoystick_1=\"-100.000000\"\n"
            "joystick_2=\"-100.000000\"\njoystick_3=\"-100.000000\"\n");
}

// The fixture's settings bind J alone to command 0 of the whole keyboard.
TEST_F(StartedBundle, TheSettingsFilesBindingsTakeEffect) {
  EXPECT_EQ(Show(Global("comandos_teclado_inteiro")[0]), "[74]");
  EXPECT_EQ(Show(Global("comandos_teclado_inteiro")[1]), "[39, 68]");
  EXPECT_EQ(Show(Global("joystick_tipo")), "[-100, -100, -100, -100]");
  const struct {
    int key;
    bool left;
  } keys[] = {{74, true}, {65, false}, {37, false}};
  for (const auto& k : keys) {
    SCOPED_TRACE(k.key);
    InputState_Reset();
    IO_StepState().keyDown[k.key] = 1;
    EXPECT_EQ(CallGlobal("comando_check", {0.0, 0.0, 0.0}).asBool(), k.left);
  }
  InputState_Reset();
}

// The input controller's begin step advances the stick states on the
// step clock: 60 steps a second, a pad in slot 0.
TEST_F(StartedBundle, AHeldStickPressesEveryThirtyOneSteps) {
  pad_test::VirtualPad pad("Bundle Pad");
  StepClock clock;
  Timing_SetClock(&clock);
  Timing_Init();
  DoAStep();  // the clock's first reading; the pad is found
  ASSERT_TRUE(Builtin("gamepad_is_connected", {0.0}).asBool());
  auto step = [&](int64_t microseconds = 16667) {
    clock.now += microseconds;
    DoAStep();
    const QJRValue left(Global("comando_joystick_check_pressed_l")[0]);
    return int(QJRValue(left[0]).asReal());
  };
  pad.Axis(pad_test::kPadLeftX, -1);
  std::vector<int> held;
  for (int i = 0; i < 60; ++i) held.push_back(step());
  for (int i = 0; i < 60; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(held[i], i == 0 || i == 31 ? 1 : i == 30 ? 2 : 0);
  }
  // Through the checks: pressed once per repeat.
  EXPECT_FALSE(CallGlobal("comando_check", {0.0, 0.0, 1.0}).asBool());

  pad.Axis(pad_test::kPadLeftX, 0);
  EXPECT_EQ(step(), 2);
  EXPECT_EQ(step(), 3);
  // A one-step tap; a long step ends the press at once; 40 % is not pushed.
  pad.Axis(pad_test::kPadLeftX, -1);
  EXPECT_EQ(step(), 1);
  EXPECT_TRUE(CallGlobal("comando_check", {0.0, 0.0, 1.0}).asBool());
  EXPECT_EQ(step(500000), 2);
  EXPECT_EQ(step(), 1);
  pad.Axis(pad_test::kPadLeftX, 0);
  EXPECT_EQ(step(), 2);
  EXPECT_EQ(step(), 3);
  CallGlobal("comando_check", {0.0, 0.0, 0.0});  // sets the dead zone 0.5
  pad.Axis(pad_test::kPadLeftX, -0.4);
  EXPECT_EQ(step(), 3);
  // Unplugged while held: not held at once, with no released step.
  pad.Axis(pad_test::kPadLeftX, -1);
  EXPECT_EQ(step(), 1);
  EXPECT_EQ(step(), 0);
  pad.Detach();
  step();
  EXPECT_EQ(Show(Global("comando_joystick_check_pressed_l")[0]), "[3, 0]");
  Timing_SetClock(nullptr);
  Timing_Init();
}

// In the camp a mouse drag drives the joystick, which draws its ring, knob
// and arrow in the GUI layer.
TEST_F(StartedBundle, AMouseDragInTheCampDrivesAndDrawsTheJoystick) {
  DrawFrames();  // the joystick its frames draw is read back
  const int startRoom = Current_Room;
  if (Current_Room != 2) {
    Builtin("room_goto", {2.0});
    MainLoop_Process();
    ASSERT_EQ(Current_Room, 2);
  }
  const QJRValue object = Builtin("asset_get_index", {"obj_virtual_joystick"});
  CInstance* joystick = CInstance::Find(Builtin("instance_find", {object, 0.0}).asInt32());
  ASSERT_NE(joystick, nullptr);
  // No talk is going on: the camp's characters start interacting_with_npc false.
  EXPECT_FALSE(QJMemberGet(g_pGlobal, QJMemberName("interacting_with_npc").Id()).asBool());
  QJMemberSet(g_pGlobal, QJMemberName("in_pause_any").Id(), QJRValue(false));
  GuiOfTheWindow gui;  // the drag below is in window pixels
  FakeInputSource source;
  InputSource_Set(&source);
  StepClock clock;
  Timing_SetClock(&clock);
  Timing_Init();
  auto steps = [&](int count) {
    for (int i = 0; i < count; ++i) {
      clock.now += 16667;
      DoAStep();
    }
  };
  source.MoveTo(400, 600);
  steps(1);
  source.ButtonDown(1);
  steps(15);  // held still past the drag time
  source.MoveTo(500, 600);
  steps(2);
  EXPECT_EQ(Show(Global("virtual_joystick")), "[0, 448, 600, 400, 600, 48]");
  EXPECT_TRUE(Global("virtual_joystick_dragging").asBool());

  // The GUI pass of the joystick, drawn onto a surface of GUI pixels.
  SetTextureSize(1);
  const QJRValue surface = Builtin("surface_create", {1024.0, 768.0});
  Builtin("surface_set_target", {surface});
  Builtin("draw_clear_alpha", {0.0, 1.0});
  kzl_Object_obj_virtual_joystick_Draw_64(joystick, joystick);
  Builtin("surface_reset_target", {});
  const double ring = 0x503e2c, knob = 0x736556;  // #2c3e50 and #566573, red in the low byte
  EXPECT_EQ(Builtin("surface_getpixel", {surface, 230.0, 600.0}).asReal(), ring);
  EXPECT_EQ(Builtin("surface_getpixel", {surface, 590.0, 600.0}).asReal(), knob);
  Builtin("surface_free", {surface});
  SetTextureSize(0);

  source.ButtonUp(1);
  steps(1);
  EXPECT_EQ(QJRValue(Global("virtual_joystick")[0]).asReal(), -1);
  EXPECT_FALSE(Global("virtual_joystick_dragging").asBool());

  // A room change idles a drag; the other tests start where the boot ended.
  source.ButtonDown(1);
  steps(15);
  EXPECT_TRUE(Global("virtual_joystick_dragging").asBool());
  Builtin("room_goto", {double(startRoom)});
  MainLoop_Process();
  EXPECT_EQ(Current_Room, startRoom);
  EXPECT_EQ(QJRValue(Global("virtual_joystick")[0]).asReal(), -1);
  EXPECT_FALSE(Global("virtual_joystick_dragging").asBool());
  source.ButtonUp(1);
  steps(1);
  InputSource_Set(nullptr);
  Timing_SetClock(nullptr);
  Timing_Init();
  InputState_Reset();
}

}  // namespace
