/*
 * Turns a script error into text, then throws or displays it. Error_Show_Action composes the text
 * from the Current_ globals and the stack frames, and throws a QJKZLException when throwing is
 * allowed and the variable tables exist. Otherwise the text goes straight to Error_Show, where
 * QJCatchKZLException also ends up when no handler is installed or the handler itself raises.
 * Error_Show passes the text through ShowForm to a debugger or the installed form, and once it has
 * set aborterror it ignores further errors until ErrorReport_Reset. The Current_ values must be
 * set before an error is raised.
 */
#include "Files/Code/ErrorReport.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Files/Base/DebugCollectors.h"
#include "Files/Code/ArrayAccess.h"
#include "Files/Code/CodeUnit.h"
#include "Files/Code/Collector.h"
#include "Files/Code/CompiledCalls.h"
#include "Files/Code/Conversions.h"
#include "Files/Code/NewRoom.h"
#include "Files/Code/ObjectConversions.h"
#include "Files/Code/PropertyModel.h"
#include "Files/Code/QJMemory.h"
#include "Files/Code/QJObjectBase.h"
#include "Files/Code/QJRValue.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/RefString.h"
#include "Files/Code/ReportNames.h"
#include "Files/Code/ScriptError.h"
#include "Files/Code/ScriptException.h"
#include "Files/Code/StandardObjects.h"
#include "Files/Code/VM.h"
#include "Files/Code/VMDebuggerLink.h"
#include "Files/IO/InputState.h"
#include "Files/Variable/GlobalVariables.h"
#include "Files/Variable/VariableAccess.h"
#include "Files/Variable/VariableNames.h"

SQJStackTrace* SQJStackTrace::s_pStart = nullptr;

bool aborterror = false;
bool option_displayerrors = kDisplayErrorsByDefault;
bool option_aborterrors = kAbortErrorsByDefault;
bool g_fNoErrorWindow = false;
RefString* Display_Error_Message = nullptr;
bool Display_Error_Occurred = false;
RefString* Code_Error_String = nullptr;
int g_ReturnCode = 0;

int Current_Event_Type = 0;
int Current_Event_Number = 0;
int Current_Object = 0;
int Current_Action_Index = 0;
int Current_Room = 0;
const char* g_ShaderErrorName = nullptr;
bool g_ShaderVorP = false;

ErrorFormFunc g_pShowErrorForm = ShowErrorFormOnStandardError;
ExitProcessFunc g_pExitProcess = std::exit;
RValue g_UnhandledExceptionHandler = {{0}, 0, VALUE_UNDEFINED};
AssertFunc g_pAssertFunc = nullptr;

