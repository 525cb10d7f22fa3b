/*
 * Brings up the process services the runner relies on and later releases the clipboard. Platform
 * log lines are routed into the debug console, which is therefore created before the log function
 * is set.
 */
#include "desktop/LinuxLauncher.h"

#include <clocale>

#include "Files/Base/Console.h"
#include "Files/Base/MemoryManager.h"
#include "Files/IO/Clipboard.h"
#include "Platform/PlatformLog.h"
#include "Platform/Timing.h"

namespace {

// The text goes through "%s" so that percent signs in a log line are not read as format
// directives.
void PlatformLineToDebugConsole(const char* text) { dbg_csol->Output("%s", text); }

}  // namespace

void RunnerPlatformInit() {
  MemoryManager::Init();
  // Number formatting and parsing never depend on the user's locale.
  std::setlocale(LC_ALL, "C.UTF-8");
  Timing_Init();
  dbg_csol->Create(L"Debug output window", false);
  Platform_SetLogFunction(PlatformLineToDebugConsole);
  Clipboard_Init();
}

void RunnerPlatformQuit() { Clipboard_Quit(); }
