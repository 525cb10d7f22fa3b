// Arbitrary bytes as a game data file: both passes over the container, and
// the same bytes as a debug-information file.
#include <cstdint>
#include <cstring>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Base/MemoryManager.h"
#include "Files/Code/ErrorReport.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Runner/DebugInfo.h"
#include "Files/Runner/GameData.h"
#include "Files/Runner/Header.h"
#include "Files/Runner/Startup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0xFFFFFFFFu) return 0;
  g_fInhibitDefaultOutput = true;
  // A failed consistency check refuses the file, as it does in the runner.
  g_pAssertFunc = Startup_ReportAssertion;
  Header_Reset();
  GameData_Reset();

  // Exact-size copies: any read past the end is caught by the sanitizer.
  std::vector<uint8_t> image(data, data + size);
  GetResolution(image.data(), uint32_t(size));
  LoadGameData(image.data(), uint32_t(size));
  IsFeatureEnabled("x");

  auto* debug = static_cast<uint8_t*>(QJ_MEM_ALLOC(size + 1));
  if (size > 0) std::memcpy(debug, data, size);
  LoadDebugInfo(debug, uint32_t(size));
  for (int32_t i = -1; i < 4; ++i) GetDebugInfo(i);
  DebugInfo_Free();
  // The finalisers run while the file is still held, as at the end of a game:
  // rooms and other records point into it.
  Quit();
  GameData_Reset();
  // Reading the header registers the built-in functions; the next input
  // starts from an empty registry, as a fresh runner does.
  FINALIZE_Code_Function();
  return 0;
}
