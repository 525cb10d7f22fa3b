/*
 * Checks what a step start makes of the pointer position, with the mouse free and locked, and how
 * the step's settings and tables are set up and cleared. Positions come from a fake source, while
 * a recording window of 640 x 480 logs the calls made on it.
 */
#include <gtest/gtest.h>

#include "Files/Graphics/WindowFunctions.h"
#include "Files/IO/FakeInputSource.h"
#include "Files/IO/InputState.h"
#include "Files/Ini/IniFile.h"
#include "Files/Input/InputStep.h"
#include "Files/Input/VirtualKeys.h"
#include "Files/MainLoop/FrameLoop.h"
#include "Files/RoomDraw/RoomDrawHooks.h"
#include "Files/Step/StepHooks.h"
#include "tests/Files/Input/InputTestSupport.h"
#include "tests/common/graphics/RecordingWindow.h"

namespace {

class InputStepTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InputState_Reset();
    InputStep_Reset();
    InputSource_Set(&m_source);
    m_window->width = 640;
    m_window->height = 480;
  }
  void TearDown() override { input_test::ResetStepInput(); }
  FakeInputSource m_source;
  ScopedRecordingWindow m_window;
};

TEST_F(InputStepTest, UnlockedMovementIsTheChangeSinceTheLastStep) {
  m_source.MoveTo(100, 50);
  IO_Start_Step();
  m_source.MoveTo(90, 70);
  IO_Start_Step();
  EXPECT_EQ(GR_Window_Mouse_Get_Delta_X(), -10);
  EXPECT_EQ(GR_Window_Mouse_Get_Delta_Y(), 20);
  EXPECT_EQ(g_IOFrameCount, 2);
  EXPECT_TRUE(m_window->log.empty());
}

TEST_F(InputStepTest, LockedMouseFirstReportsNoMovementThenTheOffsetFromTheCentre) {
  m_source.MoveTo(100, 50);
  IO_Start_Step();
  GR_Window_Mouse_Set_Locked(true);
  // Drops whatever locking itself logged, so that the list below holds only the calls of the next
  // step.
  m_window->log.clear();
  m_source.MoveTo(400, 300);
  IO_Start_Step();
  EXPECT_EQ(GR_Window_Mouse_Get_Delta_X(), 0);
  EXPECT_EQ(GR_Window_Mouse_Get_Delta_Y(), 0);
  EXPECT_EQ(m_window->log, std::vector<std::string>{"WarpPointer(320, 240)"});
  // From now on movement is measured from the centre (320, 240): 325 - 320 = 5 and 230 - 240 =
  // -10. The recorded warp does not move the fake pointer, so an unmoved pointer repeats its
  // offset.
  m_source.MoveTo(325, 230);
  IO_Start_Step();
  EXPECT_EQ(GR_Window_Mouse_Get_Delta_X(), 5);
  EXPECT_EQ(GR_Window_Mouse_Get_Delta_Y(), -10);
  IO_Start_Step();  // the pointer did not move back: the same offset again
  EXPECT_EQ(GR_Window_Mouse_Get_Delta_X(), 5);
}

TEST_F(InputStepTest, ClickOnTapComesFromTheOptionsFile) {
  EXPECT_EQ(IO_ClickOnTap(), 1);
  IniFile options;
  options.SetText("[IPAD_OPTIONS]\nCLICK_ON_TAP=0\n");
  IO_Setup(&options);
  EXPECT_EQ(IO_ClickOnTap(), 0);
  // Without an options file the current value stays; it does not go back to the default of 1.
  IO_Setup(nullptr);
  EXPECT_EQ(IO_ClickOnTap(), 0);
}

TEST_F(InputStepTest, InitClearsTheStateAndMakesAFreshKeyTable) {
  // Both changes must be gone after IO_Init, which maps each key to itself again.
  IO_Keymap_Set(3, 4);
  IO_String_Set("typed");
  IO_Init();
  EXPECT_EQ(IO_Keymap_Get(3), 3);
  EXPECT_STREQ(IO_String_Get(), "");
  EXPECT_EQ(VirtualKeys_Count(), kVirtualKeySlots);
  EXPECT_EQ(VirtualKeys_Get(5)->index, 5);
  m_source.MoveTo(12, 34);
  IO_Start_Step();
  EXPECT_EQ(GetRawMouseX(0), 12);
  EXPECT_EQ(GetRawMouseY(0), 34);
  EXPECT_EQ(GetRawMouseX(10), 0);
  IO_Quit();
  EXPECT_EQ(VirtualKeys_Count(), 0);
}

}  // namespace
