// Arbitrary bytes as one of the three audio chunks (chosen when the target
// is built) whose image is the chunk itself, so every record, name and entry
// is checked against it. The library takes what loads before it starts, as
// it does while the game data file is read; its tables are emptied after
// each input.
#include <cstdint>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/GameReader/GameImage.h"
#include "Files/Sound/Audio_Interface.h"

namespace {
// Chunks are bounded so that one input registers at most a few thousand
// sounds: beyond that the work repeats without reaching new code.
constexpr size_t kMaxInput = 64 * 1024;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) return 0;
  g_fInhibitDefaultOutput = true;
  Audio_ThrowOnError(false);                      // data naming no sound only prints
  std::vector<uint8_t> image(data, data + size);  // exact size: reads past it are caught
  Wad_SetImage(image.data(), uint32_t(size));
#if defined(AUDIO_CHUNK_FUZZ_SOND)
  Audio_WADLoadAssets(image.data(), uint32_t(size));
#elif defined(AUDIO_CHUNK_FUZZ_AGRP)
  Audio_WADLoadGroups(image.data(), uint32_t(size));
#else
  Audio_WADLoadAudioDataForGroup(image.data(), uint32_t(size), image.data(), uint32_t(size), 0);
#endif
  QJAL_Quit();
  Wad_SetImage(nullptr, 0);
  return 0;
}
