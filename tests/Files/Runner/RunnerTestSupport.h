#pragma once

#include "Files/Base/Console.h"
#include "Files/Code/ErrorReport.h"
#include "Files/Runner/CommandLine.h"
#include "Files/Runner/GameData.h"
#include "Files/Runner/Header.h"
#include "Files/Runner/PlatformSetup.h"
#include "Files/Runner/Startup.h"
#include "tests/common/ChunkDriver.h"
#include "tests/common/ConsoleCapture.h"
#include "tools/gamedata/GameDataWriter.h"

namespace runner_test {

// Every start-up module back to its process-start state.
inline void ResetAll() {
  CommandLine_ResetAll();
  Header_Reset();
  GameData_Reset();
  PlatformSetup_Reset();
  Startup_Reset();
  // A failed consistency check refuses the file, as Init arranges.
  g_pAssertFunc = Startup_ReportAssertion;
}

}  // namespace runner_test
