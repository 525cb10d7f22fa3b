// The dialog queue: one dialog on screen at a time, oldest first; answers
// turn into the event maps of Other event 63 in the asynchronous pass.
#include <gtest/gtest.h>

#include "Files/AsyncEvent/AsyncPost.h"
#include "Files/DataStructures/DsService.h"
#include "Files/Dialog/InputQuery.h"
#include "tests/Files/Dialog/DialogTestSupport.h"
#include "tests/Files/Dialog/RecordingDialogPanels.h"

namespace dialog_test {
namespace {

// Each test plays both the game, which asks through InputQuery, and the player, who answers
// through the HandleReturn functions or SetResult. The panels member records what would be on
// screen, and RunAsyncPass delivers the answered dialogs as events. Because panels is a member, it
// is installed before SetUp runs and stays installed until after TearDown, so both resets happen
// with the recording panels in place.
class InputQueryTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetDialogs(); }
  void TearDown() override { ResetDialogs(); }

  RecordingDialogPanels panels;
};

TEST_F(InputQueryTest, MessagesAreShownOneAtATimeEachAfterTheEventOfTheOneBefore) {
  const int first = InputQuery::ShowMessageASync("Game", "one");
  const int second = InputQuery::ShowMessageASync("Game", "two");
  EXPECT_EQ(second, first + 1);
  ASSERT_EQ(panels.shown.size(), 1u);
  EXPECT_EQ(panels.shown[0].id, first);
  EXPECT_EQ(panels.shown[0].caption, "Game");
  EXPECT_EQ(g_idDialog, first);
  EXPECT_TRUE(RunAsyncPass().empty());  // nothing answered yet

  // Answering and advancing are separate steps: the answer only marks the record ready, and the
  // delivery in RunAsyncPass is what puts the next dialog on screen.
  InputQueryMessageHandleReturn(first);
  EXPECT_EQ(panels.shown.size(), 1u);  // the next one waits for the delivery
  const std::vector<DialogEvent> events = RunAsyncPass();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].subtype, kDialogEventSubtype);
  EXPECT_EQ(events[0].id, first);
  EXPECT_EQ(events[0].status, 1);
  EXPECT_EQ(events[0].result, "<none>");  // a message's map holds only its id and status
  ASSERT_EQ(panels.shown.size(), 2u);
  EXPECT_EQ(panels.shown[1].id, second);
  EXPECT_EQ(panels.shown[1].text, "two");

  InputQueryMessageHandleReturn(second);
  ASSERT_EQ(RunAsyncPass().size(), 1u);
  EXPECT_EQ(InputQuery_FirstDialog(), nullptr);
  EXPECT_EQ(panels.shown.size(), 2u);
}

TEST_F(InputQueryTest, InputAnswersCarryTheTextItsLeadingNumberAndAStatus) {
  struct Case {
    const char* typed;
    const char* result;
    double value;
    double status;
  };
  // The value is the number the text starts with: "  -2.5e1x" skips the spaces, reads -2.5e1 as
  // -25 and stops at the x. Text without a number, such as "abc", still has status 1 with value 0,
  // so the status and not the value tells typed text from none. Null counts as empty text.
  const Case cases[] = {
      {"12ab", "12ab", 12, 1}, {"", "", 0, 0},       {nullptr, "", 0, 0}, {"  -2.5e1x", "  -2.5e1x", -25, 1},
      {"+7", "+7", 7, 1},      {"abc", "abc", 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed != nullptr ? c.typed : "<null>");
    const int id = InputQuery::InputAsync("Game", "How many?", "3");
    ASSERT_EQ(panels.shown.back().kind, "input");
    EXPECT_EQ(panels.shown.back().extra, "3");
    InputQueryHandleReturn(c.typed);
    // The answer takes the dialog off the screen at once, before its event is delivered.
    EXPECT_EQ(g_idDialog, -1);
    const std::vector<DialogEvent> events = RunAsyncPass();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].id, id);
    EXPECT_EQ(events[0].result, c.result);
    EXPECT_EQ(events[0].value, c.value);
    EXPECT_EQ(events[0].status, c.status);
  }
}

TEST_F(InputQueryTest, QuestionAnswersAreOneAndZero) {
  for (bool yes : {false, true}) {
    SCOPED_TRACE(yes);
    InputQuery::QuestionAsync("Game", "Sure?");
    InputQueryQuestionHandleReturn(yes);
    EXPECT_EQ(g_QuestionReturn, yes);
    const std::vector<DialogEvent> events = RunAsyncPass();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].result, yes ? "1" : "0");
    EXPECT_EQ(events[0].value, yes ? 1 : 0);
    EXPECT_EQ(events[0].status, yes ? 1 : 0);
  }
}

