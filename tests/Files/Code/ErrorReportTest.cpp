// Script errors from compiled code to the frame boundary: the exception
// struct, the report text (golden files), the error display and the exit.
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "Files/Code/ErrorReport.h"
#include "Files/Code/NewRoom.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/RefString.h"
#include "Files/Code/ScriptRef.h"
#include "Files/IO/InputState.h"
#include "Files/Variable/GlobalVariables.h"
#include "tests/Files/Code/GameTestSupport.h"
#include "tests/common/TestReportNames.h"

namespace {

// Thrown in place of ending the process, so that a test can read the exit code and go on.
struct ExitCalled {
  int code;
};

// Kept global because the form hook is a plain function pointer and cannot carry test state; SetUp
// clears both before each test.
std::string g_form;
int g_formCalls = 0;
int CaptureForm(const char* text, bool) {
  g_form = text;
  ++g_formCalls;
  return 1;
}
// Like the exit function it replaces, this must not return, or the error code that called it would
// run on past the point where the process ends.
void ThrowExit(int code) { throw ExitCalled{code}; }

// Binary mode keeps line ends exactly as stored. A missing file gives an empty string, which then
// fails the comparison with a report that has text.
std::string Golden(const char* name) {
  std::ifstream file(std::string(RUNNER_TEST_DATA_DIR) + "/code/" + name, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

std::string Shown() { return Display_Error_Message ? Display_Error_Message->get() : ""; }

// Replaces the two hooks that would show a form or end the process, and gives the event, object,
// timeline and room indexes names for the report to quote. RunEvent then plays the part of the
// frame boundary.
class ErrorReport : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    g_pShowErrorForm = CaptureForm;
    g_pExitProcess = ThrowExit;
    g_form.clear();
    g_formCalls = 0;
    test_report_names::Name(test_report_names::Kind::Event, 0, 0, "Create Event");
    test_report_names::Name(test_report_names::Kind::Object, 3, "obj_carta");
    test_report_names::Name(test_report_names::Kind::TimeLine, 2, "tl_abertura");
    test_report_names::Name(test_report_names::Kind::Room, 5, "rm_menu");
    Current_Event_Type = 0;
    Current_Event_Number = 0;
    Current_Object = 3;
    // The index counts from 0 while the report counts from 1, hence "action number 1" in the
    // expected text.
    Current_Action_Index = 0;
    Current_Room = 5;
  }
  void TearDown() override {
    g_pShowErrorForm = ShowErrorFormOnStandardError;
    g_pExitProcess = std::exit;
    ErrorReport_Reset();
    // Reporting an error sets the pending room to -400, which would otherwise carry over into
    // later tests.
    New_Room = -1;
    QJRValue none;
    // An undefined value in place of a method removes the handler a test may have installed.
    QJSetUnhandledExceptionHandler(none, nullptr);
    test_report_names::Clear();
    GameTest::TearDown();
  }
  // The frame boundary as the event dispatcher keeps it; answers the exit code.
  template <typename Fn>
  int RunEvent(Fn&& event) {
    try {
      event();
    } catch (const QJKZLException& exception) {
      // The inner try is needed because the exit hook throws from within the handling of the first
      // exception; a handler beside the outer one would not catch it.
      try {
        QJCatchKZLException(exception);
      } catch (const ExitCalled& exit) {
        return exit.code;
      }
      ADD_FAILURE() << "the process did not end";
    }
    // Reached when the event raised nothing, or after the failure above. No test expects this
    // value as an exit code.
    return -1000;
  }
};

// The test game's code: an object event calling a script that divides by 0.
RValue& kzl_Script_carta_dividir(CInstance*, CInstance*, RValue& result, int, RValue**) {
  QJStackFrame frame("kzl_Script_carta_dividir", 4);
  QJError("divide by zero");
  return result;
}

void kzl_Object_obj_carta_Create_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_carta_Create_0", 3);
  frame.Line(12);
  QJRValue result;
  kzl_Script_carta_dividir(self, other, result, 0, nullptr);
}

