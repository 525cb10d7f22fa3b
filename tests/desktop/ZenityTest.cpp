// zenity's answers read back, the argument vectors the panels build, and the
// SDL panels answering input, login and file requests through it: each
// dialog exactly once, a failure as a cancel, game text never reaching a
// shell, the login never on the console.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Dialog/InputQuery.h"
#include "desktop/SDLDialogPanels.h"
#include "desktop/Zenity.h"
#include "desktop/ZenityOutput.h"
#include "tests/Files/Dialog/DialogTestSupport.h"
#include "tests/common/ConsoleCapture.h"

namespace dialog_test {
namespace {

using runner_test::ConsoleCapture;

// Works from the inside out: first the answer parsers and argument builders as plain functions,
// then SDLDialogPanels with a function in place of the program start, then the real start with a
// script named zenity on PATH. An input or login request is only queued when asked for;
// ShowPending runs its panel and RunAsyncPass collects the resulting event. File requests skip
// that path and return their answer directly.
TEST(ZenityOutputTest, StatusAndLinesDecideTheAnswer) {
  struct Case {
    const char* name;
    int panel;  // 0 entry, 1 login, 2 path
    int status;
    std::string output;
    ZenityAnswer answer;
    std::string text;
    std::string password;
  };
  // Status 0 confirms only if the output has exactly the lines the panel promises, each ended by a
  // newline: one for an entry or a path, two for a login. Status 1 cancels without a look at the
  // output, and other statuses fail. The NUL case passes its length, 4, because a plain literal
  // would end at the NUL. C3 alone lacks its second byte, C0 AF is a two-byte form of "/", and C3
  // A9 is a valid character.
  const Case cases[] = {
      {"entry", 0, 0, "hello world\n", ZenityAnswer::Confirmed, "hello world", ""},
      {"empty entry", 0, 0, "\n", ZenityAnswer::Confirmed, "", ""},
      {"cancel ignores output", 0, 1, "junk", ZenityAnswer::Cancelled, "", ""},
      {"time-out", 0, 5, "x\n", ZenityAnswer::Failed, "", ""},
      {"died", 0, -1, "", ZenityAnswer::Failed, "", ""},
      {"no newline", 0, 0, "hello", ZenityAnswer::Failed, "", ""},
      {"nothing", 0, 0, "", ZenityAnswer::Failed, "", ""},
      {"two lines", 0, 0, "a\nb\n", ZenityAnswer::Failed, "", ""},
      {"NUL", 0, 0, std::string("a\0b\n", 4), ZenityAnswer::Failed, "", ""},
      {"cut UTF-8", 0, 0, "caf\xC3\n", ZenityAnswer::Failed, "", ""},
      {"overlong UTF-8", 0, 0, "\xC0\xAF\n", ZenityAnswer::Failed, "", ""},
      {"UTF-8", 0, 0, "caf\xC3\xA9\n", ZenityAnswer::Confirmed, "caf\xC3\xA9", ""},
      {"too long", 0, 0, std::string(kZenityOutputLimit + 1, 'a'), ZenityAnswer::Failed, "", ""},
      {"login", 1, 0, "ab\np#w\n", ZenityAnswer::Confirmed, "ab", "p#w"},
      {"login, password with a bar", 1, 0, "ab\np|w\n", ZenityAnswer::Confirmed, "ab", "p|w"},
      {"login, empty password", 1, 0, "ab\n\n", ZenityAnswer::Confirmed, "ab", ""},
      {"login without password line", 1, 0, "ab\n", ZenityAnswer::Failed, "", ""},
      {"login with extra line", 1, 0, "a\nb\nc\n", ZenityAnswer::Failed, "", ""},
      {"path", 2, 0, "/home/me/a b.txt\n", ZenityAnswer::Confirmed, "/home/me/a b.txt", ""},
      {"relative path", 2, 0, "a.txt\n", ZenityAnswer::Failed, "", ""},
      {"two paths", 2, 0, "/a\n/b\n", ZenityAnswer::Failed, "", ""},
      {"empty path", 2, 0, "\n", ZenityAnswer::Failed, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZenityReply reply;
    // All three parsers fill the same reply: text holds the entry, the user name or the path, and
    // password is used by the login alone.
    if (c.panel == 0) reply = Zenity_ParseEntry(c.status, c.output);
    if (c.panel == 1) reply = Zenity_ParseLogin(c.status, c.output);
    if (c.panel == 2) reply = Zenity_ParsePath(c.status, c.output);
    EXPECT_EQ(reply.answer, c.answer);
    EXPECT_EQ(reply.text, c.text);
    EXPECT_EQ(reply.password, c.password);
    // An error text comes with a failure and with nothing else, so a cancel stays without one.
    EXPECT_EQ(reply.error.empty(), c.answer != ZenityAnswer::Failed);
  }
}

TEST(ZenityArgumentsTest, GameTextOnlyEverFillsAValue) {
  // The prompt "--help" ends up behind "--text=", so zenity reads it as a value and not as an
  // option.
  EXPECT_EQ(Zenity_EntryArguments("Game", "--help", "x"),
            (std::vector<std::string>{"--entry", "--title=Game", "--text=--help", "--entry-text=x"}));
  // A null title or default drops its option, but a null prompt still gives an empty "--text=".
  EXPECT_EQ(Zenity_EntryArguments(nullptr, nullptr, nullptr),
            (std::vector<std::string>{"--entry", "--text="}));
  const std::vector<std::string> login = Zenity_LoginArguments("Game");
  EXPECT_EQ(login.back(), "--title=Game");
  EXPECT_NE(std::find(login.begin(), login.end(), "--add-password=Password"), login.end());

  // The filter text is pairs of description and patterns. The patterns of all pairs are joined
  // into one filter, with ";" turned into a space and "*.*" into "*". The list appears twice
  // because zenity takes a name before the bar and the patterns after it. Folder and file name are
  // joined with a "/".
  EXPECT_EQ(Zenity_FileArguments(false, "Images|*.png;*.jpg|All|*.*", "a.png", "/tmp", "Pick"),
            (std::vector<std::string>{"--file-selection", "--title=Pick", "--filename=/tmp/a.png",
                                      "--file-filter=*.png *.jpg * | *.png *.jpg *"}));
  // A folder that already ends in "/" gets no second one, and "*.*" alone gives no filter at all.
  EXPECT_EQ(
      Zenity_FileArguments(true, "*.*", nullptr, "/tmp/", nullptr),
      (std::vector<std::string>{"--file-selection", "--save", "--confirm-overwrite", "--filename=/tmp/"}));
  EXPECT_EQ(Zenity_FileArguments(false, nullptr, "", nullptr, ""),
            (std::vector<std::string>{"--file-selection"}));
}

// What the fake panel function saw and answers.
std::vector<std::vector<std::string>> s_runs;
// Stays set after a run, so a panel shown twice would get the same answer again; the count in
// s_runs is what reveals it.
ZenityRun s_next;

// Given to SDLDialogPanels as its third argument. It starts no process and returns at once.
ZenityRun FakePanel(const std::vector<std::string>& arguments) {
  s_runs.push_back(arguments);
  return s_next;
}

class ZenityPanelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetDialogs();
    HttpMutex_Create();
    s_runs.clear();
    s_next = ZenityRun();
  }
  void TearDown() override {
    // The panels object is local to the test body and already destroyed here, so the registered
    // pointer must not stay behind.
    DialogPanels_Set(nullptr);
    ResetDialogs();
  }
  // Must be called before the panel runs, since FakePanel hands out s_next as it is at that
  // moment.
  static void Answer(int status, const std::string& output) {
    s_next.started = true;
    s_next.exitStatus = status;
    s_next.output = output;
  }
};

TEST_F(ZenityPanelsTest, InputAnswersOnceFromTheTickWithTheTypedText) {
  SDLDialogPanels panels(nullptr, nullptr, FakePanel);
  DialogPanels_Set(&panels);
  // Only queues the request and returns its id; no panel runs before ShowPending, as the empty
  // s_runs shows.
  const int id = InputQuery::InputAsync("Game", "Name?", "Bob");
  DIALOG_REQ_CONTEXT::Kick();  // shown again: still one panel
  EXPECT_TRUE(s_runs.empty());
  Answer(0, "Alice\n");
  panels.ShowPending();
  panels.ShowPending();
  ASSERT_EQ(s_runs.size(), 1u);
  EXPECT_EQ(s_runs[0], Zenity_EntryArguments("Game", "Name?", "Bob"));
  const std::vector<DialogEvent> events = RunAsyncPass();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].id, id);
  EXPECT_EQ(events[0].result, "Alice");
  EXPECT_EQ(events[0].status, 1);
  // With the answer delivered, no dialog counts as open any more.
  EXPECT_EQ(g_idDialog, -1);
}

