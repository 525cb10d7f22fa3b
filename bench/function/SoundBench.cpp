// Two audio built-ins through the registry, as compiled code calls them,
// against the same library calls made directly (the baseline): starting a
// voice, and setting a voice's gain. The library runs over the offline
// device, which nothing renders, so voices never end.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Code/CompiledCalls.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/QJRValue.h"
#include "Files/Function/Sound/SoundBuiltins.h"
#include "Files/Sound/Audio_Interface.h"
#include "QJAL/src/GroupApi.h"
#include "QJAL/src/QJOpenAL/ALCodes.h"
#include "QJAL/src/QJOpenAL/OfflineDevice.h"
#include "QJAL/src/QJOpenAL/PlatformDevice.h"
#include "QJAL/src/SoundApi.h"
#include "QJAL/src/VoiceApi.h"

namespace {
// Times starting a voice and setting its gain, each once by a direct library call and once by
// registry index through Call. Every benchmark body first runs Start, which sets up the library a
// single time and leaves one silent sound at index 0. The library's voices are shared state: those
// started by one benchmark are still there for the next, so the gain pair goes through FreshVoice
// to get a handle of its own.
constexpr int kCalls = 100000;
constexpr int kWarmUpCalls = 10000;  // made before timing, so caches and tables are warm

// A block (byte count, then a WAV image) of 4800 silent mono 16-bit frames.
std::vector<uint8_t> SilentBlock() {
  // 4800 frames of one 2-byte sample make 9600 data bytes, so the image is 9644 bytes and the
  // block 9648 with its count in front. The zero fill already supplies the silence.
  const uint32_t data = 4800 * 2;
  std::vector<uint8_t> block(4 + 44 + data, 0);
  const uint32_t size = 44 + data;
  uint8_t* wav = block.data() + 4;
  const auto put32 = [&](size_t at, uint32_t v) { std::memcpy(wav + at, &v, 4); };
  const auto put16 = [&](size_t at, uint16_t v) { std::memcpy(wav + at, &v, 2); };
  std::memcpy(block.data(), &size, 4);
  std::memcpy(wav, "RIFF", 4);
  // RIFF counts what follows its first 8 bytes: 36 + 9600 = 9636, not the 9644 stored as the
  // block's count.
  put32(4, 36 + data);
  std::memcpy(wav + 8, "WAVEfmt ", 8);
  put32(16, 16);
  put16(20, 1);
  put16(22, 1);
  put32(24, 48000);
  // Bytes per second, 48000 frames of 2 bytes: it must change with the rate, the channels or the
  // sample width.
  put32(28, 96000);
  put16(32, 2);
  put16(34, 16);
  std::memcpy(wav + 36, "data", 4);
  put32(40, data);
  return block;
}

void Start() {
  static const bool started = [] {
    // Static, so the bytes handed to the library below outlive this lambda.
    static std::vector<uint8_t> block = SilentBlock();
    g_fInhibitDefaultOutput = true;
    SetPlatformOutputOpener(
        []() -> ALCdevice_struct* { return new ALCdevice_offline(AL_FORMAT_MONO_FLOAT32, 48000); });
    int32_t group = -1, asset = -1;
    QJAL_GroupCreate("audiogroup_default", &group);
    QJAL_Asset record{"snd_bench", nullptr, QJAL_ASSET_WAV, 1.0f, 0, 0, 0.1f};
    QJAL_AudioCreate(&record, &asset);
    QJAL_WADLoadAssetAudioData(0, 0, block.data());
    Audio_Init();
    InitSoundFunctions();
    return true;
  }();
  benchmark::DoNotOptimize(started);
}

QJAL_PlaybackProperties PlainRequest() {
  QJAL_PlaybackProperties request = Audio_PlaybackPropsCreate();
  // Index 0 is the one asset Start creates; the first argument in PlayBuiltin names the same one.
  request.sound = 0;
  return request;
}

// A voice of its own: the play benchmarks leave every voice taken.
int32_t FreshVoice() {
  QJAL_AudioStopAll(true);
  const QJAL_PlaybackProperties request = PlainRequest();
  int32_t voice = -1;
  QJAL_AudioPlay(&request, &voice);
  return voice;
}

void Call(int index, std::vector<QJRValue>& arguments) {
  // Holds at most four arguments, so the array must grow before a longer vector is passed; the
  // calls here pass three.
  RValue* pointers[4];
  for (size_t i = 0; i < arguments.size(); ++i) pointers[i] = &arguments[i];
  QJRValue result;
  QJKZL_CallLegacyFunction(nullptr, nullptr, result, int(arguments.size()), index, pointers);
  benchmark::DoNotOptimize(result.val);
}

void PlayBaseline(benchmark::State& state) {
  Start();
  const QJAL_PlaybackProperties request = PlainRequest();
  for (int i = 0; i < kWarmUpCalls; ++i) {
    int32_t voice = -1;
    QJAL_AudioPlay(&request, &voice);
  }
  for (auto _ : state) {
    int32_t voice = -1;
    QJAL_AudioPlay(&request, &voice);
    benchmark::DoNotOptimize(voice);
  }
}

void PlayBuiltin(benchmark::State& state) {
  Start();
  const int index = Function_FindBuiltin("audio_play_sound");
  std::vector<QJRValue> arguments = {QJRValue(0.0), QJRValue(0.0), QJRValue(0.0)};
  for (int i = 0; i < kWarmUpCalls; ++i) Call(index, arguments);
  for (auto _ : state) Call(index, arguments);
}

void GainBaseline(benchmark::State& state) {
  Start();
  const int32_t voice = FreshVoice();
  for (int i = 0; i < kWarmUpCalls; ++i) QJAL_AudioSetGain(voice, 0, 0.5f);
  for (auto _ : state) benchmark::DoNotOptimize(QJAL_AudioSetGain(voice, 0, 0.5f));
}

void GainBuiltin(benchmark::State& state) {
  Start();
  const int32_t voice = FreshVoice();
  const int index = Function_FindBuiltin("audio_sound_gain");
  // The 0.5 comes before the 0 here, the reverse of the direct call's order.
  std::vector<QJRValue> arguments = {QJRValue(double(voice)), QJRValue(0.5), QJRValue(0.0)};
  for (int i = 0; i < kWarmUpCalls; ++i) Call(index, arguments);
  for (auto _ : state) Call(index, arguments);
}
}  // namespace

// A fixed count gives both play benchmarks the same number of starts, 10000 + 100000, which
// matters because voices pile up with each one.
BENCHMARK(PlayBaseline)->Name("audio_play_sound/baseline")->Iterations(kCalls);
BENCHMARK(PlayBuiltin)->Name("audio_play_sound/registry")->Iterations(kCalls);
BENCHMARK(GainBaseline)->Name("audio_sound_gain/baseline")->Iterations(kCalls);
BENCHMARK(GainBuiltin)->Name("audio_sound_gain/registry")->Iterations(kCalls);
