#pragma once

// Every progress line, warning and diagnostic of the runner goes through a
// console object. Three global pointers name the consoles:
//   dbg_csol  - the debug console (a TConsole with its debug flag set)
//   rel_csol  - the same object
//   init_csol - start-up progress; drops lines until the runner switches it to
//               the debug console (CopyDebugConsoleToInitConsole).

struct tagIConsole {
  virtual ~tagIConsole() = default;
  virtual bool Create(const wchar_t* caption, bool flag) = 0;
  __attribute__((format(printf, 2, 3))) virtual void Output(const char* format, ...) = 0;
};

// Writes to standard output and the configured sinks (see the switches below).
class TConsole : public tagIConsole {
 public:
  constexpr explicit TConsole(bool debug = false) : m_debug(debug) {}
  bool Create(const wchar_t* caption, bool flag) override;
  __attribute__((format(printf, 2, 3))) void Output(const char* format, ...) override;
  bool IsDebug() const { return m_debug; }

 private:
  bool m_debug;
};

// Swallows everything.
class DummyConsole : public tagIConsole {
 public:
  bool Create(const wchar_t*, bool) override { return true; }
  void Output(const char*, ...) override {}
};

extern tagIConsole* dbg_csol;
extern tagIConsole* rel_csol;
extern tagIConsole* init_csol;

// From now on init_csol writes like dbg_csol. Start-up calls it in its first
// phase, and the command line does so as soon as "-debugoutput" is seen.
void CopyDebugConsoleToInitConsole();
// Puts init_csol back to dropping lines (for tests).
void ResetInitConsole();

// Console output switches, set by the command line and the debugger link.
extern bool g_fInhibitDefaultOutput;  // no standard output
extern bool g_bSendDebuggerOutput;    // copy lines to the debugger link
extern bool g_OutputDebugOutput;      // "-outputdebugstring": copy lines to the system log
extern bool g_DebugConsoleOutput;     // "-debugoutput" was given
extern const char* g_DebugConsoleOutputFileName;
extern bool g_ConsoleOutput;  // "-output" was given
extern const char* g_ConsoleOutputFileName;
// Optional hook that receives every formatted line.
extern void (*g_pOutputFunc)(const char* text);