namespace {

// The longest text Format returns; its buffer has one byte more for the terminator, and longer
// output is cut.
constexpr size_t kHeaderBytes = 32767;
constexpr int kReportRuleLength = 92;

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
  char buffer[kHeaderBytes + 1];
  va_list args;
  va_start(args, format);
  vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

std::string Header(const char* message) {
  // The index counts from 0 and the report from 1, so index 0 reads as action number 1.
  const int action = Current_Action_Index + 1;
  switch (Current_Event_Type) {
    case EVENT_TYPE_TIMELINE_MOMENT:
      // Here Current_Event_Number is the time step and Current_Object the timeline's index, not an
      // object's.
      return Format("ERROR in action number %d\nat time step%d of time line %s:\n%s", action,
                    Current_Event_Number, Report_TimeLineName(Current_Object), message);
    case EVENT_TYPE_SHADER_COMPILE:
      // Built by concatenation, so Format's buffer does not bound it; Error_Show_Action cuts it
      // afterwards.
      return std::string(g_ShaderVorP ? "FATAL ERROR in Fragment Shader compilation\n\nShaderName: "
                                      : "FATAL ERROR in Vertex Shader compilation\n\nShaderName: ") +
             (g_ShaderErrorName ? g_ShaderErrorName : "") + "\n\n\n" + message + "\n";
    case EVENT_TYPE_ROOM_CREATION:
      return Format("FATAL ERROR in Room Creation Code for room %s\n\n\n%s\n", Report_RoomName(Current_Room),
                    message);
    default:
      return Format("ERROR in action number %d\nof %s for object %s:\n%s", action,
                    Report_EventName(Current_Event_Type, Current_Event_Number),
                    Report_ObjectName(Current_Object), message);
  }
}

// Frame texts, innermost first, in runtime memory.
std::vector<char*> FrameTexts() {
  // The caller owns the strings: they go either to the QJKZLException constructor, which frees
  // them, or through QJStrFree.
  std::vector<char*> frames;
  for (SQJStackTrace* frame = SQJStackTrace::s_pStart; frame != nullptr; frame = frame->pNext) {
    const char* name = frame->pName ? frame->pName : "";
    std::string text = frame->line < 0 ? std::string(name) : Format("%s (line %d)", name, frame->line);
    frames.push_back(QJStrDup(text.c_str()));
  }
  return frames;
}

void SetStringMember(QJObjectBase* object, const char* name, const char* text) {
  object->Add(name, text, MEMBER_DEFAULT);
}

QJObjectBase* ExceptionPrototype() {
  QJObjectBase* prototype = QJObjectBase::Alloc(0, VALUE_UNSET, OBJECT_KIND_BUILTIN_PROTOTYPE, false);
  prototype->m_class = "[[QJKZLException]]";
  prototype->m_flags |= OBJECT_FLAG_EXTENSIBLE;
  prototype->m_getOwnProperty = JS_DefaultGetOwnProperty;
  prototype->Add("toString", JS_SetupFunction(F_KZL_Object_prototype_toString, 0, false),
                 MEMBER_CONFIGURABLE | MEMBER_WRITABLE);
  return prototype;
}

const char* StringMember(QJObjectBase* object, const char* name) {
  RValue* cell = object->FindValue(name);
  const char* text = cell ? RValue_StringText(cell) : nullptr;
  return text ? text : "";
}

// Recognises the struct by the class name the QJKZLException constructor gives it. The two
// spellings must stay equal, or ReportUnhandled falls back to the plain string form.
bool IsExceptionStruct(const RValue& value) {
  return value.Kind() == VALUE_OBJECT && value.pObj != nullptr && value.pObj->m_class != nullptr &&
         std::strcmp(value.pObj->m_class, "QJKZLException") == 0;
}

void FormLineEnd(std::string& out) { out += "\r\n"; }

}  // namespace

// Builds the error struct and takes over the frame strings: the last loop frees them, so the
// caller must not use or free them afterwards.
QJKZLException::QJKZLException(CInstance*, CInstance*, const char* message, const char* longMessage,
                               const char* script, int line, char** frames, int frameCount) {
  RValue_SetUndefined(&m_value);
  QJSetInstance(&m_value);
  m_value.flags = 0;
  QJObjectBase* error = m_value.pObj;
  JS_SetStandardHooks(error);
  error->m_class = "QJKZLException";
  error->m_pPrototype = ExceptionPrototype();
  SetStringMember(error, "message", message ? message : "");
  SetStringMember(error, "longMessage", longMessage ? longMessage : "");
  SetStringMember(error, "script", script ? script : "unknown");
  error->Add("line", line, MEMBER_DEFAULT);
  if (frameCount > 0) {
    QJRValue trace;
    RValue_SetArray(&trace, ARRAY_RefAlloc(frameCount));
    for (int i = 0; i < frameCount; ++i) {
      QJSetString(&trace.pRefArray->m_Array[i], frames[i]);
      trace.pRefArray->m_Array[i].flags = 0;
    }
    error->Add("stacktrace", trace, MEMBER_DEFAULT);
  } else {
    // With no frames the member still exists but holds the number 0, so a reader must check for an
    // array first, as ReportUnhandled does.
    error->Add("stacktrace", 0, MEMBER_DEFAULT);
  }
  for (int i = 0; i < frameCount; ++i) QJStrFree(frames[i]);
}

