// Compressed sounds come from game data and audio-group files: any bytes
// must open or fail, read whole frames inside the block, and seek or fail
// with the decoder's text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "QJAL/src/DecodingBuffer.h"
#include "QJAL/src/QJAL.h"
#include "QJAL/src/VorbisMemoryStream.h"

namespace {
void Quiet(unsigned, const char*, va_list) {}

void CheckBlock(const DecodingBuffer& block, const CompressedAudioStream& stream, int64_t capacity) {
  if (block.GetUsedSize() < 0 || block.GetUsedSize() > capacity) std::abort();
  const int channels = stream.GetMetadata().channels;
  if (channels > 0 && block.GetUsedSize() % (2 * channels) != 0) std::abort();  // a torn frame
  if (stream.GetState() == CompressedAudioStream::FAILED && stream.GetError().empty()) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const qjal_log_fns_t log = {Quiet};
  QJAL_SetLogFunctions(&log);
  VorbisMemoryStream stream(data, static_cast<int64_t>(size));
  stream.Open();
  if (stream.GetState() != CompressedAudioStream::OPEN) {
    if (stream.GetState() != CompressedAudioStream::FAILED || stream.GetError().empty()) std::abort();
    return 0;
  }
  constexpr int64_t kCapacity = 0x4000;
  std::vector<char> memory(kCapacity);
  DecodingBuffer block(memory.data(), kCapacity, 1u);
  stream.SetLoopState(size % 2 == 0);
  stream.Read(&block);
  CheckBlock(block, stream, kCapacity);
  if (!stream.IsOpen()) return 0;
  // Somewhere in the first few seconds, or past the end.
  stream.TimeSeek(static_cast<double>(size % 997) / 100.0);
  block.Reset();
  if (stream.IsOpen()) stream.Read(&block);
  CheckBlock(block, stream, kCapacity);
  return 0;
}
