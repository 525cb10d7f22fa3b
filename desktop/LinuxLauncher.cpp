#include "desktop/LinuxLauncher.h"

#include <clocale>

int RunnerMain(int /*argc*/, char** /*argv*/) {
  // Number formatting and parsing never depend on the user's locale.
  std::setlocale(LC_ALL, "C.UTF-8");
  return 0;
}
