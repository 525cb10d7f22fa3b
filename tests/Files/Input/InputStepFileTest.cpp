// The step file of "-record" and "-playback": frames of the whole step state
// replayed step by step, and cut files read only to their last whole frame.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Files/IO/FakeInputSource.h"
#include "Files/IO/InputState.h"
#include "Files/IO/InputStateData.h"
#include "Files/IO/InputStepFile.h"
#include "Files/IO/PlatformInput.h"
#include "Files/Input/InputStep.h"
#include "tests/Files/Input/InputTestSupport.h"
#include "tests/common/graphics/RecordingWindow.h"

namespace {

// The frame image of the state after a step.
std::vector<uint8_t> Frame() {
  std::vector<uint8_t> frame(kInputFrameBytes);
  IO_Frame_Pack(frame.data());
  return frame;
}

class InputStepFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_path = "/tmp/step_file_test_" + std::to_string(getpid());
    InputState_Reset();
    InputStep_Reset();
    InputSource_Set(&m_source);
  }
  void TearDown() override {
    IO_StepFile_Open(nullptr, false, false);
    IO_StepFile_Close();
    std::filesystem::remove(m_path);
    input_test::ResetStepInput();
  }

  std::string m_path;
  FakeInputSource m_source;
  ScopedRecordingWindow m_window;
};

TEST_F(InputStepFileTest, ARecordedRunReplaysEveryFrameStepByStep) {
  IO_StepFile_Open(m_path.c_str(), true, false);
  ASSERT_TRUE(IO_StepFile_IsOpen());
  std::vector<std::vector<uint8_t>> live;
  m_source.MoveTo(5, 6);
  m_source.ButtonDown(1);
  m_source.KeyDown(4, 'a');
  m_source.Type("a");
  IO_Start_Step();
  live.push_back(Frame());
  m_source.ButtonUp(1);
  m_source.Wheel(0, 1);
  IO_Start_Step();
  live.push_back(Frame());
  m_source.KeyUp(4, 'a');
  m_source.MoveTo(7, 8);
  IO_Start_Step();
  live.push_back(Frame());
  // The frame layout is the file format: 4 (last char) + 4100 (text) + 4 + 4
  // (keys) + 3 x 256 (key states) + 2 x 40 + 3 x 50 (buttons) + 2 x 10
  // (wheel) + 8 (stored pair) = 5138 bytes before the mouse x, then x and y.
  EXPECT_EQ(std::filesystem::file_size(m_path), 3u * 5146u);
  EXPECT_EQ(live[2].size(), 5146u);
  int32_t mouse[2] = {};
  std::memcpy(mouse, live[2].data() + 5138, sizeof mouse);
  EXPECT_EQ(mouse[0], 7);
  EXPECT_EQ(mouse[1], 8);
  EXPECT_NE(live[0], live[1]);

  // Playback wins over recording and ignores the live input.
  InputState_Reset();
  IO_StepFile_Open(m_path.c_str(), true, true);
  EXPECT_FALSE(g_IO_Record);
  m_source.MoveTo(300, 300);
  for (size_t step = 0; step < live.size(); ++step) {
    SCOPED_TRACE(step);
    IO_Start_Step();
    EXPECT_EQ(Frame(), live[step]);
  }
  // After the last frame the step start's clearing is all that happens.
  IO_Start_Step();
  EXPECT_FALSE(IO_Button_Released(1, 0));
  EXPECT_EQ(PlatformInput().mouseX, 7);
}

TEST_F(InputStepFileTest, ACutLastFrameIsNotApplied) {
  std::vector<uint8_t> frame(kInputFrameBytes, 0);
  const uint32_t lastChar = 'q';
  std::memcpy(frame.data(), &lastChar, 4);
  std::vector<uint8_t> bytes = frame;
  std::vector<uint8_t> cut(kInputFrameBytes / 2, 0xff);
  bytes.insert(bytes.end(), cut.begin(), cut.end());
  std::FILE* file = std::fopen(m_path.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);

  IO_StepFile_Open(m_path.c_str(), false, true);
  IO_Playback_Update();
  EXPECT_EQ(IO_Char_Last_Get(), 'q');
  IO_Playback_Update();
  EXPECT_EQ(IO_Char_Last_Get(), 'q');
  EXPECT_EQ(IO_StepState().text[kInputStringMax], 0u);
}

TEST_F(InputStepFileTest, AMissingFileLeavesTheFlagsAndRunsWithoutIt) {
  IO_StepFile_Open("/nonexistent/folder/steps", false, true);
  EXPECT_FALSE(IO_StepFile_IsOpen());
  EXPECT_TRUE(g_IO_Playback);
  m_source.MoveTo(9, 9);
  IO_Start_Step();
  EXPECT_EQ(IO_Mouse_X(0), 0);  // live input stays replaced
}

}  // namespace
