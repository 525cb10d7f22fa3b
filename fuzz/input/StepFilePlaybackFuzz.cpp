// Step files of any length and content, played back to their end: frames cut
// short are never applied, and the text stays terminated.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Files/IO/InputStateData.h"
#include "Files/IO/InputStepFile.h"
#include "fuzz/FuzzScratch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = MakeFuzzScratchFolder("step_file_fuzz") + "/input";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  IO_StepFile_Open(path.c_str(), false, true);
  const size_t whole = size / kInputFrameBytes;
  for (size_t step = 0; step <= whole + 1; ++step) {
    InputState_Reset();
    IO_Playback_Update();
    if (IO_StepState().text[kInputStringMax] != 0) std::abort();
  }
  IO_StepFile_Close();
  InputState_Reset();
  return 0;
}
