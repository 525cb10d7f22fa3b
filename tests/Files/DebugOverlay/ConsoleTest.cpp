// The console's command line: splitting and converting words, running
// commands (built-ins, scripts, built-in variables, unknown words, raised
// errors), completion of the first word and the history of run lines.
#include <imgui.h>

#include <cstring>
#include <string>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Code/CompiledCode.h"
#include "Files/Code/Conversions.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/QJObjectBase.h"
#include "Files/Code/QJRValue.h"
#include "Files/Code/RefString.h"
#include "Files/Code/RefTypes.h"
#include "Files/Code/VMConstants.h"
#include "Files/DebugOverlay/ConsoleCommand.h"
#include "Files/DebugOverlay/ConsoleCompletion.h"
#include "Files/DebugOverlay/LogWindow.h"
#include "Files/Function/Misc/DebugBuiltins.h"
#include "Files/Function/Resource/ResourceHandlers.h"
#include "Files/Function/Variables/GlobalVariables.h"
#include "Files/Graphics/GraphicsPerf.h"
#include "Files/Object/ObjectKZ.h"
#include "Files/Object/ObjectTable.h"
#include "Files/Script/Script.h"
#include "Files/Variable/BuiltInVariables.h"
#include "Files/Variable/GlobalVariables.h"
#include "tests/Files/Code/ObjectTestSupport.h"

namespace {

// A function-local static gives the tests one buffer that Capture can reach, since a plain
// function pointer carries no context. SetUp empties it, and a test that checks two outputs in
// turn empties it again in between.
std::string& Printed() {
  static std::string printed;
  return printed;
}
// Appends, so output that arrives in several calls is still compared as one string.
void Capture(const char* text) { Printed() += text; }

std::vector<std::string>& Received() {
  static std::vector<std::string> received;
  return received;
}

// Records each argument as "<kind>:<text>" and answers 42.
void Echo(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  // Emptied on entry, so the list holds the arguments of the latest call only.
  Received().clear();
  for (int i = 0; i < count; ++i)
    Received().push_back(std::string(KindName(&arguments[i])) + ":" + Console_ValueText(arguments[i]));
  // Commands that end here therefore print "42".
  RValue_SetReal(&result, 42);
}

// Throws an error struct with a message and two stack trace entries.
void Thrower(RValue&, CInstance*, CInstance*, int, RValue*) {
  // The struct carries its text under "message" and its trace as an array under "stacktrace". The
  // console prints the message after "ERROR : " and then one line for each trace entry.
  QJObjectBase* error = NewStruct();
  QJRValue message;
  QJCreateString(&message, "boom");
  error->Add("message", message, MEMBER_DEFAULT);
  RefDynamicArrayOfRValue* trace = ARRAY_RefAlloc(2);
  QJCreateString(&trace->m_Array[0], "gml_Script_inner (line 3)");
  QJCreateString(&trace->m_Array[1], "gml_Script_outer (line 9)");
  QJRValue traceValue;
  RValue_SetArray(&traceValue, trace);
  error->Add("stacktrace", traceValue, MEMBER_DEFAULT);
  throw QJKZLException(ObjectValue(error));
}

// Scripts are called differently from built-in functions: the arguments come as an array of
// pointers, and the result is filled in and also returned by reference.
RValue& PingScript(CInstance*, CInstance*, RValue& result, int, RValue**) {
  QJCreateString(&result, "pong");
  return result;
}
// The command line names this script without the prefix: typing scr_ping reaches it.
QJCompiledFunction g_ping = {"kzl_Script_scr_ping", PingScript, nullptr};

// Fixture that rebuilds the function, variable, object and script registries for each test and
// redirects printed text into Printed. The completion tests count candidates exactly, so a name
// added in SetUp that contains "sho" changes their expected lists.
class Console : public ObjectTest {
 protected:
  void SetUp() override {
    ObjectTest::SetUp();
    // Empties the function table first, so functions registered by an earlier test cannot turn up
    // as candidates.
    FINALIZE_Code_Function();
    Function_Add("script_execute", F_ScriptExecute, -1, true);
    Function_Add("show_debug_log", F_ShowDebugLog, 1, true);
    // Only the name matters here: it is the longest "sho" candidate, and Echo merely stands behind
    // it.
    Function_Add("show_debug_overlay", Echo, -1, true);
    Function_Add("test_echo", Echo, -1, true);
    Function_Add("test_throw", Thrower, -1, true);
    // Contains "sho" but must never be offered, which the exact candidate lists check.
    Function_Add("@@internal_sho", Echo, -1, true);
    INITIALIZE_Variable_BuiltIn();
    GlobalVariables_Install();
    Object_Init();
    Variable_CreateGlobalObject(nullptr);
    Script_StubClear();
    Script_StubAdd(&g_ping, false);
    // Both output settings are globals, so they are saved before being replaced and TearDown puts
    // them back.
    m_savedOutput = g_pOutputFunc;
    m_savedInhibit = g_fInhibitDefaultOutput;
    g_pOutputFunc = Capture;
    g_fInhibitDefaultOutput = true;
    // Cleared last, so text printed while the registries were being built does not count as a
    // test's output.
    Printed().clear();
    Received().clear();
  }
  void TearDown() override {
    g_pOutputFunc = m_savedOutput;
    g_fInhibitDefaultOutput = m_savedInhibit;
    // CandidatesComeFromEveryRegistry passes in an array local to that test, so the table is
    // emptied before the next one runs.
    VM_SetConstantStrings(nullptr, 0);
    Script_StubClear();
    FINALIZE_Object_Main();
    FINALIZE_Code_Function();
    Variable_Global_Forget();
    // The display flags are global too, and the log window test sets them.
    GraphicsPerf::ms_DisplayFlags = 0;
    ObjectTest::TearDown();
  }
  static std::string Run(const char* line) {
    // The splitter takes a writable buffer, so the literal is copied together with its terminator.
    // The copy must live until Console_Execute returns, because the words are handed over as bare
    // pointers.
    std::vector<char> buffer(line, line + std::strlen(line) + 1);
    // With true the output is the return value and has no newline added to a plain result.
    // ABuiltInVariablePrintsItsValue passes false and finds the text in Printed instead, with a
    // newline.
    return Console_Execute(Console_SplitWords(buffer.data(), int(buffer.size())), true);
  }