void Error_Show_Action(const char* message, bool abort, bool doNotThrow) {
  if (message == nullptr) message = "";
  std::vector<char*> frames = FrameTexts();
  const char* script = SQJStackTrace::s_pStart != nullptr && SQJStackTrace::s_pStart->pName != nullptr
                           ? SQJStackTrace::s_pStart->pName
                           : "unknown";
  std::string longMessage = Header(message);
  // Only shader text can be over the limit here, as Format already stops at it. The newline is
  // added after the cut, so the text still ends in one, which ReportUnhandled relies on.
  if (longMessage.size() > kHeaderBytes) longMessage.resize(kHeaderBytes);
  longMessage += "\n";
  // Until the variable tables exist an error is shown, not thrown, whatever doNotThrow says. The
  // throw hands the frames to the exception, so the loop below frees them only on the display
  // path.
  if (!doNotThrow && Variable_TablesExist()) {
    // Self and other of an interpreter run; compiled code has none.
    throw QJKZLException(nullptr, nullptr, message, longMessage.c_str(), script, 0, frames.data(),
                         static_cast<int>(frames.size()));
  }
  for (char* frame : frames) QJStrFree(frame);
  Error_Show(longMessage.c_str(), abort);
}

int ShowErrorFormOnStandardError(const char* formText, bool) {
  std::fputs(formText, stderr);
  std::fflush(stderr);
  // ShowForm reads 1 as true, so with this form even an error that may continue ends in an abort.
  return 1;
}

bool ShowForm(const char* text, bool mayContinue) {
  // Caps the form's length. A tab grows to seven spaces, so tabs can pass the cap: 100 of them
  // make 47 + 700 = 747 characters against a limit of 456, and 455 are kept.
  const size_t limit = 2 * std::strlen(text) + 256;
  std::string form = "\r\n" + std::string(43, '_') + "\r\n";
  for (const char* c = text; *c != '\0'; ++c) {
    if (*c == '\t') {
      form += "       ";
    } else if (*c == '\r' || *c == '\n') {
      FormLineEnd(form);
      // Two line-end characters in a row count as one, whichever they are: a CR LF pair gives one
      // line end, and so do two LFs.
      if (c[1] == '\r' || c[1] == '\n') ++c;
    } else {
      form += *c;
    }
  }
  if (form.size() >= limit) form.resize(limit - 1);
  // A connected debugger holds the game at the error instead of a window:
  // its next reply carries the text.
  const VMDebuggerLink& link = VM_DebuggerLink();
  if (link.isConnected != nullptr && link.isConnected() && link.messageLoop != nullptr) {
    // The message is set only while the loop runs. The answer false afterwards lets an error that
    // may continue do so.
    Debug_SetErrorMessage(form.c_str());
    g_DebugStepType = -1;
    link.messageLoop();
    Debug_SetErrorMessage(nullptr);
    return false;
  }
  return g_pShowErrorForm(form.c_str(), mayContinue) == 1;
}

void Error_Show(const char* text, bool abort) {
  if (aborterror) return;
  // The option can only turn abort on. An error already aborting ignores the form's answer, any
  // other takes it as the decision, and with no form shown abort stays as it is here.
  if (option_aborterrors) abort = true;
  if (!g_fNoErrorWindow) {
    if (option_displayerrors) {
      if (abort) {
        ShowForm(text, false);
      } else {
        abort = ShowForm(text, true);
      }
    }
  }
  IO_Clear();
  if (Display_Error_Message != nullptr) Display_Error_Message->dec();
  Display_Error_Message = RefString::CreateCopy(text);
  if (!g_fSuppressErrors) rel_csol->Output("ERROR!!! :: %s\n", text);
  Display_Error_Occurred = true;
  if (abort) {
    aborterror = true;
    New_Room = ROOM_CHANGE_END_AFTER_ERROR;
  }
}

namespace {
// The installed handler is held by no script object, so the collector is
// told about it directly: it lives for as long as it is installed.
QJObjectBase* InstalledHandlerRoot() {
  return g_UnhandledExceptionHandler.Kind() == VALUE_OBJECT ? g_UnhandledExceptionHandler.pObj : nullptr;
}
}  // namespace

