// The in-window message box: its frames on a scripted window (each frame
// may move the mouse, press or release it, press keys), what each frame
// draws, how it ends, and the debug controls it refuses while up.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Files/IO/InputState.h"
#include "Files/IO/PlatformInput.h"
#include "Files/MainLoop/RunGlobals.h"
#include "desktop/InWindowMessage.h"
#include "desktop/ShellDebugControls.h"
#include "tests/common/ConsoleCapture.h"

namespace {

using runner_test::ConsoleCapture;

struct Drawn {
  std::string what;  // "fill", "outline", "stretch", "text"
  BoxRect rect;
  int red, green, blue;
  std::string text;
};

class RecordingPainter final : public IMessageBoxPainter {
 public:
  void Fill(const BoxRect& rect, int red, int green, int blue) override {
    frame.push_back({"fill", rect, red, green, blue, ""});
  }
  void Outline(const BoxRect& rect) override { frame.push_back({"outline", rect, 0, 0, 0, ""}); }
  void Stretch(int64_t, const BoxRect& rect) override {
    frame.push_back({"stretch", rect, 255, 255, 255, ""});
  }
  // Every character 10 pixels wide.
  int TextWidth(const std::string& text, int, int) override { return int(text.size()) * 10; }
  void Text(int x, int y, const std::string& text, int, int width) override {
    frame.push_back({"text", {x, y, width, 0}, 0, 0, 0, text});
  }
  std::vector<Drawn> frame;
};

RecordingPainter s_painter;
// What each frame does before the box reads the input; past the script the
// test fails and the box is closed.
std::vector<std::function<void()>> s_script;
std::vector<std::vector<Drawn>> s_frames;
std::vector<bool> s_pausedDuring;
size_t s_next = 0;
int s_sleeps = 0;
constexpr int kMaxFrames = 50;

void BeginFrame() {
  s_painter.frame.clear();
  s_pausedDuring.push_back(Run_Paused);
  if (s_next < s_script.size()) {
    s_script[s_next++]();
  } else {
    ADD_FAILURE() << "the box outlived its script";
    PlatformInput_KeyDown(13, false);  // ends an entry
    PlatformInput_MouseMove(-100, -100);
  }
  if (s_frames.size() > kMaxFrames) Message_Reset();  // stops a runaway loop
}
void EndFrame() { s_frames.push_back(s_painter.frame); }
void Sleep(double seconds) {
  EXPECT_FLOAT_EQ(float(seconds), 0.05f);
  ++s_sleeps;
}
void RenderSize(int* width, int* height) {
  *width = 800;
  *height = 600;
}

class InWindowMessageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InputState_Reset();
    Message_Reset();
    MessageBoxFrame frame;
    frame.painter = &s_painter;
    frame.beginFrame = BeginFrame;
    frame.endFrame = EndFrame;
    frame.sleep = Sleep;
    frame.renderSize = RenderSize;
    Message_InstallFrame(frame);
    s_script.clear();
    s_frames.clear();
    s_pausedDuring.clear();
    s_next = 0;
    s_sleeps = 0;
    Run_Running = true;
    Run_Paused = false;
  }
  void TearDown() override {
    Message_Reset();
    InputState_Reset();
    Run_Running = Run_Paused = false;
  }
  static std::function<void()> Mouse(int x, int y, bool down) {
    return [=] {
      PlatformInput_MouseMove(x, y);
      if (down)
        PlatformInput_ButtonDown(1);
      else
        PlatformInput_ButtonUp(1);
    };
  }
  static std::function<void()> Key(int key) {
    return [=] { PlatformInput_KeyDown(key, false); };
  }
  static const Drawn* Find(const std::vector<Drawn>& frame, const std::string& what, int index = 0) {
    for (const Drawn& drawn : frame)
      if (drawn.what == what && index-- == 0) return &drawn;
    return nullptr;
  }
};