  void (*m_savedOutput)(const char*) = nullptr;
  bool m_savedInhibit = false;
};

// An input line as the input text widget hands it to the window's callback.
struct Edit {
  explicit Edit(KZLogWindow* window, const char* text = "") {
    Set(text);
    // The callback is static and finds its window through this pointer.
    data.UserData = window;
    data.Flags = 0;
  }
  void Set(const char* text) {
    // Zeroing the whole buffer keeps the text terminated, as strncpy writes at most size - 1 bytes
    // and adds no terminator to a text that fills them.
    std::memset(buffer, 0, sizeof buffer);
    std::strncpy(buffer, text, sizeof buffer - 1);
    data.Buf = buffer;
    data.BufSize = int(sizeof buffer);
    data.BufTextLen = int(std::strlen(buffer));
    // The cursor sits behind the last character with nothing selected, as after typing. Completion
    // depends on the cursor, so a test that needs another position changes it afterwards.
    data.CursorPos = data.SelectionStart = data.SelectionEnd = data.BufTextLen;
  }
  void Event(ImGuiInputTextFlags flag, ImGuiKey key = 0) {
    data.EventFlag = flag;
    data.EventKey = key;
    KZLogWindow::MyCallback(&data);
  }
  void Tab() { Event(ImGuiInputTextFlags_CallbackCompletion); }
  void Up() { Event(ImGuiInputTextFlags_CallbackHistory, ImGuiKey_UpArrow); }
  void Down() { Event(ImGuiInputTextFlags_CallbackHistory, ImGuiKey_DownArrow); }
  // This event is where a pending m_applyIndex is carried out.
  void Frame() { Event(ImGuiInputTextFlags_CallbackAlways); }

