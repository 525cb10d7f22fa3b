// What a call that takes a sound acts on: an id of 400000 or more is a voice
// handle and names the live voice with that handle; a lower id names an
// asset.
#pragma once

#include <cstdint>

#include "QJAL/src/ApiErrors.h"
#include "QJAL/src/Noise.h"
#include "QJAL/src/SoundTables.h"

inline bool IsVoiceHandle(int32_t id) { return id >= BASE_SOUND_INDEX; }

struct SoundTarget {
  CNoise* voice = nullptr;        // set for a voice handle
  cAudio_Sound* asset = nullptr;  // set for an asset id
};

// 6 for a handle without a live voice, 5 for an id without an asset.
inline qjal_result_t FindSoundTarget(int32_t sound, SoundTarget* target) {
  if (IsVoiceHandle(sound)) {
    target->voice = Audio_GetNoise(sound);
    return target->voice ? QJAL_OK : qjal::fail::NoInstance();
  }
  target->asset = Audio_GetSound(sound);
  return target->asset ? QJAL_OK : qjal::fail::NoAsset();
}