TEST_F(ZenityPanelsTest, CancelFailureAndMissingZenityAllAnswerAsTheCloseButton) {
  struct Case {
    const char* name;
    bool started;
    int status;
    const char* output;
  };
  // An empty entry is Confirmed for the parser, yet the panels answer it with status 0 and no
  // text, just like a cancel. The two lines come with exit status 0 but fail in the parser.
  const Case cases[] = {{"cancel", true, 1, ""},
                        {"empty answer", true, 0, "\n"},
                        {"failure", true, 0, "two\nlines\n"},
                        {"no zenity", false, -1, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SDLDialogPanels panels(nullptr, nullptr, FakePanel);
    // Registered anew each round, because the panels object of the round before is gone.
    DialogPanels_Set(&panels);
    const int id = InputQuery::InputAsync("Game", "Name?", "");
    s_next = {c.started, c.status, c.output};
    panels.ShowPending();
    const std::vector<DialogEvent> events = RunAsyncPass();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].id, id);
    EXPECT_EQ(events[0].status, 0);
    EXPECT_EQ(events[0].result, "");
  }
}

TEST_F(ZenityPanelsTest, LoginPostsNameSeparatorPasswordAndNeverLogsIt) {
  SDLDialogPanels panels(nullptr, nullptr, FakePanel);
  DialogPanels_Set(&panels);
  const int id = InputQuery::LoginASync("preset", "secret-preset");
  Answer(0, "ab\np#w\n");
  ConsoleCapture console;
  panels.ShowPending();
  ASSERT_EQ(s_runs.size(), 1u);
  // Other processes can read a program's command line, so the preset password must not be among
  // the arguments.
  for (const std::string& argument : s_runs[0]) EXPECT_EQ(argument.find("secret-preset"), std::string::npos);
  std::vector<DialogEvent> events = RunAsyncPass();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].id, id);
  EXPECT_EQ(events[0].username, "ab");
  // A "#" inside the password neither ends nor splits it.
  EXPECT_EQ(events[0].password, "p#w");
  EXPECT_EQ(events[0].status, 3);
  EXPECT_EQ(console.Text().find("p#w"), std::string::npos);

  // A second login on the same panels shows that the first one is finished and that a cancel does
  // not carry over its name.
  InputQuery::LoginASync("", "");
  Answer(1, "");
  panels.ShowPending();
  events = RunAsyncPass();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].status, 0);
  EXPECT_EQ(events[0].username, "");
}

