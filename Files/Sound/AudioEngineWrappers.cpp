// Engine-wide, group, recording, sync-group and level wrappers.
#include <limits>

#include "Files/DataStructures/DsService.h"
#include "Files/Graphics/GraphicsPerf.h"
#include "Files/Sound/AudioGuard.h"
#include "QJAL/src/EmitterApi.h"
#include "QJAL/src/GroupApi.h"
#include "QJAL/src/InputApi.h"
#include "QJAL/src/MixerApi.h"
#include "QJAL/src/SyncGroupApi.h"

namespace {
// The overlay with its audio window, as "-audiodebug" opens it.
constexpr uint32_t kAudioDebugFlags = kPerfOverlayOpen | 0x10;
constexpr int32_t kEngineVersion = 1;
// What recording delivers: signed 16-bit (buffer_s16), 16 kHz, mono.
constexpr double kInputDataFormat = 4;
constexpr double kInputSampleRate = 16000;
constexpr double kInputChannels = 0;
}  // namespace

void Audio_EngineSetNumVoices(int32_t count) {
  Audio_Do("Audio_EngineSetNumVoices", [&] { return QJAL_EngineSetNumVoices(count); });
}
void Audio_EngineSetFalloffModel(int32_t model) {
  Audio_Do("Audio_EngineSetFalloffModel", [&] { return QJAL_EngineSetFalloffModel(model); });
}
// 0 stands for both a refused guard and a failed call, so check for it before dividing by the
// rate.
int32_t Audio_EngineGetSampleRate() {
  return Audio_Get("Audio_EngineGetSampleRate", int32_t(0),
                   [](int32_t* out) { return QJAL_DeviceGetSampleRate(out); });
}
// highest and count are written by the library call alone. When the guard refuses, they keep the
// caller's values, so preset them; the returned 0 does not show which case occurred.
int32_t Audio_EngineGetNumEmitters(int32_t& highest, int32_t& count) {
  return Audio_Get("Audio_EngineGetNumEmitters", int32_t(0),
                   [&](int32_t* out) { return QJAL_EngineGetNumEmitters(&highest, &count, out); });
}
// The pointer is ignored and no library call is made; all that remains is the guard's warning when
// the library is not initialised.
void Audio_EngineInvokeCallback(void*) { Audio_Guard("Audio_EngineInvokeCallback"); }
int32_t Audio_EngineGetVersion() { return kEngineVersion; }
bool Audio_EngineIsAvailable() {
  return Audio_Get("Audio_EngineIsAvailable", false, [](bool* out) { return QJAL_EngineIsAvailable(out); });
}
void Audio_EngineSetDebugMode(bool on) {
  if (!Audio_Guard("Audio_EngineSetDebugMode")) return;
  // The whole flag word is replaced, not one bit: switching on drops other overlay flags, and
  // switching off clears them all. It comes after the guard, so a refused call leaves the overlay
  // as it was.
  GraphicsPerf::ms_DisplayFlags = on ? kAudioDebugFlags : 0;
  CheckQJAL(QJAL_EngineSetDebugMode(on));
}
QJAL_DebugSignal Audio_EngineAcquireDebugSignal() {
  return Audio_Get("Audio_EngineAcquireDebugSignal", QJAL_DebugSignal{nullptr, 0, 0},
                   [](QJAL_DebugSignal* out) { return QJAL_EngineAcquireDebugSignal(out); });
}
void Audio_EngineReleaseDebugSignal() {
  Audio_Do("Audio_EngineReleaseDebugSignal", [] { return QJAL_EngineReleaseDebugSignal(); });
}
// Asks for the number of sources, then has the library fill a vector of that size. With 3 sources
// and a failing second call the result is empty while count still reads 3, so go by the vector's
// own size.
std::vector<QJAL_DebugInfo> Audio_EngineGetDebugInfo(int32_t& count) {
  if (!Audio_Guard("Audio_EngineGetDebugInfo")) return {};
  CheckQJAL(QJAL_EngineGetNumSources(&count));
  // Must precede the cast: a count of -1 would become a huge size_t.
  if (count <= 0) return {};
  std::vector<QJAL_DebugInfo> info(static_cast<size_t>(count));
  if (CheckQJAL(QJAL_EngineGetDebugInfo(info.data())) != QJAL_OK) return {};
  return info;
}

// True means the library accepted the unload, not that the memory is back: the image returns
// through the unload queue and Audio_TickGroups frees it later.
bool Audio_GroupUnload(int32_t group) {
  if (!Audio_Guard("Audio_GroupUnload")) return false;
  return CheckQJAL(QJAL_GroupUnload(group)) == QJAL_OK;
}
// Only the loaded state gives true; a group still loading or on its way out gives false.
bool Audio_GroupIsLoaded(int32_t group) {
  return Audio_Get("Audio_GroupIsLoaded", int32_t(-1),
                   [&](int32_t* out) { return QJAL_GroupGetLoadState(group, out); }) == QJAL_AGRP_LOADED;
}
double Audio_GroupGetLoadProgress(int32_t group) {
  return Audio_Get("Audio_GroupGetLoadProgress", 0.0,
                   [&](double* out) { return QJAL_GroupGetLoadProgress(group, out); });
}
const char* Audio_GroupGetName(int32_t group) {
  const char* name = Audio_Get("Audio_GroupGetName", static_cast<const char*>(nullptr),
                               [&](const char** out) { return QJAL_GroupGetName(group, out); });
  // Covers a refused guard, a failed call and a null name in one test, so callers never get null.
  return name != nullptr ? name : "<undefined>";
}
void Audio_GroupStopAll(int32_t group) {
  Audio_Do("Audio_GroupStopAll", [&] { return QJAL_GroupStopAll(group); });
}
float Audio_GroupGetGain(int32_t group) {
  return Audio_Get("Audio_GroupGetGain", 0.0f, [&](float* out) { return QJAL_GroupGetGain(group, out); });
}
void Audio_GroupSetGain(int32_t group, float gain, int32_t milliseconds) {
  // The library takes the time before the gain. Both are numbers that convert into each other, so
  // swapping them would still compile.
  Audio_Do("Audio_GroupSetGain", [&] { return QJAL_GroupSetGain(group, milliseconds, gain); });
}
std::vector<int32_t> Audio_GroupGetAssetIds(int32_t group) {
  if (!Audio_Guard("Audio_GroupGetAssetIds")) return {};
  int32_t count = 0;
  CheckQJAL(QJAL_GroupGetNumAssets(group, &count));
  if (count <= 0) return {};
  // The library gets only the pointer, so the vector must already hold count elements before the
  // fill.
  std::vector<int32_t> ids(size_t(count), 0);
  CheckQJAL(QJAL_GroupGetAssetIds(group, ids.data()));
  return ids;
}