TEST_F(InWindowMessageTest, OneButtonBoxIsDrawnCentredAndEndsOnlyOnAReleaseOverItsButton) {
  // 800 by 600: the box 400 by 300 at 200,150; one button 200 wide centred
  // at 400, 20 high, 20 above the box's bottom.
  const int buttonX = 300, buttonY = 150 + 300 - 20 - 20;
  s_script = {Mouse(10, 10, false),  // nothing
              Mouse(10, 10, true),
              Mouse(10, 10, false),  // press and release outside
              Mouse(10, 10, true),
              Mouse(buttonX + 5, buttonY + 5, true),
              Mouse(buttonX + 5, buttonY + 5, false)};  // released over the button
  PlatformInput_KeyDown(65, false);                     // held before the box
  EXPECT_EQ(Message_ShowMessage("Hello", "", "", ""), 0);
  ASSERT_EQ(s_frames.size(), 6u);
  EXPECT_EQ(s_sleeps, 6);
  for (bool paused : s_pausedDuring) EXPECT_TRUE(paused);
  EXPECT_FALSE(Run_Paused);
  EXPECT_FALSE(Message_BoxUp());
  EXPECT_EQ(PlatformInput().keysDown[65], 0);  // the key state was cleared

  const std::vector<Drawn>& first = s_frames[0];
  ASSERT_GE(first.size(), 5u);
  EXPECT_EQ(first[0].what, "fill");
  EXPECT_EQ(first[0].rect.x, 200);
  EXPECT_EQ(first[0].rect.y, 150);
  EXPECT_EQ(first[0].rect.width, 400);
  EXPECT_EQ(first[0].rect.height, 300);
  EXPECT_EQ(first[0].red, 128);
  // The message centred in the inset box, at its top.
  EXPECT_EQ(first[1].text, "Hello");
  EXPECT_EQ(first[1].rect.x, 230 + 340 / 2 - 25);
  EXPECT_EQ(first[1].rect.y, 200);
  // The all-empty labels give one "OK" button.
  const Drawn* button = Find(first, "fill", 1);
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->rect.x, buttonX);
  EXPECT_EQ(button->rect.y, buttonY);
  EXPECT_EQ(button->rect.width, 200);
  EXPECT_EQ(button->red, 64);  // the pointer outside
  EXPECT_EQ(Find(first, "text", 1)->text, "OK");
  EXPECT_NE(Find(first, "outline"), nullptr);
  // Over the button with the mouse down: the pressed colour.
  EXPECT_EQ(Find(s_frames[4], "fill", 1)->green, 192);
  EXPECT_EQ(Find(s_frames[4], "fill", 1)->blue, 192);
}

TEST_F(InWindowMessageTest, ThreeButtonsStayClickableAndAnyOfThemEndsTheBox) {
  // 400 wide, three buttons: spacing 100, each 75 wide (the formula gives 0).
  const int centres[] = {300, 400, 500};
  for (int chosen = 0; chosen < 3; ++chosen) {
    SCOPED_TRACE(chosen);
    SetUp();
    const int x = centres[chosen], y = 420;
    s_script = {Mouse(x, y, true), Mouse(x, y, false)};
    Message_ShowMessage("Which?", "A", "B", "C");
    ASSERT_EQ(s_frames.size(), 2u);
    for (int i = 0; i < 3; ++i) {
      const Drawn* button = Find(s_frames[0], "fill", 1 + i);
      ASSERT_NE(button, nullptr);
      EXPECT_EQ(button->rect.width, 75);
      EXPECT_EQ(button->rect.x + button->rect.width / 2, centres[i]);
    }
  }
}

TEST_F(InWindowMessageTest, WhileQuittingOrWithoutAWindowNoBoxShows) {
  Run_Running = false;
  {
    ConsoleCapture console;
    EXPECT_EQ(Message_ShowMessage("Bye", "OK", "", ""), 0);
    EXPECT_TRUE(console.Has("Messages are disabled whilst game is quitting on Mac (Bye)"));
  }
  EXPECT_TRUE(s_frames.empty());
  Run_Running = true;
  Message_Reset();  // no frame installed
  char out[8] = "x";
  Message_GetString("Name?", "AB", out, sizeof out);
  EXPECT_STREQ(out, "AB");
  EXPECT_EQ(Message_ShowMessage("Hi", "", "", ""), 0);
  EXPECT_FALSE(Message_BoxUp());
}

