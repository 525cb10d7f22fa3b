// Arbitrary bytes as a clip, read through a memory AVIOContext: the decoder
// opens them (or says why not), decodes a bounded number of steps, seeks back
// and decodes again; then a clip decodes the same bytes on its own thread
// while the main thread takes its notices and pictures (whole, and cut to a
// small buffer). Pictures are held to a million pixels and the probe to
// 64 KiB, so time and memory stay bounded; whatever the decoding thread meets
// must come back as a failure notice.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

#include "Files/Video/AvDecoder.h"
#include "Files/Video/AvVideoClip.h"
#include "Platform/Timing.h"

namespace {

struct Bytes {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
};

int Read(void* opaque, uint8_t* out, int wanted) {
  Bytes& in = *static_cast<Bytes*>(opaque);
  const size_t left = in.size - in.at;
  if (left == 0) return AVERROR_EOF;
  const size_t count = std::min(left, size_t(wanted));
  std::memcpy(out, in.data + in.at, count);
  in.at += count;
  return int(count);
}

int64_t Seek(void* opaque, int64_t offset, int whence) {
  Bytes& in = *static_cast<Bytes*>(opaque);
  if (whence & AVSEEK_SIZE) return int64_t(in.size);
  int64_t to = offset;
  switch (whence & ~AVSEEK_FORCE) {
    case SEEK_SET:
      break;
    case SEEK_CUR:
      to += int64_t(in.at);
      break;
    case SEEK_END:
      to += int64_t(in.size);
      break;
    default:
      return -1;
  }
  if (to < 0 || to > int64_t(in.size)) return -1;
  in.at = size_t(to);
  return to;
}

// The reader libav reads the bytes through; freed after the decoder using it.
struct MemoryInput {
  MemoryInput(const uint8_t* data, size_t size) : bytes{data, size} {
    constexpr int kBufferSize = 4096;
    auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferSize));
    io = avio_alloc_context(buffer, kBufferSize, 0, &bytes, Read, nullptr, Seek);
  }
  ~MemoryInput() {
    if (io != nullptr) av_freep(&io->buffer);
    avio_context_free(&io);
  }
  Bytes bytes;
  AVIOContext* io = nullptr;
};

class StepClock : public ITimingClock {
 public:
  int64_t NowMicroseconds() override { return now; }
  void SleepMicroseconds(int64_t microseconds) override { now += microseconds; }
  int64_t now = 0;
};

const AvDecoderLimits kLimits{int64_t(1) << 20, int64_t(1) << 16};

const bool g_setUp = [] {
  av_log_set_level(AV_LOG_QUIET);
  static StepClock clock;
  Timing_SetClock(&clock);
  Timing_Init();
  return true;
}();

void Decode(AvDecoder& decoder, int steps) {
  AvVideoImage image;
  AvAudioChunk chunk;
  for (int i = 0; i < steps; ++i) {
    const AvDecoder::Step step = decoder.Next(image, chunk);
    if (step == AvDecoder::Step::kEnd || step == AvDecoder::Step::kError) return;
    if (step == AvDecoder::Step::kVideo &&
        (image.picture == nullptr || image.width <= 0 || image.height <= 0))
      __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    MemoryInput input(data, size);
    if (input.io == nullptr) return 0;
    AvDecoder decoder(kLimits);
    if (!decoder.OpenIo(input.io)) {
      if (decoder.Error().empty()) __builtin_trap();  // a refusal always says why
      return 0;
    }
    Decode(decoder, 64);
    if (decoder.Seek(0)) Decode(decoder, 16);
  }
  MemoryInput input(data, size);
  if (input.io == nullptr) return 0;
  auto decoder = std::make_unique<AvDecoder>(kLimits);
  if (!decoder->OpenIo(input.io)) return 0;
  AvVideoClip clip(std::move(decoder), nullptr);
  clip.Play();
  for (int i = 0; i < 8; ++i) {
    Timing_GetClock()->SleepMicroseconds(40'000);
    if (clip.NextNotice() == VideoNotice::kFailed) break;
    VideoFrameView frame;
    if (clip.CurrentFrame(frame) && frame.stride < frame.width * 4) __builtin_trap();
    // Straight into a buffer smaller than most pictures: cut, never past it.
    uint8_t rows[24 * 16 * 4];
    if (clip.DrawFrame(rows, 24, 16) > 16) __builtin_trap();
  }
  clip.SeekTo(0);
  clip.NextNotice();
  return 0;
}
