#include "desktop/LinuxLauncher.h"

#include <clocale>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Base/MemoryManager.h"
#include "Files/IO/Clipboard.h"
#include "Files/Runner/CommandLine.h"
#include "Files/Runner/LaunchCommandLine.h"
#include "Files/Runner/Startup.h"
#include "Platform/PlatformLog.h"
#include "Platform/Timing.h"

namespace {

void PlatformLineToDebugConsole(const char* text) { dbg_csol->Output("%s", text); }

// The command line handed to start-up: the process arguments, with "-game"
// and the default game data file in front when no game was named.
std::string BuildCommandLine(int argc, char** argv) {
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  if (!Launch_HasGameOption(args)) {
    std::error_code ec;
    const std::string game =
        Launch_FindDefaultGame(Launch_ExecutableDir(), std::filesystem::current_path(ec).string());
    if (!game.empty()) args.insert(args.begin(), {"-game", game});
  }
  return Launch_JoinArguments(args);
}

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

int RunnerMain(int argc, char** argv) {
  RunnerPlatformInit();
  const std::string commandLine = BuildCommandLine(argc, argv);
  ProcessCommandLine(commandLine.c_str());
  Init();
  // Phase 2 runs only on a file phase 1 accepted.
  const bool started = BeginToEnd() && BeginToEnd();
  // The frame loop arrives with the main loop; until then a started game ends here.
  EndOfGame();
  Quit();
  RunGame();
  return started ? kStartupExitOk : kStartupExitFailed;
}
