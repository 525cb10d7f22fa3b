// Streamed voices: the decoding pipeline's CPU for 32 voices of 60 s each
// against a plain single-thread ov_read loop over the same data, and the
// whole-stream decode of assets decoded on load against stb_vorbis.
#define STB_VORBIS_HEADER_ONLY
#include <benchmark/benchmark.h>
#include <stb_vorbis.h>
#include <time.h>
#include <vorbis/vorbisfile.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <list>
#include <memory>
#include <thread>
#include <vector>

#include "QJAL/src/BufferQueue.h"
#include "QJAL/src/BufferQueuePool.h"
#include "QJAL/src/DecodingBuffer.h"
#include "QJAL/src/DecodingThreadPool.h"
#include "QJAL/src/Memory.h"
#include "QJAL/src/QJAL.h"
#include "QJAL/src/QJOpenAL/OfflineDevice.h"
#include "QJAL/src/QJOpenAL/QJOpenAL.h"
#include "QJAL/src/VorbisMemoryStream.h"
#include "VorbisFixture.h"

namespace {

constexpr int kVoices = 32;
constexpr int kRate = 48000;
constexpr int kSeconds = 60;
constexpr int64_t kStreamBytes = int64_t{kRate} * kSeconds * 2 * 2;  // stereo 16-bit

void Quiet(unsigned, const char*, va_list) {}

// 60 s of stereo, encoded once; and a renderer context for the queues' buffers.
const std::vector<uint8_t>& Data() {
  static const std::vector<uint8_t> bytes = [] {
    static const qjal_log_fns_t log = {Quiet};
    QJAL_SetLogFunctions(&log);
    qjalcMakeContextCurrent(
        qjalcCreateContext(new ALCdevice_offline(AL_FORMAT_STEREO_FLOAT32, kRate), nullptr));
    return qjal_test::EncodeSine(kRate * kSeconds, 2, kRate);
  }();
  return bytes;
}

double CpuSeconds() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

// The baseline: each voice's data read to the end by ov_read in blocks of the
// same size, one voice after another on this thread.
void StreamBaseline(benchmark::State& state) {
  const std::vector<uint8_t>& data = Data();
  std::vector<char> block(BufferQueue::BUFFER_SIZE);
  for (auto _ : state) {
    const double start = CpuSeconds();
    int64_t total = 0;
    for (int v = 0; v < kVoices; ++v) {
      VorbisMemoryStream source(data.data(), static_cast<int64_t>(data.size()));  // only for its callbacks
      OggVorbis_File file;
      if (ov_open_callbacks(&source, &file, nullptr, 0, VorbisMemoryStream::CALLBACKS) != 0) std::abort();
      int section = 0;
      long got;
      while ((got = ov_read(&file, block.data(), static_cast<int>(block.size()), 0, 2, 1, &section)) > 0)
        total += got;
      ov_clear(&file);
    }
    benchmark::DoNotOptimize(total);
    state.SetIterationTime(CpuSeconds() - start);
  }
}
BENCHMARK(StreamBaseline)
    ->Name("stream_decode/baseline")
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

// 32 tasks through a pool; the consumer plays the render thread's part,
// giving every filled block back and letting go once its voice got it all.
void RunPipeline(ThreadMode mode, bool sleepBetween) {
  const std::vector<uint8_t>& data = Data();
  BufferQueuePool queues(kVoices);
  DecodingThreadPool pool(mode);
  std::vector<BufferQueue*> held;
  std::vector<int64_t> received(kVoices, 0);
  for (int v = 0; v < kVoices; ++v) {
    BufferQueue* queue = queues.GetQueue();
    queue->AddRef();  // the source's hold
    held.push_back(queue);
    pool.DelegateTask(
        DecodingTask(std::make_unique<VorbisMemoryStream>(data.data(), static_cast<int64_t>(data.size())),
                     queue, 400001 + v));
  }
  size_t finished = 0;
  while (finished < kVoices) {
    pool.TickAll();
    for (int v = 0; v < kVoices; ++v) {
      if (!held[v]) continue;
      while (DecodingBuffer* block = held[v]->GetFilledBuffer()) {
        received[v] += block->GetUsedSize();
        held[v]->ReturnFreeBuffer(block);
      }
      if (received[v] >= kStreamBytes) {
        held[v]->DecRef();
        held[v] = nullptr;
      }
    }
    finished += pool.GetCompletedTasks().size();
    if (sleepBetween) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// The same work on the pipeline, in CPU seconds of the whole process:
// ticked by this thread (thread mode 0), or on the four decoding threads with
// their 16 ms cycle while the consumer sleeps between its rounds.
template <ThreadMode kMode>
void StreamPipeline(benchmark::State& state) {
  Data();
  for (auto _ : state) {
    const double start = CpuSeconds();
    RunPipeline(kMode, kMode == THREAD_MODE_THREADS);
    state.SetIterationTime(CpuSeconds() - start);
  }
}
BENCHMARK(StreamPipeline<THREAD_MODE_CALLER>)
    ->Name("stream_decode/pipeline_ticked")
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(StreamPipeline<THREAD_MODE_THREADS>)
    ->Name("stream_decode/decoding_threads")
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

void DecodeBaseline(benchmark::State& state) {
  const std::vector<uint8_t>& data = Data();
  for (auto _ : state) {
    int channels = 0, rate = 0;
    short* output = nullptr;
    const int frames =
        stb_vorbis_decode_memory(data.data(), static_cast<int>(data.size()), &channels, &rate, &output);
    benchmark::DoNotOptimize(frames);
    std::free(output);
  }
}
BENCHMARK(DecodeBaseline)->Name("vorbis_decode/baseline")->Iterations(5)->Unit(benchmark::kMillisecond);

void DecodeStream(benchmark::State& state) {
  const std::vector<uint8_t>& data = Data();
  for (auto _ : state) {
    DecodingBuffer* block = VorbisMemoryStream::DecodeStream(data.data(), static_cast<unsigned>(data.size()));
    benchmark::DoNotOptimize(block);
    qjal::free(block->GetData());
    delete block;
  }
}
BENCHMARK(DecodeStream)->Name("vorbis_decode/decode_stream")->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