int32_t Audio_InputStart(int32_t device) {
  return Audio_Get("Audio_InputStart", int32_t(-1),
                   [&](int32_t* out) { return QJAL_InputStart(device, out); });
}
int32_t Audio_InputStop(int32_t input) {
  if (!Audio_Guard("Audio_InputStop")) return -1;
  return CheckQJAL(QJAL_InputStop(input)) == QJAL_OK ? 0 : -1;
}
void Audio_InputPause() {
  Audio_Do("Audio_InputPause", [] { return QJAL_InputPause(); });
}
void Audio_InputResume() {
  Audio_Do("Audio_InputResume", [] { return QJAL_InputResume(); });
}
int32_t Audio_InputGetCount() {
  return Audio_Get("Audio_InputGetCount", int32_t(0),
                   [](int32_t* out) { return QJAL_InputEnumerateDevices(out); });
}
int Audio_InputGetInfo(int32_t device) {
  if (!Audio_Guard("Audio_InputGetInfo")) return -1;
  const char* name = nullptr;
  if (CheckQJAL(QJAL_InputGetInfo(device, &name)) != QJAL_OK) return -1;
  // Each entry is a triple of key, number and text, with null text where the number is the value.
  // The leading 5 must match the number of triples. A null device name becomes empty text so that
  // this entry still counts as text.
  return CreateDsMap(5, "name", 0.0, name != nullptr ? name : "", "index", double(device), nullptr,
                     "data_format", kInputDataFormat, nullptr, "sample_rate", kInputSampleRate, nullptr,
                     "channels", kInputChannels, nullptr);
}

int32_t Audio_SyncGroupCreate(bool loop) {
  return Audio_Get("Audio_SyncGroupCreate", int32_t(-1),
                   [&](int32_t* out) { return QJAL_SyncGroupCreate(loop, out); });
}
void Audio_SyncGroupFree(int32_t group) {
  Audio_Do("Audio_SyncGroupFree", [&] { return QJAL_SyncGroupFree(group); });
}
int32_t Audio_SyncGroupAddSound(int32_t group, int32_t asset) {
  return Audio_Get("Audio_SyncGroupAddSound", int32_t(-1),
                   [&](int32_t* out) { return QJAL_SyncGroupAddSound(group, asset, out); });
}
void Audio_SyncGroupPlay(int32_t group) {
  Audio_Do("Audio_SyncGroupPlay", [&] { return QJAL_SyncGroupPlay(group); });
}
void Audio_SyncGroupStop(int32_t group) {
  Audio_Do("Audio_SyncGroupStop", [&] { return QJAL_SyncGroupStop(group); });
}
void Audio_SyncGroupPause(int32_t group) {
  Audio_Do("Audio_SyncGroupPause", [&] { return QJAL_SyncGroupPause(group); });
}
void Audio_SyncGroupResume(int32_t group) {
  Audio_Do("Audio_SyncGroupResume", [&] { return QJAL_SyncGroupResume(group); });
}
// 0 is also a valid position, so it cannot tell a group at its start from a refused or failed
// call.
float Audio_SyncGroupGetPlaybackPosition(int32_t group) {
  return Audio_Get("Audio_SyncGroupGetPlaybackPosition", 0.0f,
                   [&](float* out) { return QJAL_SyncGroupGetPlaybackPosition(group, out); });
}
bool Audio_SyncGroupIsPlaying(int32_t group) {
  return Audio_Get("Audio_SyncGroupIsPlaying", false,
                   [&](bool* out) { return QJAL_SyncGroupIsPlaying(group, out); });
}
bool Audio_SyncGroupIsPaused(int32_t group) {
  return Audio_Get("Audio_SyncGroupIsPaused", false,
                   [&](bool* out) { return QJAL_SyncGroupIsPaused(group, out); });
}

// Silence is the fallback in both conversions: minus infinity decibels here, since the logarithm
// of amplitude 0 tends there, and 0 linear in Audio_DbToLin.
double Audio_LinToDb(double linear) {
  return Audio_Get("Audio_LinToDb", -std::numeric_limits<double>::infinity(),
                   [&](double* out) { return QJAL_LinToDb(linear, out); });
}
double Audio_DbToLin(double decibels) {
  return Audio_Get("Audio_DbToLin", 0.0, [&](double* out) { return QJAL_DbToLin(decibels, out); });
}
