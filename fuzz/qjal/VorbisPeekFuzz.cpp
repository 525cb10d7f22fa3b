// Peeks read the metadata of sounds from game data: any bytes must give
// metadata that makes sense or leave it untouched.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "QJAL/src/QJAL.h"
#include "QJAL/src/VorbisMemoryStream.h"

namespace {
void Quiet(unsigned, const char*, va_list) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const qjal_log_fns_t log = {Quiet};
  QJAL_SetLogFunctions(&log);
  AssetMetadata metadata;
  if (!VorbisMemoryStream::PeekMetadata(data, static_cast<unsigned>(size), &metadata)) {
    if (metadata.duration != -1.0 || metadata.sampleRate != 0 || metadata.channels != 0) std::abort();
    return 0;
  }
  if (!(metadata.duration > 0.0) || metadata.sampleRate <= 0 || metadata.channels <= 0) std::abort();
  return 0;
}