TEST_F(ZenityPanelsTest, FilePanelsAnswerAtOnceAndLogTheirReturn) {
  SDLDialogPanels panels(nullptr, nullptr, FakePanel);
  ConsoleCapture console;
  Answer(0, "/home/me/save.txt\n");
  // The path is the return value itself, so neither ShowPending nor RunAsyncPass is needed.
  EXPECT_EQ(panels.PickFile(true, "*.txt", "save.txt", nullptr, nullptr), "/home/me/save.txt");
  EXPECT_NE(console.Text().find("QJGetSaveFileName return = /home/me/save.txt\n"), std::string::npos);
  Answer(1, "");
  EXPECT_EQ(panels.PickFile(false, nullptr, nullptr, nullptr, nullptr), "");
  // The caller gets an empty string for a cancel, while the console line says "(null)".
  EXPECT_NE(console.Text().find("QJGetOpenFileName return = (null)\n"), std::string::npos);
  // Exit status 0 does not help here: the parser refuses a path that is not absolute, and the
  // caller sees the same as for a cancel.
  Answer(0, "relative.txt\n");
  EXPECT_EQ(panels.PickFile(false, nullptr, nullptr, nullptr, nullptr), "");
  ASSERT_EQ(s_runs.size(), 3u);
  EXPECT_EQ(s_runs[0], Zenity_FileArguments(true, "*.txt", "save.txt", nullptr, nullptr));
}