TEST_F(ErrorReport, AnErrorInAnObjectEventCarriesItsStructToTheFrameBoundary) {
  try {
    kzl_Object_obj_carta_Create_0(nullptr, nullptr);
    FAIL() << "no exception";
  } catch (const QJKZLException& exception) {
    EXPECT_EQ(SQJStackTrace::s_pStart, nullptr);  // every frame unlinked on the way out
    const RValue& value = exception.value();
    ASSERT_EQ(value.Kind(), VALUE_OBJECT);
    QJObjectBase* error = value.pObj;
    EXPECT_STREQ(error->m_class, "QJKZLException");
    ASSERT_NE(error->m_pPrototype, nullptr);
    EXPECT_STREQ(error->m_pPrototype->m_class, "[[QJKZLException]]");
    EXPECT_STREQ(exception.message(), "divide by zero");
    EXPECT_STREQ(RValue_StringText(error->FindValue("longMessage")),
                 "ERROR in action number 1\nof Create Event for object obj_carta:\ndivide by zero\n");
    EXPECT_STREQ(RValue_StringText(error->FindValue("script")), "kzl_Script_carta_dividir");
    EXPECT_EQ(error->FindValue("line")->val, 0.0);
    RValue* trace = error->FindValue("stacktrace");
    ASSERT_EQ(trace->Kind(), VALUE_ARRAY);
    ASSERT_EQ(trace->pRefArray->m_length, 2);
    // Frames are listed innermost first, so the script that raised comes before the event that
    // called it.
    EXPECT_STREQ(RValue_StringText(&trace->pRefArray->m_Array[0]), "kzl_Script_carta_dividir (line 4)");
    EXPECT_STREQ(RValue_StringText(&trace->pRefArray->m_Array[1]), "kzl_Object_obj_carta_Create_0 (line 12)");
  }
}

TEST_F(ErrorReport, WithoutAFrameTheScriptIsUnknownAndTheTraceIsZero) {
  try {
    QJError("plain");
  } catch (const QJKZLException& exception) {
    QJObjectBase* error = exception.value().pObj;
    EXPECT_STREQ(RValue_StringText(error->FindValue("script")), "unknown");
    // With no frames the trace is the number 0 and not an empty array, so a reader must check the
    // kind before using it as an array.
    EXPECT_EQ(error->FindValue("stacktrace")->Kind(), VALUE_REAL);
    EXPECT_EQ(error->FindValue("stacktrace")->val, 0.0);
  }
}

TEST_F(ErrorReport, TheReportOfAnObjectEventMatchesItsGoldenTextAndExitsWithOne) {
  const int code = RunEvent([] { kzl_Object_obj_carta_Create_0(nullptr, nullptr); });
  EXPECT_EQ(code, 1);
  EXPECT_EQ(g_ReturnCode, 1);
  EXPECT_EQ(Shown(), Golden("report_object_event.txt"));
  EXPECT_TRUE(Display_Error_Occurred);
  EXPECT_TRUE(aborterror);
  EXPECT_EQ(New_Room, -400);
  // The form: a rule of 43 underscores, then the text with CRLF line ends.
  EXPECT_EQ(g_formCalls, 1);
  // Searching backwards from position 0 can match only at the start, so this is a test for a
  // prefix.
  EXPECT_EQ(g_form.rfind("\r\n" + std::string(43, '_') + "\r\n", 0), 0u);
  EXPECT_NE(g_form.find("of Create Event for object obj_carta:\r\ndivide by zero\r\n"), std::string::npos);
}

void kzl_Timeline_tl_abertura_30(CInstance*, CInstance*) {
  QJStackFrame frame("kzl_Timeline_tl_abertura_30", 7);
  QJError("unable to find instance");
}

