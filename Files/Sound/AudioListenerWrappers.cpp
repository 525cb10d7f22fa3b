// Listener and emitter wrappers.
#include "Files/DataStructures/DsService.h"
#include "Files/Sound/AudioGuard.h"
#include "QJAL/src/EmitterApi.h"

// Hands listener and emitter calls on to the audio library. Setters go through Audio_Do; getters
// go through Audio_Get, whose second argument is the value the caller gets when the library gives
// no answer. The two functions that build a ds map call Audio_Guard and CheckQJAL themselves,
// because they need the filled struct before there is anything to return. The Audio_Try functions
// take a separate, silent path and return whether the library accepted the call. No emitter or
// listener data is kept here, so each read asks the library again.
float Audio_ListenerGetGain(int32_t listener) {
  return Audio_Get("Audio_ListenerGetGain", 0.0f,
                   [&](float* out) { return QJAL_ListenerGetGain(listener, out); });
}
void Audio_ListenerSetGain(int32_t listener, float gain) {
  Audio_Do("Audio_ListenerSetGain", [&] { return QJAL_ListenerSetGain(listener, gain); });
}
void Audio_ListenerSetPosition(int32_t listener, double x, double y, double z) {
  Audio_Do("Audio_ListenerSetPosition", [&] { return QJAL_ListenerSetPosition(listener, x, y, z); });
}
void Audio_ListenerSetVelocity(int32_t listener, double x, double y, double z) {
  Audio_Do("Audio_ListenerSetVelocity", [&] { return QJAL_ListenerSetVelocity(listener, x, y, z); });
}
void Audio_ListenerSetOrientation(int32_t listener, double atX, double atY, double atZ, double upX,
                                  double upY, double upZ) {
  Audio_Do("Audio_ListenerSetOrientation",
           [&] { return QJAL_ListenerSetOrientation(listener, atX, atY, atZ, upX, upY, upZ); });
}

// Returns the id of a new ds map, or -1 with no map made when the guard refuses or the library
// reports anything but QJAL_OK.
int Audio_ListenerGetData(int32_t listener) {
  if (!Audio_Guard("Audio_ListenerGetData")) return -1;
  QJAL_ListenerData data{};
  if (CheckQJAL(QJAL_ListenerGetData(listener, &data)) != QJAL_OK) return -1;
  // The leading 12 must equal the number of key, real, string triples that follow: three each for
  // position, velocity, look-at and up. A null string marks the entry as a real. Adding a key
  // means raising the count too.
  return CreateDsMap(12, "x", double(data.position[0]), nullptr, "y", double(data.position[1]), nullptr, "z",
                     double(data.position[2]), nullptr, "vx", double(data.velocity[0]), nullptr, "vy",
                     double(data.velocity[1]), nullptr, "vz", double(data.velocity[2]), nullptr, "lookat_x",
                     double(data.at[0]), nullptr, "lookat_y", double(data.at[1]), nullptr, "lookat_z",
                     double(data.at[2]), nullptr, "up_x", double(data.up[0]), nullptr, "up_y",
                     double(data.up[1]), nullptr, "up_z", double(data.up[2]), nullptr);
}

// The library passes masks as signed 32-bit values, so the cast restores the bits: a mask with
// only the top bit set arrives as -2147483648 and leaves as 0x80000000.
uint32_t Audio_ListenerGetGlobalMask() {
  return uint32_t(Audio_Get("Audio_ListenerGetGlobalMask", int32_t(0),
                            [](int32_t* out) { return QJAL_ListenerGetGlobalMask(out); }));
}
void Audio_ListenerSetGlobalMask(uint32_t mask) {
  Audio_Do("Audio_ListenerSetGlobalMask", [&] { return QJAL_ListenerSetGlobalMask(int32_t(mask)); });
}

int Audio_ListenerGetInfo(int32_t index) {
  if (!Audio_Guard("Audio_ListenerGetInfo")) return -1;
  QJAL_ListenerInfo info{};
  if (CheckQJAL(QJAL_ListenerGetInfo(index, &info)) != QJAL_OK) return -1;
  // A missing name becomes an empty string because a null in the third place would make the entry
  // the real 0.0 instead of a string.
  return CreateDsMap(3, "name", 0.0, info.name != nullptr ? info.name : "", "mask", double(info.mask),
                     nullptr, "index", double(info.index), nullptr);
}

int32_t Audio_ListenerGetCount() {
  return Audio_Get("Audio_ListenerGetCount", int32_t(0),
                   [](int32_t* out) { return QJAL_ListenerGetCount(out); });
}

// The fallback -1 is the same "no emitter" value that Audio_PlaybackPropsCreate puts into a
// request.
int32_t Audio_EmitterCreate() {
  return Audio_Get("Audio_EmitterCreate", int32_t(-1), [](int32_t* out) { return QJAL_EmitterCreate(out); });
}
void Audio_EmitterFree(int32_t emitter) {
  Audio_Do("Audio_EmitterFree", [&] { return QJAL_EmitterFree(emitter); });
}
// False covers both "no such emitter" and "no answer"; Audio_TryEmitterExists keeps the two apart.
bool Audio_EmitterExists(int32_t emitter) {
  return Audio_Get("Audio_EmitterExists", false, [&](bool* out) { return QJAL_EmitterExists(emitter, out); });
}

