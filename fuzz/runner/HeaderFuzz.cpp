// Arbitrary bytes as the data of a header chunk, read by both passes. The
// chunk is the whole image, so every text offset is checked against it.
#include <cstdint>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Code/ErrorReport.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/GameReader/GameImage.h"
#include "Files/Runner/Header.h"
#include "Files/Runner/Startup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0xFFFFFFFFu) return 0;
  g_fInhibitDefaultOutput = true;
  // A failed consistency check refuses the file, as it does in the runner.
  g_pAssertFunc = Startup_ReportAssertion;
  Header_Reset();
  std::vector<uint8_t> chunk(data, data + size);
  Wad_SetImage(chunk.data(), uint32_t(size));
  Header_ReadFirstPass(chunk.data(), uint32_t(size));
  Header_Load(chunk.data(), uint32_t(size), chunk.data());
  Wad_SetImage(nullptr, 0);
  // Reading the header registers the built-in functions; the next input
  // starts from an empty registry, as a fresh runner does.
  FINALIZE_Code_Function();
  return 0;
}
