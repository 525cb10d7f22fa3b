// The frame tick with 128 voices ending in one frame: the front end's
// Audio_Tick (library tick, then one posted event per voice) against the
// baseline, the library's tick and the end-of-playback pop loop alone with
// nothing posted; and the posting of 128 such events alone. Voices are started and rendered to their end
// outside the timed part; the posted events are delivered outside it too.
//
// Within its aim of 3x: audio_tick 2.49, 2.49, 2.72x (median 2.49x), post_only 8.82, 9.31, 10.49x
// (median 9.31x) in three runs pinned to one core (taskset -c 6, bench
// lock), run alternately with main's program before the change: audio_tick
// 5.66, 10.23, 10.28x (median 10.23x), post_only 5.05, 9.53, 9.28x (9.28x);
// in CPU time the tick went from 74-78 us to 18-21 us against a baseline of
// 7-8 us. An ended voice's map now shares its three key records (made once)
// and, when its event left it as made, is kept with its entries and refilled
// for the next ended voice; posted event records are kept for reuse too
// (Files/DataStructures/DsEventMaps.h, Files/AsyncEvent/AsyncPost.cpp).
// post_only still builds ordinary maps (three new key strings each) and
// shows that cost. Earlier: 8.42, 11.29, 9.54x after the reused bucket arrays
// and the one-lock batch; 15.49, 15.53, 15.41x before them.
// Left in the tick (perf, release): the library's own tick (the baseline's
// work) about 40 %, the refill's key look-ups 15 %, slot search 11 %, locks.
// The program does not start the memory manager, so runtime allocations go
// to malloc here; the game runs with the pooled small blocks.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "Files/AsyncEvent/AsyncDelivery.h"
#include "Files/AsyncEvent/AsyncPost.h"
#include "Files/Base/Console.h"
#include "Files/DataStructures/DsService.h"
#include "Files/Sound/Audio_Interface.h"
#include "QJAL/src/EndOfPlaybackManager.h"
#include "QJAL/src/GroupApi.h"
#include "QJAL/src/QJOpenAL/ALCodes.h"
#include "QJAL/src/QJOpenAL/OfflineDevice.h"
#include "QJAL/src/QJOpenAL/PlatformDevice.h"
#include "QJAL/src/SoundApi.h"

namespace {
constexpr int kVoices = 128;
constexpr int kFrames = 480;  // each voice's sound: 10 ms at 48 kHz

// A mono 16-bit WAV block (byte count, then the image) of kFrames frames.
std::vector<uint8_t> ToneBlock() {
  const uint32_t data = kFrames * 2;
  std::vector<uint8_t> wav(44 + data, 0);
  auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&wav[at], &v, 4); };
  auto put16 = [&](size_t at, uint16_t v) { std::memcpy(&wav[at], &v, 2); };
  std::memcpy(&wav[0], "RIFF", 4), put32(4, 36 + data), std::memcpy(&wav[8], "WAVEfmt ", 8);
  put32(16, 16), put16(20, 1), put16(22, 1), put32(24, 48000), put32(28, 96000), put16(32, 2), put16(34, 16);
  std::memcpy(&wav[36], "data", 4), put32(40, data);
  std::vector<uint8_t> block(4 + wav.size());
  const uint32_t size = uint32_t(wav.size());
  std::memcpy(block.data(), &size, 4);
  std::memcpy(block.data() + 4, wav.data(), wav.size());
  return block;
}

ALCdevice_offline* Start() {
  static std::vector<uint8_t> block = ToneBlock();
  static ALCdevice_offline* device = [] {
    g_fInhibitDefaultOutput = true;
    SetPlatformOutputOpener(
        []() -> ALCdevice_struct* { return new ALCdevice_offline(AL_FORMAT_MONO_FLOAT32, 48000); });
    int32_t group = -1, asset = -1;
    QJAL_GroupCreate("audiogroup_default", &group);
    QJAL_Asset record{"snd_tick", nullptr, QJAL_ASSET_WAV, 1.0f, 0, 0, float(kFrames) / 48000.0f};
    QJAL_AudioCreate(&record, &asset);
    QJAL_WADLoadAssetAudioData(0, 0, block.data());
    Audio_Init();
    Audio_EngineSetNumVoices(kVoices);
    Audio_Tick();  // group 0's loaded event
    AsyncQueue_Deliver([](int) {});
    return static_cast<ALCdevice_offline*>(QJAL_DeviceGetPtr());
  }();
  return device;
}

// Starts kVoices voices and renders them to their end.
void VoicesEnd(ALCdevice_offline* device) {
  QJAL_PlaybackProperties request = Audio_PlaybackPropsCreate();
  request.sound = 0;
  for (int i = 0; i < kVoices; ++i) Audio_SoundPlay(request);
  device->Render(kFrames * 2);
}

void TickFrontEnd(benchmark::State& state) {
  ALCdevice_offline* device = Start();
  for (auto _ : state) {
    state.PauseTiming();
    VoicesEnd(device);
    state.ResumeTiming();
    Audio_Tick();
    state.PauseTiming();
    AsyncQueue_Deliver([](int) {});
    state.ResumeTiming();
  }
}

void TickBaseline(benchmark::State& state) {
  ALCdevice_offline* device = Start();
  int64_t ended = 0;
  for (auto _ : state) {
    state.PauseTiming();
    VoicesEnd(device);
    state.ResumeTiming();
    QJAL_Tick();
    QJAL_EndOfPlaybackEvent event{};
    while (QJAL_PopEndOfPlaybackEvent(&event) == QJAL_OK) ended += event.voice;
    benchmark::DoNotOptimize(ended);
  }
}
// What the front end adds by contract: 128 event maps of three numbers, each
// posted; shows how much of the tick's cost is the runner's event posting.
void PostOnly(benchmark::State& state) {
  Start();
  for (auto _ : state) {
    for (int i = 0; i < kVoices; ++i) {
      const int map = CreateDsMap(3, "sound_id", double(i), nullptr, "asset_id", 0.0, nullptr, "was_stopped",
                                  0.0, nullptr);
      CreateAsynEventWithDSMap(map, 80);
    }
    state.PauseTiming();
    AsyncQueue_Deliver([](int) {});
    state.ResumeTiming();
  }
}
}  // namespace

BENCHMARK(PostOnly)->Name("tick_128_ended/post_only")->MinWarmUpTime(0.5);
BENCHMARK(TickBaseline)->Name("tick_128_ended/baseline")->MinWarmUpTime(0.5);
BENCHMARK(TickFrontEnd)->Name("tick_128_ended/audio_tick")->MinWarmUpTime(0.5);