TEST_F(ErrorReport, TheReportOfATimelineMomentMatchesItsGoldenText) {
  Current_Event_Type = EVENT_TYPE_TIMELINE_MOMENT;
  Current_Event_Number = 30;
  // For a timeline moment this holds the timeline's index. SetUp registered tl_abertura under 2,
  // while the 3 it left here belongs to the object.
  Current_Object = 2;
  EXPECT_EQ(RunEvent([] { kzl_Timeline_tl_abertura_30(nullptr, nullptr); }), 1);
  EXPECT_EQ(Shown(), Golden("report_timeline_moment.txt"));
}

void F_GameBuiltin(RValue&, CInstance*, CInstance*, int, RValue*) { QJError("variable not set"); }

void kzl_RoomCC_rm_menu_Create(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_RoomCC_rm_menu_Create", 2);
  // A built-in called from script code links a frame with line -1.
  QJStackFrame builtin("game_builtin", -1);
  QJRValue result;
  F_GameBuiltin(result, self, other, 0, nullptr);
}

TEST_F(ErrorReport, TheReportOfRoomCreationCodeMatchesItsGoldenText) {
  Current_Event_Type = EVENT_TYPE_ROOM_CREATION;
  EXPECT_EQ(RunEvent([] { kzl_RoomCC_rm_menu_Create(nullptr, nullptr); }), 1);
  EXPECT_EQ(Shown(), Golden("report_room_creation.txt"));
}

TEST_F(ErrorReport, LongMessagesAreCutTo1023Characters) {
  const std::string message(2000, 'm');
  try {
    // The long text goes in as an argument, so the cut applies to the formatted message and not to
    // the format string. The 1023 characters do not count the terminator.
    QJError("%s", message.c_str());
  } catch (const QJKZLException& exception) {
    EXPECT_EQ(std::strlen(exception.message()), 1023u);
  }
}

TEST_F(ErrorReport, ASuppressedErrorOnlySetsTheFlag) {
  g_fSuppressErrors = true;
  // Under suppression QJError returns to its caller instead of throwing, which is why the checks
  // below are reached at all. Code that calls it must therefore cope with running on.
  QJError("quiet %d", 1);
  EXPECT_TRUE(Code_Error_Occured);
  EXPECT_FALSE(Display_Error_Occurred);
}

int g_handlerCalls = 0;
QJObjectBase* g_handlerSaw = nullptr;
RValue& kzl_Script_unhandled(CInstance*, CInstance*, RValue& result, int argc, RValue** args) {
  ++g_handlerCalls;
  // Remembers the error struct only when called with exactly one argument that is an object; a
  // null pointer afterwards means the handler was called in some other way.
  g_handlerSaw = argc == 1 && args[0]->Kind() == VALUE_OBJECT ? args[0]->pObj : nullptr;
  RValue_SetReal(&result, 3);
  return result;
}

TEST_F(ErrorReport, ARegisteredHandlerRunsOnceAndItsResultIsTheExitCode) {
  QJRValue handler;
  QJSetScriptRef(&handler, kzl_Script_unhandled, nullptr);
  QJSetUnhandledExceptionHandler(handler, nullptr);
  g_handlerCalls = 0;
  EXPECT_EQ(RunEvent([] { kzl_Object_obj_carta_Create_0(nullptr, nullptr); }), 3);
  EXPECT_EQ(g_handlerCalls, 1);
  ASSERT_NE(g_handlerSaw, nullptr);
  EXPECT_STREQ(g_handlerSaw->m_class, "QJKZLException");
  // After a handler has dealt with the error, further errors are suppressed. The form is skipped
  // too, since the handler takes its place.
  EXPECT_TRUE(g_fSuppressErrors);
  EXPECT_EQ(g_formCalls, 0);
}

// The collector keeps an installed handler even though no script object
// holds it, and lets it go once another replaces it.
TEST_F(ErrorReport, AnInstalledHandlerOutlivesCollectionsUntilReplaced) {
  QJObjectBase* method = nullptr;
  {
    // Lives only inside this block, so afterwards the method is held by the installed handler slot
    // alone.
    QJRValue handler;
    QJSetScriptRef(&handler, kzl_Script_unhandled, nullptr);
    method = handler.pObj;
    QJSetUnhandledExceptionHandler(handler, nullptr);
  }
  // Looked up by address only: the object is not read unless it is alive.
  auto kept = [method] {
    for (int i = 0; i < SlotTable_Stats().capacity; ++i) {
      if (SlotTable_At(i) == method) return true;
    }
    return false;
  };
  SweepUnreachableForTest();
  // Stops the test on failure, because the event below would otherwise call a method that has been
  // collected.
  ASSERT_TRUE(kept());
  g_handlerCalls = 0;
  EXPECT_EQ(RunEvent([] { kzl_Object_obj_carta_Create_0(nullptr, nullptr); }), 3);
  EXPECT_EQ(g_handlerCalls, 1);

  QJRValue none;
  QJSetUnhandledExceptionHandler(none, nullptr);
  SweepUnreachableForTest();
  EXPECT_FALSE(kept());
}

CInstance* g_handlerSelf = nullptr;
CInstance* g_handlerOther = nullptr;
// Records its instances before raising, since the error leaves the function and the lines after it
// do not run.
RValue& kzl_Script_unhandled_raises(CInstance* self, CInstance* other, RValue& result, int, RValue**) {
  g_handlerSelf = self;
  g_handlerOther = other;
  QJError("handler failed too");
  return result;
}

TEST_F(ErrorReport, AHandlerThatRaisesIsReportedAndTheProcessEndsWithOne) {
  QJObjectBase* global = NewStruct();
  QJObjectBase* savedGlobal = g_pGlobal;
  // The method is bound to no instance, so it runs with the global struct as both self and other.
  // A struct of the test's own makes that visible in the two checks at the end.
  g_pGlobal = global;
  QJRValue handler;
  QJSetScriptRef(&handler, kzl_Script_unhandled_raises, nullptr);
  QJSetUnhandledExceptionHandler(handler, nullptr);
  EXPECT_EQ(RunEvent([] { kzl_Object_obj_carta_Create_0(nullptr, nullptr); }), 1);
  // Restored before the checks, so the global pointer is right whatever they find.
  g_pGlobal = savedGlobal;
  EXPECT_NE(Shown().find("handler failed too"), std::string::npos) << Shown();
  EXPECT_EQ(AsObject(g_handlerSelf), global);
  EXPECT_EQ(AsObject(g_handlerOther), global);
}

TEST_F(ErrorReport, AThrownValueThatIsNotAnErrorStructReportsItsString) {
  QJRValue thrown("custom failure");
  EXPECT_EQ(RunEvent([&] { throw QJKZLException(thrown); }), 1);
  // A thrown string has no longMessage to show, so the report is the text itself with a line end
  // added, without the event heading.
  EXPECT_EQ(Shown(), "custom failure\n");
}

TEST_F(ErrorReport, NothingIsShownWhileTheGameIsAlreadyAborting) {
  // Set beforehand, this makes Error_Show leave early: no form appears and the error is not even
  // recorded as displayed.
  aborterror = true;
  Error_Show("second error", true);
  EXPECT_EQ(g_formCalls, 0);
  EXPECT_FALSE(Display_Error_Occurred);
}

TEST_F(ErrorReport, HeadlessRunsShowNoFormButRecordTheError) {
  g_fNoErrorWindow = true;
  Error_Show("headless", false);
  g_fNoErrorWindow = false;
  EXPECT_EQ(g_formCalls, 0);
  EXPECT_EQ(Shown(), "headless");
  // The second argument decides whether the game aborts; with false the text is recorded and the
  // game may go on.
  EXPECT_FALSE(aborterror);
}