void ErrorReport_Reset() {
  // Left set, this would make Error_Show drop the next game's errors. Display_Error_Message keeps
  // its last text.
  aborterror = false;
  Display_Error_Occurred = false;
  option_displayerrors = kDisplayErrorsByDefault;
  option_aborterrors = kAbortErrorsByDefault;
  ScriptErrors_Reset();
}

void QJSetUnhandledExceptionHandler(const RValue& handler, RValue* previous) {
  // Copied out before the assignment replaces the value; the other order would hand back the new
  // handler.
  if (previous != nullptr) COPY_RValue(previous, &g_UnhandledExceptionHandler);
  RValue_Assign(&g_UnhandledExceptionHandler, &handler);
  GC_AddDynamicRootSource(InstalledHandlerRoot);
}

namespace {

// The report of an unhandled error: an error struct's long message and stack
// trace, any other thrown value's string.
void ReportUnhandled(const RValue& value) {
  TErrStreamConsole report;
  if (IsExceptionStruct(value)) {
    const std::string rule(kReportRuleLength, '#');
    QJObjectBase* error = value.pObj;
    report.Output("%s\n", rule.c_str());
    // No newline is added, since the composed longMessage ends in one. Passing it through "%s"
    // keeps percent signs in it from being read as formats.
    report.Output("%s", StringMember(error, "longMessage"));
    report.Output("%s\n", rule.c_str());
    RValue* trace = error->FindValue("stacktrace");
    if (trace != nullptr && trace->Kind() == VALUE_ARRAY && trace->pRefArray != nullptr) {
      for (int i = 0; i < trace->pRefArray->m_length; ++i) {
        const char* line = RValue_StringText(&trace->pRefArray->m_Array[i]);
        report.Output("%s\n", line ? line : "");
      }
    }
  } else {
    QJRValue text;
    F_JS_ToString(text, value);
    const char* string = RValue_StringText(&text);
    report.Output("%s\n", string ? string : "");
  }
  Error_Show(report.Text(), true);
}

}  // namespace

void QJCatchKZLException(const QJKZLException& exception) {
  // The exit code is 1 unless the handler returns; then its result decides, so a handler returning
  // 3 ends the process with 3.
  int code = 1;
  if (RValue_IsCallable(&g_UnhandledExceptionHandler)) {
    QJRValue result;
    QJRValue argument(exception.value());
    RValue* arguments[1] = {&argument};
    CInstance* global = reinterpret_cast<CInstance*>(g_pGlobal);
    try {
      QJKZL_CallMethod(global, global, result, 1, &g_UnhandledExceptionHandler, arguments);
      // Set only after the handler has returned, so this line does not silence the console report
      // of an error raised inside it.
      g_fSuppressErrors = true;
      code = INT32_RValue(&result);
    } catch (const QJKZLException& raised) {
      // The handler's own error has no handler left to go to.
      ReportUnhandled(raised.value());
      code = 1;
    }
  } else {
    ReportUnhandled(exception.value());
  }
  // Stored before the exit call, so the code can still be read when a replaced g_pExitProcess
  // returns.
  g_ReturnCode = code;
  g_pExitProcess(code);
}

void QJCatchUnhandledCPUException() {
  rel_csol->Output("Unhandled exception; script call stack:\n");
  for (SQJStackTrace* frame = SQJStackTrace::s_pStart; frame != nullptr; frame = frame->pNext) {
    rel_csol->Output("\t%s (line %d)\n", frame->pName ? frame->pName : "", frame->line);
  }
}

void QJprintf(const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  // Text over 1023 characters has been cut by now; "%s" prints any percent signs left in it as
  // they are.
  dbg_csol->Output("%s", text);
}

void VMError(void*, const char* format, ...) {
  // Set even when errors are suppressed, as the flag is then the only sign of the failure.
  Code_Error_Occured = true;
  if (g_fSuppressErrors) return;  // the interpreter ends its run itself
  char text[1024];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  Error_Show_Action(text, true, false);
  // Reached only when Error_Show_Action returned, which means the variable tables do not exist;
  // otherwise it threw.
  g_pExitProcess(-1);
}

