// Sound asset and voice wrappers (playing is in AudioPlayback.cpp).
#include "Files/Sound/AudioGuard.h"
#include "QJAL/src/SoundApi.h"
#include "QJAL/src/VoiceApi.h"

namespace {
// Forwards sound, voice and loop calls to the audio library by integer id, using Audio_Do for
// commands and Audio_Get for queries. The fallback given to Audio_Get differs by query: -1 for
// ids, type and duration, 1 for pitch, and 0 or false for the others, with this text standing in
// for a missing name. Audio_Find and Audio_SoundList call Audio_Guard directly, since one skips
// the usual error report and the other needs two library calls in order.
constexpr const char* kUndefinedName = "<undefined>";
}  // namespace

bool Audio_SoundExists(int32_t sound) {
  return Audio_Get("Audio_SoundExists", false, [&](bool* out) { return QJAL_AudioExists(sound, out); });
}

// Unlike Audio_SoundGetIdFromName, this compares the code itself and never calls CheckQJAL, so
// looking up an unknown name gives -1 without a report.
int32_t Audio_Find(const char* name) {
  if (!Audio_Guard("Audio_Find")) return -1;
  int32_t id = -1;
  return QJAL_AudioGetIdFromName(name, &id) == QJAL_OK ? id : -1;
}

// QJAL_AudioGetIds gets no length, so the list must have room for the full count before the call.
// The list only grows: with 3 sounds, an empty list becomes 3 long, while a list of 5 stays 5
// long. The caller can't take its size as the number of sounds. When there are no sounds it is
// left untouched.
void Audio_SoundList(std::vector<int32_t>& list) {
  if (!Audio_Guard("Audio_SoundList")) return;
  int32_t count = 0;
  CheckQJAL(QJAL_AudioGetCount(&count));
  if (count <= 0) return;
  if (list.size() < size_t(count)) list.resize(size_t(count), 0);
  CheckQJAL(QJAL_AudioGetIds(list.data()));
}

// Never returns null, so the result can be printed or compared directly.
const char* Audio_SoundGetName(int32_t sound) {
  const char* name = Audio_Get("Audio_SoundGetName", static_cast<const char*>(nullptr),
                               [&](const char** out) { return QJAL_AudioGetName(sound, out); });
  return name != nullptr ? name : kUndefinedName;
}

int32_t Audio_SoundGetType(int32_t asset) {
  const int32_t streamed = Audio_Get("Audio_SoundGetType", int32_t(-1),
                                     [&](int32_t* out) { return QJAL_AudioGetType(asset, out); });
  // Reduces the library's value to three answers: 1 for streamed, 0 for not streamed, -1 for
  // unknown. For example, 2 gives 1 and -5 gives -1.
  return streamed < 0 ? -1 : (streamed != 0 ? 1 : 0);
}

