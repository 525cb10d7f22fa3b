// SDL's message boxes answer message and question dialogs from the shell's
// tick, never while the asynchronous pass holds "HttpMutex"; input panels
// without zenity answer cancelled.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "Files/Dialog/InputQuery.h"
#include "Platform/Thread.h"
#include "desktop/SDLDialogPanels.h"
#include "tests/Files/Dialog/DialogTestSupport.h"

namespace dialog_test {
namespace {

bool HttpMutexFreeForOthers() {
  bool free = false;
  std::thread([&] {
    if (g_pHTTPMutex->TryLock()) {
      free = true;
      g_pHTTPMutex->Unlock();
    }
  }).join();
  return free;
}

struct BoxSeen {
  std::string title;
  std::string message;
  int buttons;
  bool httpMutexFree;
};
std::vector<BoxSeen> s_boxes;
int s_press = -1;

int FakeBox(const SDL_MessageBoxData* data, int* buttonId) {
  s_boxes.push_back({data->title, data->message, data->numbuttons, HttpMutexFreeForOthers()});
  *buttonId = s_press;
  return 0;
}

class SDLDialogPanelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetDialogs();
    HttpMutex_Create();
    s_boxes.clear();
  }
  void TearDown() override {
    DialogPanels_Set(nullptr);
    ResetDialogs();
  }
};

TEST_F(SDLDialogPanelsTest, OnTheOffscreenDriverAQuestionAnswersNoAndAnInputCancelled) {
  // No X server to fall back to: the box cannot open.
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  SDLDialogPanels panels(nullptr);
  DialogPanels_Set(&panels);
  const int question = InputQuery::QuestionAsync("Game", "Sure?");
  const int input = InputQuery::InputAsync("Game", "Name?", "");
  EXPECT_TRUE(RunAsyncPass().empty());
  EXPECT_EQ(panels.PendingCount(), 1u);

  panels.ShowPending();
  std::vector<DialogEvent> events = RunAsyncPass();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].subtype, kDialogEventSubtype);
  EXPECT_EQ(events[0].id, question);
  EXPECT_EQ(events[0].result, "0");
  EXPECT_EQ(events[0].status, 0);
  // The input panel waits for the next tick like the boxes; with no zenity
  // to show it, it answers cancelled.
  const std::string path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
  setenv("PATH", "/nonexistent", 1);
  panels.ShowPending();
  setenv("PATH", path.c_str(), 1);
  events = RunAsyncPass();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].subtype, kDialogEventSubtype);
  EXPECT_EQ(events[0].id, input);
  EXPECT_EQ(events[0].status, 0);
  EXPECT_EQ(panels.PendingCount(), 0u);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST_F(SDLDialogPanelsTest, BoxesOpenOnlyFromTheTickWithHttpMutexFree) {
  SDLDialogPanels panels(nullptr, FakeBox);
  DialogPanels_Set(&panels);
  const int message = InputQuery::ShowMessageASync("Game", "hello");
  const int question = InputQuery::QuestionAsync("Game", "Sure?");
  EXPECT_TRUE(s_boxes.empty());

  s_press = 1;
  panels.ShowPending();
  ASSERT_EQ(s_boxes.size(), 1u);
  EXPECT_EQ(s_boxes[0].message, "hello");
  EXPECT_EQ(s_boxes[0].buttons, 1);
  // Delivering the message asks for the question's box inside the pass.
  std::vector<DialogEvent> events = RunAsyncPass();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].id, message);
  EXPECT_EQ(s_boxes.size(), 1u);

  panels.ShowPending();
  ASSERT_EQ(s_boxes.size(), 2u);
  EXPECT_EQ(s_boxes[1].title, "Game");
  EXPECT_EQ(s_boxes[1].buttons, 2);
  events = RunAsyncPass();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].id, question);
  EXPECT_EQ(events[0].result, "1");
  EXPECT_EQ(events[0].status, 1);
  for (const BoxSeen& box : s_boxes) EXPECT_TRUE(box.httpMutexFree) << box.message;
}

TEST_F(SDLDialogPanelsTest, AQuestionBoxClosedWithoutAButtonAnswersNo) {
  SDLDialogPanels panels(nullptr, FakeBox);
  DialogPanels_Set(&panels);
  InputQuery::QuestionAsync("Game", "Sure?");
  DIALOG_REQ_CONTEXT::Kick();  // shown again: still one box
  s_press = -1;
  panels.ShowPending();
  EXPECT_EQ(s_boxes.size(), 1u);
  const std::vector<DialogEvent> events = RunAsyncPass();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].result, "0");
}

}  // namespace
}  // namespace dialog_test