TEST_F(InWindowMessageTest, TheEntryTakesCapitalsDigitsSpaceAndDeleteUntilEnter) {
  s_script = {Key(67),   // C
              Key(189),  // minus: ignored
              Key(49),   // 1
              Key(32),   // space
              Key(46),   // Delete removes the space
              [] {
                PlatformInput_PressModifier(16);  // shift: still a capital
                PlatformInput_KeyDown(68, false);
              },
              Key(13)};
  char out[16] = {};
  Message_GetString("Name?", "AB", out, sizeof out);
  EXPECT_STREQ(out, "ABC1D");
  ASSERT_EQ(s_frames.size(), 7u);
  // The single "Ok" button centred at three quarters of the box.
  const Drawn* ok = nullptr;
  for (const Drawn& drawn : s_frames[0])
    if (drawn.what == "text" && drawn.text == "Ok") ok = &drawn;
  ASSERT_NE(ok, nullptr);
  const Drawn* field = Find(s_frames[0], "fill", 1);
  EXPECT_EQ(field->rect.x, 240);
  EXPECT_EQ(field->rect.y, 290);
  EXPECT_EQ(field->rect.width, 320);
  EXPECT_EQ(field->red, 192);
  // The caret (a black 2 by 16 fill after the text) shows every third frame.
  for (size_t frame = 0; frame < s_frames.size(); ++frame) {
    bool caret = false;
    for (const Drawn& drawn : s_frames[frame])
      if (drawn.what == "fill" && drawn.red == 0 && drawn.rect.width == 2 && drawn.rect.height == 16)
        caret = true;
    EXPECT_EQ(caret, frame % 3 == 0) << frame;
  }
  EXPECT_EQ(Find(s_frames[0], "text", 1)->text, "AB");
}

TEST_F(InWindowMessageTest, TheEntryIsCutToTheOutputAtACharacterBoundary) {
  s_script = {Key(13)};
  char out[5] = {};
  Message_GetString("Name?", "\xC3\xA9\xC3\xA9", out, sizeof out);  // 4 bytes + terminator: fits
  EXPECT_STREQ(out, "\xC3\xA9\xC3\xA9");
  SetUp();
  s_script = {Key(13)};
  char small[4] = {};
  Message_GetString("Name?", "\xC3\xA9\xC3\xA9", small, sizeof small);
  EXPECT_STREQ(small, "\xC3\xA9");
  // A long message is drawn cut to 249 bytes.
  SetUp();
  s_script = {Mouse(400, 420, true), Mouse(400, 420, false)};
  Message_ShowMessage(std::string(300, 'm').c_str(), "OK", "", "");
  EXPECT_EQ(s_frames[0][1].text.size(), 249u);
}

TEST_F(InWindowMessageTest, DebugPauseAndStepAreRefusedWhileABoxIsUp) {
  struct Engine final : IShellEngine {
    bool Startup() override { return true; }
    bool StartsFullScreen() override { return false; }
    void FinishLoading() override {}
    bool Running() override { return true; }
    void SetRunning(bool) override {}
    bool Paused() override { return Run_Paused; }
    void SetPaused(bool paused) override { Run_Paused = paused; }
    bool Frame() override {
      if (!Run_Paused) ++steps;
      return true;
    }
    bool End() override { return false; }
    int steps = 0;
  } engine;
  struct View final : IShellView {
    bool ContextCreated() override { return true; }
    void BeginRender(bool) override {}
    void EndRender(int, int, bool, bool) override {}
    void ClearToBlack() override {}
    void Show() override {}
    void EnterFullScreen() override {}
    void ContentSize(int& width, int& height) override { width = height = 100; }
  } view;
  ShellStateMachine machine(engine, view);
  machine.Enter(kShellRunning);
  static ShellStateMachine* s_machine;
  static Engine* s_engine;
  static std::vector<bool> s_refused;
  s_machine = &machine;
  s_engine = &engine;
  s_refused.clear();
  s_script = {[] {
                s_refused.push_back(!ShellDebug_Pause(*s_engine));
                s_refused.push_back(!ShellDebug_SingleStep(*s_machine, *s_engine));
              },
              Mouse(400, 420, true), Mouse(400, 420, false)};
  Message_ShowMessage("Hi", "OK", "", "");
  EXPECT_EQ(s_refused, (std::vector<bool>{true, true}));
  EXPECT_FALSE(Run_Paused);  // nothing the refused controls did outlives the box

  // Without a box: one step runs one frame and the game stays paused.
  ASSERT_TRUE(ShellDebug_SingleStep(machine, engine));
  machine.Tick(false);
  machine.Tick(false);
  EXPECT_EQ(engine.steps, 1);
  EXPECT_TRUE(Run_Paused);
  ShellDebug_Run(engine);
  machine.Tick(false);
  EXPECT_EQ(engine.steps, 2);
  ASSERT_TRUE(ShellDebug_Pause(engine));
  machine.Tick(false);
  EXPECT_EQ(engine.steps, 2);
  ShellDebug_Stop(machine);
  EXPECT_EQ(machine.State(), kShellEnding);
}

}  // namespace