void Code_Report_Error(CCode* unit, int position, const char* message) {
  // Keeps the first error: later ones are ignored for as long as the flag stays set.
  if (Code_Error_Occured) return;
  Code_Error_Occured = true;
  const char* text = unit != nullptr && unit->GetText() != nullptr ? unit->GetText() : "";
  const int length = static_cast<int>(std::strlen(text));
  // Clamped so the scan below cannot leave the text.
  if (position < 0) position = 0;
  if (position > length) position = length;
  int line = 1;
  int column = 1;
  int lineStart = 0;
  for (int i = 0; i < position; ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
      lineStart = i + 1;
    } else if (text[i] != '\r') {
      ++column;
    }
  }
  int lineEnd = lineStart;
  while (text[lineEnd] != '\0' && text[lineEnd] != '\n') ++lineEnd;
  const std::string lineText(text + lineStart, static_cast<size_t>(lineEnd - lineStart));
  std::string report =
      unit != nullptr && unit->m_kind == CODE_KIND_CODE
          ? Format("Error in code at line %d:\n   %s\n\nat position %d: %s", line, lineText.c_str(), column,
                   message ? message : "")
          : Format("Error in expression: %s\n position %d: %s", text, column, message ? message : "");
  if (Code_Error_String != nullptr) Code_Error_String->dec();
  Code_Error_String = RefString::CreateCopy(report.c_str());
}

TErrStreamConsole::TErrStreamConsole() : m_capacity(102400), m_text(nullptr), m_length(0) {}

TErrStreamConsole::~TErrStreamConsole() { QJFree(m_text); }

void TErrStreamConsole::Output(const char* format, ...) {
  // One buffer serves all instances, so each call copies its text out before returning. A call
  // adds at most 16383 characters.
  static char shared[16384];
  va_list args;
  va_start(args, format);
  vsnprintf(shared, sizeof shared, format, args);
  va_end(args);
  const uint32_t added = static_cast<uint32_t>(std::strlen(shared));
  if (m_text == nullptr) {
    m_text = static_cast<char*>(QJAlloc(m_capacity));
    m_text[0] = '\0';
  }
  // Grows by the new text plus 1024 spare bytes: at length 100000, adding 3000 passes 102400 and
  // the capacity becomes 106424.
  if (m_length + added + 2 >= m_capacity) {
    m_capacity += added + 1024;
    m_text = static_cast<char*>(QJRealloc(m_text, m_capacity));
  }
  std::memcpy(m_text + m_length, shared, added + 1);
  m_length += added;
}

void QJAssertFailed(const char* expression, const char* file, int line) {
  // Any hook answer but 3 lets the program go on; with no hook a failed assertion aborts.
  if (g_pAssertFunc != nullptr && g_pAssertFunc(expression, file, line) != 3) return;
  rel_csol->Output("Assertion failed: %s (%s line %d)\n", expression, file, line);
  std::abort();
}

bool QJKZL_ErrCheck_Variable_GetValue(int target, int variableId, int arrayIndex, RValue* result) {
  // Cleared first because it is tested after a failure: a value left by an earlier read would pick
  // the wrong message.
  g_fIndexOutOfRange = false;
  if (Variable_GetValue(target, variableId, arrayIndex, result, false, false)) return true;
  if (g_fIndexOutOfRange) {
    QJError("Variable Index [%d] out of range [%d] - %d.%d(%d,%d)", g_nIndexOutOfRange1, g_nMaxIndexRange1,
            target, variableId, variableId, arrayIndex);
  } else if (g_fInstanceNotFound) {
    QJError("Unable to find any instance for object index '%d' name '%s'", target, Report_ObjectName(target));
  } else {
    // For -1 the interpreter's self instance would be named; compiled code has none.
    QJError("Variable Get %d (%d, %d)", target, variableId, arrayIndex);
  }
  return false;
}