TEST_F(InputQueryTest, LoginAnswersSplitAtTheUserNameAndCountItInTheStatus) {
  InputQuery::LoginASync("me", "secret");
  ASSERT_EQ(panels.shown.back().kind, "login");
  EXPECT_EQ(panels.shown.back().caption, "me");
  EXPECT_EQ(panels.shown.back().extra, "secret");
  // The status is the length of the user name plus one, here 2 + 1 = 3. The name ends by that
  // length and not at a separator, so the # in the password comes through unharmed.
  InputQueryLoginHandleReturn(g_idDialog, "ab", "p#w");
  std::vector<DialogEvent> events = RunAsyncPass();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].username, "ab");
  EXPECT_EQ(events[0].password, "p#w");
  EXPECT_EQ(events[0].status, 3);

  InputQuery::LoginASync("", "");
  // Null for both texts gives status 0, which no length plus one can give.
  InputQueryLoginHandleReturn(g_idDialog, nullptr, nullptr);
  events = RunAsyncPass();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].username, "");
  EXPECT_EQ(events[0].password, "");
  EXPECT_EQ(events[0].status, 0);
}

TEST_F(InputQueryTest, ALoginLengthBeyondItsTextIsRefused) {
  const int id = InputQuery::LoginASync("", "");
  // The text has four characters, so lengths 9 and -1 fall outside it. A refused answer leaves the
  // dialog pending, which is why the same id can still be answered with length 4 below.
  EXPECT_FALSE(InputQuery::SetUserNamePassword(id, 9, "ab#c"));
  EXPECT_FALSE(InputQuery::SetUserNamePassword(id, -1, "ab#c"));
  EXPECT_TRUE(RunAsyncPass().empty());
  EXPECT_TRUE(InputQuery::SetUserNamePassword(id, 4, "ab#c"));  // the whole text is the name
  const std::vector<DialogEvent> events = RunAsyncPass();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].username, "ab#c");
  EXPECT_EQ(events[0].password, "");
  EXPECT_EQ(events[0].status, 5);
}

TEST_F(InputQueryTest, DialogsAndOtherRecordsShareOneIdSpace) {
  const int first = InputQuery::ShowMessageASync("Game", "one");
  // The record made for this map takes the id between the two messages, hence first + 2 for the
  // second one.
  CreateAsynEventWithDSMap(CreateDsMap(1, "tag", 1.0, nullptr), 70);
  const int second = InputQuery::ShowMessageASync("Game", "two");
  EXPECT_EQ(second, first + 2);
  EXPECT_EQ(HttpRequest_NextId(), second + 1);
}

TEST_F(InputQueryTest, AnAnswerForADeliveredOrUnknownIdChangesNothing) {
  const int id = InputQuery::ShowMessageASync("Game", "one");
  InputQuery::ShowMessageASync("Game", "two");
  InputQueryMessageHandleReturn(id);
  ASSERT_EQ(RunAsyncPass().size(), 1u);
  // The second message is on screen by now. Neither the late answer nor the unknown id may spill
  // over onto it, so the next pass stays empty.
  EXPECT_FALSE(InputQuery::SetResult(id, 1, "late"));
  EXPECT_FALSE(InputQuery::SetResult(12345, 1, "nobody"));
  EXPECT_TRUE(RunAsyncPass().empty());
  EXPECT_EQ(panels.shown.size(), 2u);
}

TEST_F(InputQueryTest, PanelAnswersWithNoDialogOnScreenAreIgnored) {
  const int id = InputQuery::InputAsync("Game", "?", "");
  // The panel handlers find their dialog through g_idDialog, so with -1 they have nothing to
  // answer. The record itself is still pending, and SetResult reaches it by its id.
  g_idDialog = -1;
  InputQueryHandleReturn("typed");
  InputQueryQuestionHandleReturn(true);
  EXPECT_TRUE(RunAsyncPass().empty());
  EXPECT_TRUE(InputQuery::SetResult(id, 1, "typed"));
  EXPECT_EQ(RunAsyncPass().size(), 1u);
}

TEST_F(InputQueryTest, ARecordDestroyedUndeliveredLeavesTheQueue) {
  InputQuery::ShowMessageASync("Game", "one");
  InputQuery::ShowMessageASync("Game", "two");
  // The records go without any event being delivered. The dialog queue has to let go of them too,
  // or InputQuery_FirstDialog would still answer a destroyed record.
  HttpRequests_Clear(false);
  EXPECT_EQ(InputQuery_FirstDialog(), nullptr);
}

}  // namespace
}  // namespace dialog_test
