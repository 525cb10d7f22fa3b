// Loading an audio group of 50 five-second Ogg Vorbis sounds decoded on load:
// QJAL_GroupLoad until the loaded group pops from the load queue, against the
// same 50 entries decoded one after another by vorbisfile on this thread.
#include <benchmark/benchmark.h>
#include <vorbis/vorbisfile.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "QJAL/src/DecodingBuffer.h"
#include "QJAL/src/EngineApi.h"
#include "QJAL/src/GroupApi.h"
#include "QJAL/src/Memory.h"
#include "QJAL/src/QJAL.h"
#include "QJAL/src/QJOpenAL/OfflineDevice.h"
#include "QJAL/src/QJOpenAL/PlatformDevice.h"
#include "QJAL/src/QJOpenAL/QJOpenAL.h"
#include "QJAL/src/SoundApi.h"
#include "QJAL/src/VorbisMemoryStream.h"
#include "VorbisFixture.h"

namespace {

constexpr int kSounds = 50;
constexpr int kRate = 48000;
constexpr int kFrames = kRate * 5;
constexpr int32_t kGroup = 1;

void Quiet(unsigned, const char*, va_list) {}

struct GroupImage {
  std::vector<uint8_t> bytes;  // u32 length + Ogg data, per entry
  std::vector<size_t> offsets;
};

// The image, and the library started with group 1 holding its 50 sounds.
const GroupImage& Image() {
  static const GroupImage image = [] {
    GroupImage made;
    const std::vector<uint8_t> ogg = qjal_test::EncodeSine(kFrames, 1, kRate);
    const uint32_t length = static_cast<uint32_t>(ogg.size());
    for (int i = 0; i < kSounds; ++i) {
      made.offsets.push_back(made.bytes.size());
      made.bytes.insert(made.bytes.end(), reinterpret_cast<const uint8_t*>(&length),
                        reinterpret_cast<const uint8_t*>(&length) + 4);
      made.bytes.insert(made.bytes.end(), ogg.begin(), ogg.end());
    }
    static const qjal_log_fns_t log = {Quiet};
    QJAL_SetLogFunctions(&log);
    SetPlatformOutputOpener(
        []() -> ALCdevice_struct* { return new ALCdevice_offline(AL_FORMAT_MONO_FLOAT32, kRate); });
    int32_t group = -1;
    QJAL_GroupCreate("audiogroup_default", &group);
    for (int i = 0; i < kSounds; ++i) {
      QJAL_Asset record{"snd_bench", nullptr, QJAL_ASSET_DECODE_ON_LOAD, 1.0f, kGroup, i, 5.0f};
      int32_t id = -1;
      QJAL_AudioCreate(&record, &id);
    }
    QJAL_GroupCreate("audiogroup_bench", &group);
    QJAL_Init();
    QJAL_GroupPopLoadQueue(&group);
    return made;
  }();
  return image;
}

// Each entry decoded into memory of its own, kept until the iteration ends,
// as a loaded group keeps its sounds.
void GroupLoadBaseline(benchmark::State& state) {
  const GroupImage& image = Image();
  const size_t bytes = static_cast<size_t>(kFrames) * 2;
  std::vector<char*> decoded;
  for (auto _ : state) {
    for (size_t offset : image.offsets) {
      uint32_t length;
      std::memcpy(&length, &image.bytes[offset], 4);
      VorbisMemoryStream source(&image.bytes[offset + 4], length);  // only for its callbacks
      OggVorbis_File file;
      if (ov_open_callbacks(&source, &file, nullptr, 0, VorbisMemoryStream::CALLBACKS) != 0) std::abort();
      char* pcm = static_cast<char*>(std::malloc(bytes));
      int section = 0;
      long got;
      size_t at = 0;
      while (at < bytes &&
             (got = ov_read(&file, pcm + at, static_cast<int>(bytes - at), 0, 2, 1, &section)) > 0)
        at += static_cast<size_t>(got);
      ov_clear(&file);
      decoded.push_back(pcm);
    }
    benchmark::DoNotOptimize(decoded.data());
    state.PauseTiming();
    for (char* pcm : decoded) std::free(pcm);
    decoded.clear();
    state.ResumeTiming();
  }
}
BENCHMARK(GroupLoadBaseline)
    ->Name("group_load/baseline")
    ->UseRealTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

// The library's whole-stream decoder over the same entries on this thread:
// what the loader thread spends apart from making buffers and handing over.
void GroupLoadDecoder(benchmark::State& state) {
  const GroupImage& image = Image();
  for (auto _ : state) {
    for (size_t offset : image.offsets) {
      uint32_t length;
      std::memcpy(&length, &image.bytes[offset], 4);
      DecodingBuffer* block = VorbisMemoryStream::DecodeStream(&image.bytes[offset + 4], length);
      benchmark::DoNotOptimize(block);
      qjal::free(block->GetData());
      delete block;
    }
  }
}
BENCHMARK(GroupLoadDecoder)
    ->Name("group_load/decode_stream")
    ->UseRealTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

void GroupLoadLibrary(benchmark::State& state) {
  GroupImage& image = const_cast<GroupImage&>(Image());
  for (auto _ : state) {
    for (int i = 0; i < kSounds; ++i)
      QJAL_WADLoadAssetAudioData(kGroup, i, image.bytes.data() + image.offsets[static_cast<size_t>(i)]);
    if (QJAL_GroupLoad(kGroup, reinterpret_cast<char*>(image.bytes.data())) != QJAL_OK) std::abort();
    int32_t loaded = -1;
    // The host ticks between frames; a millisecond apart keeps the pop
    // within a millisecond of the load's end without taking the loader's core.
    while (QJAL_GroupPopLoadQueue(&loaded) != QJAL_OK) {
      QJAL_Tick();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    state.PauseTiming();
    QJAL_GroupUnload(kGroup);
    QJAL_Tick();
    void* back = nullptr;
    if (QJAL_GroupPopUnloadQueue(&back) != QJAL_OK) std::abort();
    state.ResumeTiming();
  }
}
BENCHMARK(GroupLoadLibrary)
    ->Name("group_load/qjal")
    ->UseRealTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace
