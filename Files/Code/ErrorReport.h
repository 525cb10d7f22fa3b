// The error report: where a script error happened (the event and object, the
// timeline moment, the room creation code or shader being run, and the chain
// of active compiled functions), the exception that carries it to the frame
// boundary, and what happens there: the game's unhandled-exception handler,
// or the report on the error display, then the end of the process.
#pragma once

#include <cstdint>

#include "Files/Base/Console.h"
#include "Files/Code/CompiledCode.h"
#include "Files/Code/RValue.h"

class QJKZLException;
class CCode;

// Error state.
extern bool aborterror;
// A game shows script errors and carries on after them unless its options
// or the command line say otherwise.
constexpr bool kDisplayErrorsByDefault = true;
constexpr bool kAbortErrorsByDefault = false;
extern bool option_displayerrors;
extern bool option_aborterrors;
extern bool g_fNoErrorWindow;
extern RefString* Display_Error_Message;
extern bool Display_Error_Occurred;
extern RefString* Code_Error_String;
extern int g_ReturnCode;

// The place being run (kept by the event dispatcher).
extern int Current_Event_Type;
extern int Current_Event_Number;
extern int Current_Object;
extern int Current_Action_Index;
extern int Current_Room;
extern const char* g_ShaderErrorName;
extern bool g_ShaderVorP;  // true: fragment shader

constexpr int EVENT_TYPE_TIMELINE_MOMENT = 100000;
constexpr int EVENT_TYPE_SHADER_COMPILE = -1;
constexpr int EVENT_TYPE_ROOM_CREATION = -2;

// The error display. The default writes the form text to standard error and
// answers 1 (end the game); the desktop layer adds a message box when a
// display is present.
using ErrorFormFunc = int (*)(const char* formText, bool mayContinue);
extern ErrorFormFunc g_pShowErrorForm;
int ShowErrorFormOnStandardError(const char* formText, bool mayContinue);

// How the process ends after an unhandled script error (std::exit by
// default; tests replace it).
using ExitProcessFunc = void (*)(int code);
extern ExitProcessFunc g_pExitProcess;

// The game's handler for unhandled exceptions (undefined when none).
extern RValue g_UnhandledExceptionHandler;
// Sets the handler (a copy is kept) and answers the previous one in previous.
void QJSetUnhandledExceptionHandler(const RValue& handler, RValue* previous);
// The error state a game starts with: no error shown or pending, the default
// options and the script error flags cleared. The display seams stay as
// installed.
void ErrorReport_Reset();

void Error_Show(const char* text, bool abort);
bool ShowForm(const char* text, bool mayContinue);
// The handler of an exception nobody caught: runs the game's handler or
// shows the report, then ends the process through g_pExitProcess.
void QJCatchKZLException(const QJKZLException& exception);
// Writes the script call stack for any other host exception to the release
// console; the caller rethrows.
void QJCatchUnhandledCPUException();
void QJprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Code_Report_Error(CCode* unit, int position, const char* message);
// The interpreter's fatal error; run is the interpreter run (unused here).
void VMError(void* run, const char* format, ...) __attribute__((format(printf, 2, 3)));

// A variable read by owner code that raises the read's error when it fails:
// the out-of-range record, a missing instance, or the plain failure.
bool QJKZL_ErrCheck_Variable_GetValue(int target, int variableId, int arrayIndex, RValue* result);

// A console that collects text (reports are composed in one).
class TErrStreamConsole : public tagIConsole {
 public:
  TErrStreamConsole();
  ~TErrStreamConsole() override;
  TErrStreamConsole(const TErrStreamConsole&) = delete;
  TErrStreamConsole& operator=(const TErrStreamConsole&) = delete;
  bool Create(const wchar_t*, bool) override { return true; }
  __attribute__((format(printf, 2, 3))) void Output(const char* format, ...) override;
  const char* Text() const { return m_text != nullptr ? m_text : ""; }
  uint32_t Capacity() const { return m_capacity; }

 private:
  uint32_t m_capacity;
  char* m_text;
  uint32_t m_length;
};

// Internal consistency checks: the hook answers 3 to stop the program.
using AssertFunc = int (*)(const char* expression, const char* file, int line);
extern AssertFunc g_pAssertFunc;
void QJAssertFailed(const char* expression, const char* file, int line);
#define QJ_ASSERT(expression) ((expression) ? (void)0 : QJAssertFailed(#expression, __FILE__, __LINE__))
