#include "desktop/LinuxLauncher.h"

#include <clocale>

#include "Files/Base/Console.h"
#include "Files/Base/MemoryManager.h"
#include "Platform/Timing.h"

int RunnerMain(int /*argc*/, char** /*argv*/) {
  // Number formatting and parsing never depend on the user's locale.
  std::setlocale(LC_ALL, "C.UTF-8");
  MemoryManager::Init();
  Timing_Init();
  dbg_csol->Create(L"Debug output window", false);
  return 0;
}
