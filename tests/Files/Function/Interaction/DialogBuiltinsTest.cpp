// The dialog built-ins queue dialogs under the game's caption and answer ids;
// the retired blocking forms queue a notice naming their replacement.
#include <filesystem>
#include <string>

#include "Files/Code/ScriptError.h"
#include "Files/Dialog/InputQuery.h"
#include "Files/Function/Common/PlatformRegistration.h"
#include "Files/GameReader/HeaderFields.h"
#include "Files/IO/WhiteList.h"
#include "tests/Files/Dialog/DialogTestSupport.h"
#include "tests/Files/Dialog/RecordingDialogPanels.h"
#include "tests/Files/Function/Common/BuiltinTestSupport.h"

namespace {

using dialog_test::DialogEvent;
using dialog_test::RunAsyncPass;

// Drives the dialog built-ins against panels that record what they are asked to show, so no test
// waits for a person. A call queues a dialog and returns its id, the test answers it through the
// InputQuery return functions, and RunAsyncPass then hands back the resulting events and lets the
// next queued dialog appear. The dialog queue, the caption and the two white lists are global, so
// they are reset around each test.
class DialogBuiltinsTest : public BuiltinTest {
 protected:
  void SetUp() override {
    BuiltinTest::SetUp();
    dialog_test::ResetDialogs();
    g_pGameDisplayName = "My Game";
    InitInteractionFunctions();
  }
  void TearDown() override {
    dialog_test::ResetDialogs();
    g_pGameDisplayName.clear();
    g_pLoadWhitelist->Clear();
    g_pSaveWhitelist->Clear();
    BuiltinTest::TearDown();
  }

  // GoogleTest builds a new fixture for each test, so the record starts empty and lasts through
  // TearDown.
  RecordingDialogPanels panels;
};

TEST_F(DialogBuiltinsTest, AsyncMessagesGetConsecutiveIdsAndShowOneAtATime) {
  const double first = Call("show_message_async", {Number(5)}).val;
  const double second = Call("show_message_async", {Text("two")}).val;
  EXPECT_EQ(second, first + 1);
  // The second message has its id already but waits, as the first is still unanswered.
  ASSERT_EQ(panels.shown.size(), 1u);
  EXPECT_EQ(panels.shown[0].caption, "My Game");
  EXPECT_EQ(panels.shown[0].text, "5");
  InputQueryMessageHandleReturn(int(first));
  // Answering alone is not enough: the pass delivers the one event, and after it the second
  // message is on show.
  ASSERT_EQ(RunAsyncPass().size(), 1u);
  ASSERT_EQ(panels.shown.size(), 2u);
  EXPECT_EQ(panels.shown[1].text, "two");
}

TEST_F(DialogBuiltinsTest, IntegerPromptsCarryTheTextAndItsNumber) {
  const double id = Call("get_integer_async", {Text("How many?"), Number(3)}).val;
  ASSERT_EQ(panels.shown.size(), 1u);
  EXPECT_EQ(panels.shown[0].kind, "input");
  EXPECT_EQ(panels.shown[0].text, "How many?");
  EXPECT_EQ(panels.shown[0].extra, "3");
  // The typed text is kept whole as the result, while the value takes only its leading digits:
  // "12ab" gives 12.
  InputQueryHandleReturn("12ab");
  const std::vector<DialogEvent> events = RunAsyncPass();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].id, id);
  EXPECT_EQ(events[0].result, "12ab");
  EXPECT_EQ(events[0].value, 12);
  EXPECT_EQ(events[0].status, 1);
}

TEST_F(DialogBuiltinsTest, RetiredFormsAnswerUndefinedAndQueueANotice) {
  const struct {
    const char* retired;
    const char* replacement;
  } cases[] = {{"get_string", "get_string_async"},
               {"get_integer", "get_integer_async"},
               {"show_question", "show_question_async"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.retired);
    panels.shown.clear();
    EXPECT_EQ(Call(c.retired, {Text("x"), Text("y")}).Kind(), VALUE_UNDEFINED);
    ASSERT_EQ(panels.shown.size(), 1u);
    EXPECT_EQ(panels.shown[0].kind, "message");
    EXPECT_EQ(panels.shown[0].text, std::string("'") + c.retired +
                                        "' has been deprecated on this platform.\n" + "Please use '" +
                                        c.replacement + "' instead.");
    // Each notice is answered and its event collected before the next case; left open, it would
    // hold back the next notice and the count of one would fail.
    InputQueryMessageHandleReturn(panels.shown[0].id);
    const std::vector<DialogEvent> events = RunAsyncPass();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].status, 1);
  }
}

// The text arrives as a raised script error, not as a recorded panel.
TEST_F(DialogBuiltinsTest, ShowErrorRaisesItsText) {
  EXPECT_EQ(ErrorOf([&] { Call("show_error", {Text("it broke"), Number(1)}); }), "it broke");
}

// No answer is fed in here: the modal form has finished by the time the call returns, and its
// result is undefined.
TEST_F(DialogBuiltinsTest, ShowMessageWaitsForTheModalPanel) {
  EXPECT_EQ(Call("show_message", {Number(2.5)}).Kind(), VALUE_UNDEFINED);
  ASSERT_EQ(panels.shown.size(), 1u);
  EXPECT_EQ(panels.shown[0].kind, "modal");
  EXPECT_EQ(panels.shown[0].text, "2.50");  // the text form of numbers
  EXPECT_EQ(Call("load_info", {Text("x")}).val, 0);
}

TEST_F(DialogBuiltinsTest, APickedFileJoinsTheWhiteListAndACancelledOneNothing) {
  const std::string path = (std::filesystem::temp_directory_path() / "picked_by_test.txt").string();
  // No path has been picked yet, which stands for a cancelled dialog: the answer is an empty
  // string and the load list gains nothing.
  EXPECT_EQ(RValue_StringText(&Call("get_open_filename", {Text("all|*.*"), Text("a.txt")})), std::string());
  EXPECT_FALSE(IsFilenameInWhiteList(g_pLoadWhitelist, path.c_str()));

  // From here the panels answer with this path. The file itself is never created, as the lists are
  // asked about the name.
  panels.pickedPath = path;
  EXPECT_EQ(RValue_StringText(&Call("get_save_filename_ext",
                                    {Text("all|*.*"), Text("a.txt"), Text("/tmp"), Text("Save as")})),
            path);
  EXPECT_EQ(panels.shown.back().kind, "save");
  EXPECT_EQ(panels.shown.back().caption, "Save as");
  EXPECT_TRUE(IsFilenameInWhiteList(g_pSaveWhitelist, path.c_str()));
  // A file picked for saving joins the save list only; it does not become loadable through the
  // load list.
  EXPECT_FALSE(IsFilenameInWhiteList(g_pLoadWhitelist, path.c_str()));
}

}  // namespace
