// Playing sounds: a request starts a voice and yields its handle (400001
// upwards, never reused in a run); calls that take a sound accept a voice
// handle or an asset id (then they act on every voice of the asset).
#pragma once

#include <cstdint>

#include "QJAL/src/QJAL.h"

enum : int32_t {
  QJAL_PLAY_PLAIN = 0,
  QJAL_PLAY_AT_POSITION = 1,
  QJAL_PLAY_ON_EMITTER = 2,
};

struct QJAL_PlaybackProperties {
  int32_t type;
  int32_t sound;  // asset id
  double priority;
  bool loop;
  double gain;
  double offset;  // seconds, -1 when not given
  double pitch;
  uint32_t listener_mask;
  float x, y, z;                                // type 1
  float falloff_ref, falloff_max, falloff_fac;  // type 1
  int32_t emitter;                              // type 2, -1 for none
};

// Returns 0 whenever the record is there; a request that cannot start
// writes -1.
qjal_result_t QJAL_AudioPlay(const QJAL_PlaybackProperties* request, int32_t* voice);
qjal_result_t QJAL_AudioStop(int32_t sound);
qjal_result_t QJAL_AudioStopAll(bool immediate);
qjal_result_t QJAL_AudioPause(int32_t sound);
qjal_result_t QJAL_AudioResume(int32_t sound);
qjal_result_t QJAL_AudioPauseAll();
qjal_result_t QJAL_AudioResumeAll();
qjal_result_t QJAL_AudioIsPlaying(int32_t sound, bool* playing);
qjal_result_t QJAL_AudioIsPaused(int32_t sound, bool* paused);
qjal_result_t QJAL_AudioExists(int32_t sound, bool* exists);
qjal_result_t QJAL_AudioGetGain(int32_t sound, float* gain);
qjal_result_t QJAL_AudioSetGain(int32_t sound, int32_t milliseconds, float gain);
qjal_result_t QJAL_AudioGetPitch(int32_t sound, float* pitch);
qjal_result_t QJAL_AudioSetPitch(int32_t sound, float pitch);
qjal_result_t QJAL_AudioGetPlaybackPosition(int32_t sound, float* seconds);
qjal_result_t QJAL_AudioSetPlaybackPosition(int32_t sound, float seconds);
qjal_result_t QJAL_AudioGetListenerMask(int32_t voice, int32_t* mask);
qjal_result_t QJAL_AudioSetListenerMask(int32_t voice, int32_t mask);
qjal_result_t QJAL_AudioGetIdFromVoice(int32_t voice, int32_t* asset);
qjal_result_t QJAL_LoopGetState(int32_t voice, bool* looping);
qjal_result_t QJAL_LoopSetState(int32_t voice, bool looping);