// -1 can't be mistaken for a real length, as 0 could.
float Audio_SoundGetDuration(int32_t sound) {
  return Audio_Get("Audio_SoundGetDuration", -1.0f,
                   [&](float* out) { return QJAL_AudioGetDuration(sound, out); });
}
int32_t Audio_SoundGetGroupId(int32_t sound) {
  return Audio_Get("Audio_SoundGetGroupId", int32_t(-1),
                   [&](int32_t* out) { return QJAL_AudioGetGroupId(sound, out); });
}
int32_t Audio_SoundGetIdFromName(const char* name) {
  return Audio_Get("Audio_SoundGetIdFromName", int32_t(-1),
                   [&](int32_t* out) { return QJAL_AudioGetIdFromName(name, out); });
}
int32_t Audio_SoundGetIdFromVoice(int32_t voice) {
  return Audio_Get("Audio_SoundGetIdFromVoice", int32_t(-1),
                   [&](int32_t* out) { return QJAL_AudioGetIdFromVoice(voice, out); });
}
float Audio_SoundGetGain(int32_t sound) {
  return Audio_Get("Audio_SoundGetGain", 0.0f, [&](float* out) { return QJAL_AudioGetGain(sound, out); });
}
void Audio_SoundSetGain(int32_t sound, float gain, int32_t milliseconds) {
  // The library takes the time before the gain, the reverse of this function. Both are numbers
  // that convert silently, so swapping them would still compile.
  Audio_Do("Audio_SoundSetGain", [&] { return QJAL_AudioSetGain(sound, milliseconds, gain); });
}
float Audio_SoundGetPitch(int32_t sound) {
  return Audio_Get("Audio_SoundGetPitch", 1.0f, [&](float* out) { return QJAL_AudioGetPitch(sound, out); });
}
void Audio_SoundSetPitch(int32_t sound, float pitch) {
  Audio_Do("Audio_SoundSetPitch", [&] { return QJAL_AudioSetPitch(sound, pitch); });
}
float Audio_SoundGetPlaybackPosition(int32_t sound) {
  return Audio_Get("Audio_SoundGetPlaybackPosition", 0.0f,
                   [&](float* out) { return QJAL_AudioGetPlaybackPosition(sound, out); });
}
void Audio_SoundSetPlaybackPosition(int32_t sound, float seconds) {
  Audio_Do("Audio_SoundSetPlaybackPosition", [&] { return QJAL_AudioSetPlaybackPosition(sound, seconds); });
}
// Falls back to 0, no listener bits, where the emitter's mask getter falls back to 1.
uint32_t Audio_SoundGetListenerMask(int32_t sound) {
  return uint32_t(Audio_Get("Audio_SoundGetListenerMask", int32_t(0),
                            [&](int32_t* out) { return QJAL_AudioGetListenerMask(sound, out); }));
}
void Audio_SoundSetListenerMask(int32_t sound, uint32_t mask) {
  Audio_Do("Audio_SoundSetListenerMask", [&] { return QJAL_AudioSetListenerMask(sound, int32_t(mask)); });
}
bool Audio_LoopGetState(int32_t sound) {
  return Audio_Get("Audio_LoopGetState", false, [&](bool* out) { return QJAL_LoopGetState(sound, out); });
}
void Audio_LoopSetState(int32_t sound, bool looping) {
  Audio_Do("Audio_LoopSetState", [&] { return QJAL_LoopSetState(sound, looping); });
}
// The fallback 0 is also a valid loop start, so a caller can't tell a failed read from a loop that
// begins at the start of the sound.
double Audio_LoopGetStart(int32_t sound) {
  return Audio_Get("Audio_LoopGetStart", 0.0, [&](double* out) { return QJAL_LoopGetStart(sound, out); });
}
void Audio_LoopSetStart(int32_t sound, double seconds) {
  Audio_Do("Audio_LoopSetStart", [&] { return QJAL_LoopSetStart(sound, seconds); });
}
// As with the start, 0 may mean that no answer came.
double Audio_LoopGetEnd(int32_t sound) {
  return Audio_Get("Audio_LoopGetEnd", 0.0, [&](double* out) { return QJAL_LoopGetEnd(sound, out); });
}
void Audio_LoopSetEnd(int32_t sound, double seconds) {
  Audio_Do("Audio_LoopSetEnd", [&] { return QJAL_LoopSetEnd(sound, seconds); });
}

void Audio_SoundStop(int32_t sound) {
  Audio_Do("Audio_SoundStop", [&] { return QJAL_AudioStop(sound); });
}
void Audio_SoundPause(int32_t sound) {
  Audio_Do("Audio_SoundPause", [&] { return QJAL_AudioPause(sound); });
}
void Audio_SoundResume(int32_t sound) {
  Audio_Do("Audio_SoundResume", [&] { return QJAL_AudioResume(sound); });
}
// False also means "no answer", so false here together with false from Audio_SoundIsPaused doesn't
// prove that the sound has stopped.
bool Audio_SoundIsPlaying(int32_t sound) {
  return Audio_Get("Audio_SoundIsPlaying", false, [&](bool* out) { return QJAL_AudioIsPlaying(sound, out); });
}
bool Audio_SoundIsPaused(int32_t sound) {
  return Audio_Get("Audio_SoundIsPaused", false, [&](bool* out) { return QJAL_AudioIsPaused(sound, out); });
}
// The only one of the three calls on all sounds that takes an option; immediate goes to the
// library unchanged.
void Audio_SoundStopAll(bool immediate) {
  Audio_Do("Audio_SoundStopAll", [&] { return QJAL_AudioStopAll(immediate); });
}
void Audio_SoundPauseAll() {
  Audio_Do("Audio_SoundPauseAll", [] { return QJAL_AudioPauseAll(); });
}
void Audio_SoundResumeAll() {
  Audio_Do("Audio_SoundResumeAll", [] { return QJAL_AudioResumeAll(); });
}