// A fake zenity on PATH: the real program start, argument vector and pipe.
class FakeZenityTest : public ZenityPanelsTest {
 protected:
  void SetUp() override {
    ZenityPanelsTest::SetUp();
    // The process id keeps test processes running side by side out of each other's folder.
    m_folder = std::filesystem::temp_directory_path() / ("fake_zenity_" + std::to_string(getpid()));
    std::filesystem::create_directories(m_folder);
    const std::filesystem::path script = m_folder / "zenity";
    // Writes each argument followed by a line "--", so the borders between arguments stay visible
    // even if one holds spaces. The line on stderr must not turn up in the answer. The reply and
    // the exit status come from the file and the variable that Reply() sets.
    std::ofstream(script) << "#!/bin/sh\n"
                             "for a in \"$@\"; do printf '%s\\n--\\n' \"$a\"; done > \"$FAKE_ZENITY_ARGS\"\n"
                             "echo 'GTK noise' >&2\n"
                             "cat \"$FAKE_ZENITY_REPLY\"\n"
                             "exit \"$FAKE_ZENITY_STATUS\"\n";
    // Without the execute permission the script could not be started as a program.
    chmod(script.c_str(), 0755);
    const char* path = std::getenv("PATH");
    // Copied, because the setenv below may invalidate the pointer from getenv.
    m_oldPath = path != nullptr ? path : "";
    // In front, so the script wins over an installed zenity; the old entries stay, since the
    // script itself needs cat.
    setenv("PATH", (m_folder.string() + ":" + m_oldPath).c_str(), 1);
    setenv("FAKE_ZENITY_ARGS", (m_folder / "args").c_str(), 1);
    setenv("FAKE_ZENITY_REPLY", (m_folder / "reply").c_str(), 1);
  }
  void TearDown() override {
    setenv("PATH", m_oldPath.c_str(), 1);
    std::filesystem::remove_all(m_folder);
    ZenityPanelsTest::TearDown();
  }
  // Call it before the panel is shown; the script inherits the environment as it is when it
  // starts.
  void Reply(const std::string& output, int status) {
    std::ofstream(m_folder / "reply") << output;
    setenv("FAKE_ZENITY_STATUS", std::to_string(status).c_str(), 1);
  }
  // The script overwrites the file on each run, so this is the latest run only.
  std::string ArgumentsSeen() {
    std::stringstream text;
    text << std::ifstream(m_folder / "args").rdbuf();
    return text.str();
  }
  std::filesystem::path m_folder;
  std::string m_oldPath;
};

TEST_F(FakeZenityTest, ShellCharactersInGameTextArriveAsOneArgument) {
  const std::string prompt = "$(touch pwned); `id` \"quoted\" 'single' ; | &";
  Reply("typed text\n", 0);
  // Without a panel function the panels start the zenity found on PATH.
  SDLDialogPanels panels(nullptr);
  DialogPanels_Set(&panels);
  const int id = InputQuery::InputAsync("Game", prompt.c_str(), "");
  panels.ShowPending();
  // The whole text is compared, so the prompt must arrive unchanged and in one piece. The empty
  // default adds no "--entry-text".
  EXPECT_EQ(ArgumentsSeen(), "--entry\n--\n--title=Game\n--\n--text=" + prompt + "\n--\n");
  // A shell reading the prompt would have run the touch and left this file in the working
  // directory.
  EXPECT_FALSE(std::filesystem::exists("pwned"));
  const std::vector<DialogEvent> events = RunAsyncPass();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].id, id);
  EXPECT_EQ(events[0].result, "typed text");

  Reply("/chosen/file.png\n", 0);
  EXPECT_EQ(panels.PickFile(false, "*.png", nullptr, nullptr, nullptr), "/chosen/file.png");
  Reply("", 1);
  EXPECT_EQ(panels.PickFile(false, "*.png", nullptr, nullptr, nullptr), "");
}

TEST_F(FakeZenityTest, WithoutZenityOnPathThePanelIsCancelled) {
  // Replaces the whole PATH, so an installed zenity is not found either; TearDown puts the old one
  // back.
  setenv("PATH", "/nonexistent", 1);
  const ZenityRun run = Zenity_Run({"--entry"});
  EXPECT_FALSE(run.started);
}

}  // namespace
}  // namespace dialog_test
