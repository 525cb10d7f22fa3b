// Without a display every dialog is answered as the player closing it would,
// and its text goes to the console.
#include <gtest/gtest.h>

#include "Files/Dialog/DialogPanels.h"
#include "Files/Dialog/InputQuery.h"
#include "tests/Files/Dialog/DialogTestSupport.h"
#include "tests/common/graphics/CapturedConsole.h"

namespace dialog_test {
namespace {

class HeadlessDialogPanelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetDialogs();
    DialogPanels_Set(nullptr);
  }
  void TearDown() override { ResetDialogs(); }
};

TEST_F(HeadlessDialogPanelsTest, EveryKindIsAnsweredAtOnceAsDismissed) {
  CapturedConsole console;
  const int message = InputQuery::ShowMessageASync("Game", "hello");
  const int question = InputQuery::QuestionAsync("Game", "Sure?");
  const int input = InputQuery::InputAsync("Game", "Name?", "x");
  const int login = InputQuery::LoginASync("me", "pw");
  // All four in one pass: each delivery shows (and so answers) the next.
  const std::vector<DialogEvent> events = RunAsyncPass();
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0].id, message);
  EXPECT_EQ(events[0].status, 1);
  EXPECT_EQ(events[1].id, question);
  EXPECT_EQ(events[1].result, "0");
  EXPECT_EQ(events[1].status, 0);
  EXPECT_EQ(events[2].id, input);
  EXPECT_EQ(events[2].result, "");
  EXPECT_EQ(events[2].status, 0);
  EXPECT_EQ(events[3].id, login);
  EXPECT_EQ(events[3].username, "");
  EXPECT_EQ(events[3].status, 0);
  EXPECT_EQ(InputQuery_FirstDialog(), nullptr);

  std::string all;
  for (const std::string& line : console.lines) all += line;
  EXPECT_NE(all.find("hello"), std::string::npos) << all;
  EXPECT_NE(all.find("Sure?"), std::string::npos) << all;
  EXPECT_NE(all.find("Name?"), std::string::npos) << all;
}

TEST_F(HeadlessDialogPanelsTest, FilePickersAnswerCancelled) {
  CapturedConsole console;
  EXPECT_EQ(DialogPanels_Get()->PickFile(false, "*.*", "a.txt", nullptr, nullptr), "");
  EXPECT_EQ(console.lines.size(), 1u);
}

}  // namespace
}  // namespace dialog_test
