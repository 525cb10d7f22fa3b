// Input recordings from any bytes, as stored (first byte odd: the rest is
// compressed first, so the header and frames are reached): a load either
// refuses or leaves a buffer whose frames replay without reading past it,
// and the typed text stays within its capacity.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/IO/InputState.h"
#include "Files/IO/PlatformInput.h"
#include "Files/Input/InputSink.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static DummyConsole quiet;
  dbg_csol = &quiet;
  if (size == 0) return 0;
  std::vector<uint8_t> file(data + 1, data + size);
  if ((data[0] & 1) != 0) {
    uLongf length = compressBound(file.size());
    std::vector<uint8_t> packed(length);
    if (compress(packed.data(), &length, file.data(), file.size()) != Z_OK) return 0;
    packed.resize(length);
    file.swap(packed);
  }
  if (file.empty()) return 0;
  g_pInputSink->LoadPlaybackData(reinterpret_cast<char*>(file.data()), int(file.size()), "fuzz");
  g_pInputSink->StartPlayback();
  for (int step = 0; step < 64 && g_pInputSink->Playing(); ++step) {
    IO_ClearStepEdges();
    IO_UpdateM();
    g_pInputSink->PlaybackFrame();
    if (IO_String_Length() < 0 || IO_String_Length() > kInputStringMax) std::abort();
  }
  g_pInputSink->Reset();
  InputState_Reset();
  return 0;
}
