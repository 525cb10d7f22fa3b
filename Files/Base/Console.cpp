#include "Files/Base/Console.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "Files/Base/DebugCollectors.h"
#include "Platform/PlatformLog.h"

bool g_fInhibitDefaultOutput = false;
bool g_bSendDebuggerOutput = false;
bool g_OutputDebugOutput = false;
bool g_DebugConsoleOutput = false;
const char* g_DebugConsoleOutputFileName = nullptr;
bool g_ConsoleOutput = false;
const char* g_ConsoleOutputFileName = nullptr;
void (*g_pOutputFunc)(const char* text) = nullptr;

namespace {

// Constant-initialised objects: consoles work before any constructor has run.
TConsole g_debugConsole(true);
DummyConsole g_startupConsole;

constexpr size_t kOutputBufferSize = 4096;

// One line at a time across threads: a line's standard-output text, hooks and
// file append finish before another thread's line starts, so lines never mix
// on standard output or in the output files. Recursive: a hook may log.
std::recursive_mutex& LineLock() {
  static std::recursive_mutex lock;
  return lock;
}

void AppendToFile(const char* fileName, const char* text) {
  if (fileName == nullptr) return;
  FILE* file = std::fopen(fileName, "a+");
  if (file == nullptr) return;  // an unwritable log file is not an error
  std::fprintf(file, "%s", text);
  std::fclose(file);
}

}  // namespace

tagIConsole* dbg_csol = &g_debugConsole;
tagIConsole* rel_csol = &g_debugConsole;
tagIConsole* init_csol = &g_startupConsole;

void CopyDebugConsoleToInitConsole() { init_csol = dbg_csol; }

void ResetInitConsole() { init_csol = &g_startupConsole; }

bool TConsole::Create(const wchar_t* /*caption*/, bool /*flag*/) { return true; }

void TConsole::Output(const char* format, ...) {
  if (format == nullptr) return;
  std::lock_guard<std::recursive_mutex> line(LineLock());
  if (!g_fInhibitDefaultOutput) {
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(stdout, format, arguments);
    va_end(arguments);
  }
  char buffer[kOutputBufferSize];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(buffer, sizeof buffer, format, arguments);
  va_end(arguments);
  std::fflush(stdout);

  if (g_bSendDebuggerOutput) Debug_BufferOutput(buffer);
  if (g_pOutputFunc != nullptr) g_pOutputFunc(buffer);
  if (g_OutputDebugOutput) Platform_SystemLog(buffer);
  if (m_debug) {
    if (g_DebugConsoleOutput) AppendToFile(g_DebugConsoleOutputFileName, buffer);
  } else if (g_ConsoleOutput) {
    AppendToFile(g_ConsoleOutputFileName, buffer);
  }
}
