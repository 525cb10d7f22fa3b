// What every front-end function shares: the guard against audio switched off
// or not initialised, and the wrapper shape (guard, preset, library call,
// result policy, answer). Private to the front end.
#pragma once

#include <cstdint>
#include <set>

#include "Files/Sound/Audio_Interface.h"

// True when the call may reach the library. False answers the caller's
// default: silently with audio off, after the warning naming `name` when the
// library is not initialised (or has quit).
bool Audio_Guard(const char* name);

// Moves g_AudioInitState (Audio_Init, Audio_Quit).
void Audio_SetInitState(int32_t state);

// Sound ids whose file needs no further existence check, and stream handles.
std::set<int32_t>& Audio_CheckedFiles();

// Empties the group request list (images freed), for Audio_Reset.
void AudioGroupFiles_Reset();

// The library's result for a getter: `fallback` unless the call succeeded.
template <typename T, typename Call>
T Audio_Get(const char* name, T fallback, Call call) {
  if (!Audio_Guard(name)) return fallback;
  T out = fallback;
  CheckQJAL(call(&out));
  return out;
}

template <typename Call>
void Audio_Do(const char* name, Call call) {
  if (!Audio_Guard(name)) return;
  CheckQJAL(call());
}

// A buffer sound or a queued buffer holds its byte buffer twice: a use, so
// the buffer cannot be deleted, and a pin, so it cannot be resized (the
// library reads the samples in place, from the block's address).
class IBuffer;
void Audio_TakeBufferUse(IBuffer* buffer);
// The use and pin a queue return or a freed buffer sound gives back. Neither
// count goes below 0; the line still reports the imbalance.
void Audio_ReleaseBufferUse(IBuffer* buffer);