namespace {
// The emitter getters of three floats: (0, 0, 0) unless the library answers.
void GetXyz(const char* name, qjal_result_t (*get)(int32_t, float[3]), int32_t emitter, float& x, float& y,
            float& z) {
  // Wraps the array in a struct, since a bare array can't be returned by value from Audio_Get.
  struct Xyz {
    float v[3] = {0.0f, 0.0f, 0.0f};
  };
  // The three outputs are assigned in either case, so callers may pass uninitialised floats.
  const Xyz p = Audio_Get(name, Xyz{}, [&](Xyz* out) { return get(emitter, out->v); });
  x = p.v[0], y = p.v[1], z = p.v[2];
}
}  // namespace

void Audio_EmitterGetPosition(int32_t emitter, float& x, float& y, float& z) {
  GetXyz("Audio_EmitterGetPosition", QJAL_EmitterGetPosition, emitter, x, y, z);
}
void Audio_EmitterSetPosition(int32_t emitter, double x, double y, double z) {
  Audio_Do("Audio_EmitterSetPosition", [&] { return QJAL_EmitterSetPosition(emitter, x, y, z); });
}
void Audio_EmitterGetVelocity(int32_t emitter, float& x, float& y, float& z) {
  GetXyz("Audio_EmitterGetVelocity", QJAL_EmitterGetVelocity, emitter, x, y, z);
}
void Audio_EmitterSetVelocity(int32_t emitter, double x, double y, double z) {
  Audio_Do("Audio_EmitterSetVelocity", [&] { return QJAL_EmitterSetVelocity(emitter, x, y, z); });
}
void Audio_EmitterSetFalloff(int32_t emitter, double reference, double maximum, double factor) {
  Audio_Do("Audio_EmitterSetFalloff",
           [&] { return QJAL_EmitterSetFalloff(emitter, reference, maximum, factor); });
}
namespace {
// The same test as Audio_Guard without its console warning. The Audio_Try functions also compare
// the result code directly instead of using CheckQJAL, so a failure is neither logged nor raised.
bool AudioReady() { return !g_fNoAudio && Audio_InitState() == AUDIO_STATE_INITIALISED; }
}  // namespace
// Returns whether the question was answered, not the answer. exists is written only on success and
// keeps the caller's value otherwise.
bool Audio_TryEmitterExists(int32_t emitter, bool& exists) {
  bool answer = false;
  if (!AudioReady() || QJAL_EmitterExists(emitter, &answer) != QJAL_OK) return false;
  exists = answer;
  return true;
}
// The && keeps the library from being called before initialisation. False doesn't tell a closed
// library from a refused emitter.
bool Audio_TryEmitterSetPosition(int32_t emitter, double x, double y, double z) {
  return AudioReady() && QJAL_EmitterSetPosition(emitter, x, y, z) == QJAL_OK;
}
bool Audio_TryEmitterSetFalloff(int32_t emitter, double reference, double maximum, double factor) {
  return AudioReady() && QJAL_EmitterSetFalloff(emitter, reference, maximum, factor) == QJAL_OK;
}
float Audio_EmitterGetGain(int32_t emitter) {
  return Audio_Get("Audio_EmitterGetGain", 0.0f,
                   [&](float* out) { return QJAL_EmitterGetGain(emitter, out); });
}
void Audio_EmitterSetGain(int32_t emitter, double gain) {
  Audio_Do("Audio_EmitterSetGain", [&] { return QJAL_EmitterSetGain(emitter, gain); });
}
// Falls back to 1, the neutral pitch, whereas the gain getter falls back to silence.
float Audio_EmitterGetPitch(int32_t emitter) {
  return Audio_Get("Audio_EmitterGetPitch", 1.0f,
                   [&](float* out) { return QJAL_EmitterGetPitch(emitter, out); });
}
void Audio_EmitterSetPitch(int32_t emitter, double pitch) {
  Audio_Do("Audio_EmitterSetPitch", [&] { return QJAL_EmitterSetPitch(emitter, pitch); });
}
// Falls back to mask 1, which is also the listener mask of a default play request.
uint32_t Audio_EmitterGetListenerMask(int32_t emitter) {
  return uint32_t(Audio_Get("Audio_EmitterGetListenerMask", int32_t(1),
                            [&](int32_t* out) { return QJAL_EmitterGetListenerMask(emitter, out); }));
}
void Audio_EmitterSetListenerMask(int32_t emitter, uint32_t mask) {
  Audio_Do("Audio_EmitterSetListenerMask",
           [&] { return QJAL_EmitterSetListenerMask(emitter, int32_t(mask)); });
}
