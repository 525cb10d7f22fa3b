// Sounds decoded on load come from game data and audio-group files: any bytes
// must give none or one block no larger than the decode cap.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "QJAL/src/DecodingBuffer.h"
#include "QJAL/src/Memory.h"
#include "QJAL/src/QJAL.h"
#include "QJAL/src/VorbisMemoryStream.h"

namespace {
void Quiet(unsigned, const char*, va_list) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const qjal_log_fns_t log = {Quiet};
  QJAL_SetLogFunctions(&log);
  DecodingBuffer* block = VorbisMemoryStream::DecodeStream(data, static_cast<unsigned>(size));
  if (!block) return 0;
  if (block->GetUsedSize() < 0 || block->GetUsedSize() > VorbisMemoryStream::MAX_DECODED_BYTES) std::abort();
  qjal::free(block->GetData());
  delete block;
  return 0;
}