TEST_F(ErrorReport, AShownErrorForgetsTheKeysButtonsAndTypedText) {
  IO_String_Set("typed");
  IO_Key_Set_Down(65, true);
  IO_Button_Or_Down(1, 0, true);
  // Running without a form shows that the input is forgotten by Error_Show itself and does not
  // depend on a window having opened.
  g_fNoErrorWindow = true;
  Error_Show("input", false);
  g_fNoErrorWindow = false;
  EXPECT_STREQ(IO_String_Get(), "");
  EXPECT_FALSE(IO_Key_Down(65));
  EXPECT_FALSE(IO_Button_Down(1, 0));
  InputState_Reset();
}

TEST_F(ErrorReport, FormLinesTurnTabsIntoSpacesAndLineEndsIntoCrLf) {
  ShowForm("a\tb\r\nc\n\nd", true);
  // The tab fills up to column 8, so seven spaces follow the a. The two line ends before d become
  // a single CRLF, which drops the blank line.
  EXPECT_EQ(g_form, "\r\n" + std::string(43, '_') + "\r\na       b\r\nc\r\nd");
}

TEST_F(ErrorReport, CodeCompilerErrorsQuoteTheLineAndColumn) {
  QJCompiledFunction table[] = {{"kzl_Script_x", nullptr, nullptr}};
  QJC_StubSetFunctionTable(table, 1);
  CCode* unit = Code_GetEntry(Code_CreateEntry(0, false));
  unit->m_text = "a = 1;\r\nb = ;\nc";
  Code_Error_Occured = false;
  Code_Report_Error(unit, 12, "unexpected symbol");
  ASSERT_NE(Code_Error_String, nullptr);
  EXPECT_STREQ(Code_Error_String->get(),
               "Error in code at line 2:\n   b = ;\n\nat position 5: unexpected symbol");
  Code_Report_Error(unit, 0, "second");  // only the first error of a run
  EXPECT_STREQ(Code_Error_String->get(),
               "Error in code at line 2:\n   b = ;\n\nat position 5: unexpected symbol");
  unit->m_text = "";
}

TEST(ErrorStream, CollectsTextAndGrowsPastItsFirstCapacity) {
  TErrStreamConsole console;
  EXPECT_EQ(console.Capacity(), 102400u);
  const std::string line(1000, 'x');
  // Each line adds 1001 characters, 110110 in total. The first capacity of 102400 is passed at the
  // 103rd line, so the length check also proves that earlier text survives the growth.
  for (int i = 0; i < 110; ++i) console.Output("%s\n", line.c_str());
  EXPECT_EQ(std::strlen(console.Text()), 110u * 1001u);
  EXPECT_GT(console.Capacity(), 102400u);
}

using ErrorReportDeathTest = ErrorReport;

TEST_F(ErrorReportDeathTest, AnUnhandledErrorEndsTheProcessWithCodeOne) {
  // This style runs the test program anew for the child process instead of only forking, which
  // stays reliable when other threads exist.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The statement runs in the child, so putting back the real exit and form hooks there leaves the
  // parent's hooks alone. The pattern is matched against standard error, where the form writes.
  // Code 99 would mean that handling the exception came back without ending the process.
  EXPECT_EXIT(
      {
        g_pExitProcess = std::exit;
        g_pShowErrorForm = ShowErrorFormOnStandardError;
        try {
          kzl_Object_obj_carta_Create_0(nullptr, nullptr);
        } catch (const QJKZLException& exception) {
          QJCatchKZLException(exception);
        }
        std::exit(99);
      },
      ::testing::ExitedWithCode(1), "divide by zero");
}

}  // namespace

namespace {

// No instance exists until the instance layer lands, so every owner is missing.
TEST_F(ErrorReport, AFailedVariableReadByOwnerNamesTheMissingInstance) {
  QJRValue result;
  // The object index 3 gets its name from the entry made in SetUp, so the message can show both.
  EXPECT_EQ(ScriptErrorOf([&] { QJKZL_ErrCheck_Variable_GetValue(3, 100001, INT32_MIN, &result); }),
            "Unable to find any instance for object index '3' name 'obj_carta'");
}

}  // namespace
