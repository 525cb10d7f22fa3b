// A 1080p clip played through the back end (decoding thread, pictures taken
// on the runner's clock and converted into the RGBA rows scripts get) against
// a bare libavcodec loop that decodes every frame and converts it straight to
// RGBA with libswscale. Both include opening the file. Frames per second is
// the inverse of the time ratio printed (wall time). The CPU column is the
// whole process's, both threads: on a busy machine it shows the work done
// when the wall time mostly shows the wait for a core.
#include <benchmark/benchmark.h>

extern "C" {
#include <libavutil/log.h>
}

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Files/Video/AvDecoder.h"
#include "Files/Video/AvRgbaConverter.h"
#include "Files/Video/AvVideoClip.h"
#include "Platform/Timing.h"
#include "tests/Files/Video/BareDecode.h"
#include "tests/Files/Video/TestClip.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080, kFrames = 100, kRate = 25;

const std::string& ClipPath() {
  static const std::string path = [] {
    av_log_set_level(AV_LOG_ERROR);
    const std::string file = (std::filesystem::temp_directory_path() / "bench_video_1080p.mkv").string();
    video_test::ClipSpec spec;
    spec.width = kWidth;
    spec.height = kHeight;
    spec.frames = kFrames;
    spec.framesPerSecond = kRate;
    std::string error;
    if (!video_test::WriteClip(spec, file, error)) std::fprintf(stderr, "%s\n", error.c_str());
    return file;
  }();
  return path;
}

void Baseline(benchmark::State& state) {
  const std::string& path = ClipPath();
  std::vector<uint8_t> rgba;
  int64_t frames = 0;
  for (auto _ : state) {
    video_test::BareDecode(path, rgba, [&](int, int, double) { ++frames; });
    benchmark::DoNotOptimize(rgba.data());
  }
  state.counters["fps"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(Baseline)
    ->Name("decode_1080p/baseline")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

// The back end's decoder and conversion on the calling thread: what the
// clip's two threads do, without the hand-over between them.
void Decoder(benchmark::State& state) {
  const std::string& path = ClipPath();
  std::vector<uint8_t> rgba(size_t(kWidth) * kHeight * 4);
  AvRgbaConverter converter;
  int64_t frames = 0;
  for (auto _ : state) {
    AvDecoder decoder;
    if (!decoder.OpenFile(path)) {
      state.SkipWithError(decoder.Error().c_str());
      break;
    }
    AvVideoImage image;
    AvAudioChunk chunk;
    for (AvDecoder::Step step; (step = decoder.Next(image, chunk)) != AvDecoder::Step::kEnd;) {
      if (step == AvDecoder::Step::kError) {
        state.SkipWithError(decoder.Error().c_str());
        return;
      }
      if (step != AvDecoder::Step::kVideo) continue;
      converter.Convert(*image.picture, rgba.data(), kWidth * 4);
      ++frames;
    }
    benchmark::DoNotOptimize(rgba.data());
  }
  state.counters["fps"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(Decoder)
    ->Name("decode_1080p/decoder")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

class BenchClock : public ITimingClock {
 public:
  int64_t NowMicroseconds() override { return now; }
  void SleepMicroseconds(int64_t microseconds) override { now += microseconds; }
  int64_t now = 0;
};

// Each frame's time is set on the clock and the picture for it taken as soon
// as the decoding thread has it: the player's pace with no waiting for time.
// The main thread blocks until the decoding thread has the picture, as
// looking for it again and again would take the decoding thread's time.
void Player(benchmark::State& state) {
  const std::string& path = ClipPath();
  BenchClock clock;
  Timing_SetClock(&clock);
  Timing_Init();
  std::vector<uint8_t> rgba(size_t(kWidth) * kHeight * 4);
  int64_t frames = 0;
  for (auto _ : state) {
    auto decoder = std::make_unique<AvDecoder>();
    if (!decoder->OpenFile(path)) {
      state.SkipWithError(decoder->Error().c_str());
      break;
    }
    AvVideoClip clip(std::move(decoder), nullptr);
    clip.Play();
    const int64_t start = clock.now;
    for (int i = 0; i < kFrames; ++i) {
      const double due = double(i) / kRate;
      clock.now = start + int64_t(due * 1e6);
      if (!clip.WaitForPicture(due - 1e-3, 10'000) ||
          clip.DrawFrame(rgba.data(), kWidth, kHeight) != kHeight) {
        state.SkipWithError("a picture never came");
        return;
      }
      ++frames;
    }
    benchmark::DoNotOptimize(rgba.data());
  }
  state.counters["fps"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
  Timing_SetClock(nullptr);
}
BENCHMARK(Player)
    ->Name("decode_1080p/player")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

}  // namespace