  char buffer[kConsoleLineSize];
  // Its Buf points into this same object, so an Edit must not be copied or moved after Set.
  ImGuiInputTextCallbackData data;
};

// Quotes stay in the words, because Console_ConvertWord needs them to tell a string from other
// words. A quote in mid-word also holds blanks together: x"y z"w v gives x"y z"w and v.
TEST(ConsoleWords, SplitKeepsQuotedBlanksAndQuotes) {
  struct Case {
    const char* line;
    std::vector<std::string> words;
  } cases[] = {
      {"a \"b c\" d", {"a", "\"b c\"", "d"}},
      {"", {}},
      {"   \t ", {}},
      {"  show_debug_log   false  ", {"show_debug_log", "false"}},
      {"x\"y z\"w v", {"x\"y z\"w", "v"}},
      {"\"open quote runs to the end", {"\"open quote runs to the end"}},
      {"a\tb\nc", {"a", "b", "c"}},
  };
  for (const Case& c : cases) {
    std::vector<char> buffer(c.line, c.line + std::strlen(c.line) + 1);
    std::vector<std::string> words;
    for (char* word : Console_SplitWords(buffer.data(), int(buffer.size()))) words.push_back(word);
    EXPECT_EQ(words, c.words) << c.line;
  }
}

TEST(ConsoleWords, ALongLineIsCutBeforeItIsSplit) {
  std::vector<char> line(3000, 'a');
  // The blank sits just before the cut, so the second word shows exactly where the line ends: 1020
  // letters, the blank at index 1020, then two letters.
  line[1020] = ' ';
  line.back() = '\0';
  const std::vector<char*> words = Console_SplitWords(line.data(), int(line.size()));
  ASSERT_EQ(words.size(), 2u);
  EXPECT_EQ(std::strlen(words[0]), 1020u);
  EXPECT_EQ(std::strlen(words[1]), 2u);  // bytes 1021 and 1022; 1023 is the terminator
  // An unterminated buffer is read no further than its size.
  char unterminated[4] = {'a', 'b', 'c', 'd'};
  // The last of the four bytes gives way to the terminator, which leaves "abc".
  const std::vector<char*> cut = Console_SplitWords(unterminated, 4);
  ASSERT_EQ(cut.size(), 1u);
  EXPECT_STREQ(cut[0], "abc");
}

// A leading quote makes a string and costs the word its first and last characters, so a lone quote
// becomes the empty string. Matching is case-sensitive: true is a bool, while True stays a string.
TEST_F(Console, WordsConvertToValues) {
  struct Case {
    const char* word;
    const char* kind;
    std::string text;
  } cases[] = {
      {"\"hi\"", "string", "hi"}, {"\"b c\"", "string", "b c"}, {"\"", "string", ""},
      {"\"ab", "string", "a"},  // the last character goes whatever it is
      {"true", "bool", "1"},      {"false", "bool", "0"},       {"2.5", "number", "2.5"},
      {"0x10", "number", "16"},   {"hello", "string", "hello"}, {"True", "string", "True"},
  };
  for (const Case& c : cases) {
    QJRValue value;
    Console_ConvertWord(&value, c.word);
    EXPECT_STREQ(KindName(&value), c.kind) << c.word;
    // Numbers and bools are compared by value, because the text form may pad them: 57.5 prints as
    // 57.50 elsewhere in these tests.
    if (std::strcmp(c.kind, "number") == 0)
      EXPECT_EQ(REAL_RValue_Ex(&value), std::stod(c.text)) << c.word;
    else if (std::strcmp(c.kind, "bool") == 0)
      EXPECT_EQ(REAL_RValue_Ex(&value), std::stod(c.text)) << c.word;
    else
      EXPECT_EQ(Console_ValueText(value), c.text) << c.word;
  }
  QJRValue global;
  Console_ConvertWord(&global, "global");
  ASSERT_EQ(global.Kind(), VALUE_OBJECT);
  // The word yields the global object itself, not a copy of it.
  EXPECT_EQ(global.pObj, g_pGlobal);
  QJRValue none;
  Console_ConvertWord(&none, nullptr);
  EXPECT_EQ(none.Kind(), VALUE_UNDEFINED);
}

TEST_F(Console, AnAssetNameConvertsToItsReference) {
  const int object = Object_Add();
  Object_Data(object)->SetName("obj_player");
  QJRValue value;
  Console_ConvertWord(&value, "obj_player");
  EXPECT_EQ(value.Kind(), VALUE_REF);
  // The index is packed inside the 64-bit reference, so it is extracted before the comparison.
  EXPECT_EQ(RefIndexOf(value.v64), object);
}

TEST_F(Console, CommandsRunAndPrint) {
  struct Case {
    const char* line;
    std::string output;
    std::vector<std::string> received;
  } cases[] = {
      {"test_echo 1 \"b c\" true global x",
       "42",
       {"number:1", "string:b c", "bool:1", "struct:", "string:x"}},
      {"test_echo", "42", {}},
      {"scr_ping", "pong", {}},
      {"nosuch 1 2", "ERROR : unknown command \"nosuch\"\n", {}},
      {"test_throw", "ERROR : boom\ngml_Script_inner (line 3)\ngml_Script_outer (line 9)\n", {}},
  };
  for (const Case& c : cases) {
    // Only test_echo fills the list, so it is emptied for the lines that never reach Echo.
    Received().clear();
    const std::string output = Run(c.line);
    EXPECT_EQ(output, c.output) << c.line;
    // An empty expected list means that the arguments are not compared.
    if (!c.received.empty()) {
      ASSERT_EQ(Received().size(), c.received.size()) << c.line;
      for (size_t i = 0; i < c.received.size(); ++i) {
        // The text of the global struct is not fixed, so only its kind is checked.
        if (c.received[i] == "struct:")
          EXPECT_EQ(Received()[i].rfind("struct:", 0), 0u) << c.line;
        else
          EXPECT_EQ(Received()[i], c.received[i]) << c.line;
      }
    }
  }
}

TEST_F(Console, ABuiltInVariablePrintsItsValue) {
  // 57.5 is exact in binary, so the two printed decimals do not depend on rounding.
  g_curRoomFPS = 57.5f;
  EXPECT_EQ(Run("fps_real"), "57.50");
  Printed().clear();
  std::vector<char> line = {'f', 'p', 's', '_', 'r', 'e', 'a', 'l', '\0'};
  Console_Execute(Console_SplitWords(line.data(), int(line.size())), false);
  EXPECT_EQ(Printed(), "57.50\n");
}

TEST_F(Console, EnterEchoesRunsAndClosesTheLogWindow) {
  KZLogWindow window;
  window.m_open = true;
  // The window's own flag and its display bit are both set, which is the state of a log window on
  // screen.
  GraphicsPerf::ms_DisplayFlags = kPerfOverlayOpen | kPerfWindowLog;
  std::strcpy(window.m_input, "show_debug_log false");
  window.Submit();
  // The echoed line comes before the result, and a function that leaves no value prints undefined.
  EXPECT_EQ(Printed(), ">show_debug_log false\nundefined\n");
  EXPECT_EQ(GraphicsPerf::ms_DisplayFlags & kPerfWindowLog, 0u);
  EXPECT_FALSE(window.m_open);  // its end of frame leaves the bit clear
  // The frame that ran the command still has its end to come, so the bit is checked again after
  // it.
  window.EndRender();
  EXPECT_EQ(GraphicsPerf::ms_DisplayFlags & kPerfWindowLog, 0u);
  EXPECT_STREQ(window.m_input, "");
  ASSERT_NE(window.m_pLast, nullptr);
  // The history keeps the line whole, including the blank at which it was split for running.
  EXPECT_STREQ(window.m_pLast->m_pLabel, "show_debug_log false");

  Printed().clear();
  std::strcpy(window.m_input, "nosuch");
  window.Submit();
  EXPECT_EQ(Printed(), ">nosuch\nERROR : unknown command \"nosuch\"\n");
}

// Three blanks split into no words, so there is neither an echo nor an error, yet the input is
// still emptied.
TEST_F(Console, ABlankLineRunsNothingAndJoinsNoHistory) {
  KZLogWindow window;
  std::strcpy(window.m_input, "   ");
  window.Submit();
  EXPECT_EQ(Printed(), "");
  EXPECT_EQ(window.m_pFirst, nullptr);
  EXPECT_STREQ(window.m_input, "");
}

// A candidate that starts with the pattern wins whatever its length: show_debug_overlay comes
// before xsho. Among equals in that respect the shorter wins, so show_x precedes show_debug
// although d sorts before x. Equal names give false, as a sort predicate must.
TEST(ConsoleCompletionOrder, PrefixFirstThenShorterThenBytes) {
  struct Case {
    const char* a;
    const char* b;
    bool before;
  } cases[] = {
      {"show", "a_show", true},
      {"a_show", "show", false},
      {"show_x", "show_debug", true},
      {"show_b", "show_a", false},
      {"xsho", "show_debug_overlay", false},
      {"ab_sho", "zz_sho", true},
      {"show", "show", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Console_CandidateBefore(c.a, c.b, "sho"), c.before) << c.a << " " << c.b;
}

// Of the constants, those with a blank, an @ or a line break are dropped, and show_debug_log
// appears once although it is also a function. The prefix matches come first with lengths 4, 10,
// 10, 11, 14 and 18, then fishon with 6 and obj_shovel with 10.
TEST_F(Console, CandidatesComeFromEveryRegistry) {
  const int object = Object_Add();
  Object_Data(object)->SetName("obj_shovel");
  const char* strings[] = {"shoe", "has space sho", "sho@x", "show_debug_log", "line\nsho", "fishon"};
  VM_SetConstantStrings(strings, 6);
  std::vector<const char*> candidates;
  Console_PopulateCandidates(candidates, "sho");
  // Copied into strings, so that the comparison looks at the text and not at the pointers.
  std::vector<std::string> names(candidates.begin(), candidates.end());
  const std::vector<std::string> expected = {"shoe",        "show_lives",     "show_score",
                                             "show_health", "show_debug_log", "show_debug_overlay",
                                             "fishon",      "obj_shovel"};
  EXPECT_EQ(names, expected);
}

TEST_F(Console, TabDownAndEnterPutTheSecondCandidateInPlace) {
  KZLogWindow window;
  Edit edit(&window, "sho");
  edit.Tab();
  ASSERT_TRUE(window.m_popupOpen);
  EXPECT_EQ(window.m_selectedIndex, 0);
  // The built-in variables show_lives, show_score and show_health, then
  // the functions show_debug_log and show_debug_overlay.
  ASSERT_EQ(window.m_candidates.size(), 5u);
  EXPECT_STREQ(window.m_candidates[0], "show_lives");
  edit.Down();
  EXPECT_EQ(window.m_selectedIndex, 1);
  window.m_applyIndex = window.m_selectedIndex;  // what Enter does with the pop-up open
  // ImGui lets the text of an active input change only through its callback, so the choice waits
  // in m_applyIndex until this event.
  edit.Frame();
  EXPECT_STREQ(edit.buffer, "show_score");
  EXPECT_FALSE(window.m_popupOpen);
  // Back to -1, meaning nothing is pending, so the next frame does not apply the candidate again.
  EXPECT_EQ(window.m_applyIndex, -1);
}

TEST_F(Console, CandidateSelectionWraps) {
  KZLogWindow window;
  Edit edit(&window, "sho");
  edit.Tab();
  struct Step {
    bool up;
    // With five candidates the index runs from 0 to 4: Up from 0 goes to 4, and Down from 4
    // returns to 0.
    int selected;
  } steps[] = {{true, 4}, {true, 3}, {false, 4}, {false, 0}, {false, 1}, {true, 0}, {true, 4}};
  for (const Step& step : steps) {
    step.up ? edit.Up() : edit.Down();
    EXPECT_EQ(window.m_selectedIndex, step.selected);
    EXPECT_TRUE(window.m_selectionMoved);
  }
}

// The cursor behind "x sho" is in the second word, so nothing is offered. A first word of a single
// letter is too short to open the pop-up as well.
TEST_F(Console, OnlyTheFirstWordCompletes) {
  KZLogWindow window;
  Edit edit(&window, "x sho");
  edit.Tab();
  EXPECT_FALSE(window.m_popupOpen);
  EXPECT_TRUE(window.m_candidates.empty());
  Edit single(&window, "s");
  single.Tab();
  EXPECT_FALSE(window.m_popupOpen);
}

// The list is rebuilt when the pattern's length changes, not its text: "tes" has three letters
// like "sho", while "test" has four. The new list starts with test_echo, which is one letter
// shorter than test_throw.
TEST_F(Console, ASameLengthPatternKeepsTheOldCandidates) {
  KZLogWindow window;
  Edit edit(&window, "sho");
  edit.Tab();
  ASSERT_EQ(window.m_candidates.size(), 5u);
  window.m_popupOpen = false;
  edit.Set("tes");
  edit.Tab();
  EXPECT_STREQ(window.m_candidates[0], "show_lives");  // not rebuilt for "tes"
  edit.Set("test");
  edit.Tab();
  ASSERT_EQ(window.m_candidates.size(), 2u);
  EXPECT_STREQ(window.m_candidates[0], "test_echo");
}

TEST_F(Console, ACandidateThatWouldOverflowTheLineIsNotApplied) {
  KZLogWindow window;
  Edit edit(&window, "sho");
  edit.Tab();
  // The leading "sho" would grow by 11 bytes, past the line's end.
  edit.Set(("sho" + std::string(kConsoleLineSize - 8, 'y')).c_str());
  // Puts the cursor behind the leading "sho", so that is the word to replace. Candidate 0 is
  // show_lives, 7 characters longer, so the line would grow from kConsoleLineSize - 5 to
  // kConsoleLineSize + 2.
  edit.data.CursorPos = 3;
  window.m_applyIndex = 0;
  edit.Frame();
  EXPECT_EQ(std::string(edit.buffer, 3), "sho");
  EXPECT_EQ(int(std::strlen(edit.buffer)), kConsoleLineSize - 5);
  // The pop-up closes even though the text was left alone.
  EXPECT_FALSE(window.m_popupOpen);
}

// The first Up takes the newest line, and Up from the oldest wraps round to it: R, Q, P, R.
TEST_F(Console, HistoryBrowsesAndWraps) {
  KZLogWindow window;
  for (const char* line : {"P", "Q", "R"}) {
    std::strcpy(window.m_input, line);
    window.Submit();
  }
  Edit edit(&window, "typed");
  std::string seen;
  for (int i = 0; i < 4; ++i) {
    edit.Up();
    seen += edit.buffer;
  }
  EXPECT_EQ(seen, "RQPR");
  // A null position means that no browsing is under way, so the next Up starts from the newest
  // line again.
  window.m_pHistoryPos = nullptr;
  for (int i = 0; i < 3; ++i) edit.Up();
  EXPECT_STREQ(edit.buffer, "P");
  edit.Down();
  EXPECT_STREQ(edit.buffer, "Q");
  edit.Down();
  edit.Down();
  EXPECT_STREQ(edit.buffer, "P");  // from the last entry Down wraps to the first
}

TEST_F(Console, AnEmptyHistoryLeavesTheLine) {
  KZLogWindow window;
  Edit edit(&window, "typed");
  edit.Up();
  edit.Down();
  EXPECT_STREQ(edit.buffer, "typed");
}

}  // namespace
