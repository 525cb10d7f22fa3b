// The library's own form of a play request, and the rules that combine the
// gains, pitches, offset, mask and bus of a voice with its asset, emitter and
// group.
#pragma once

#include <cstdint>

struct QJAL_PlaybackProperties;
class AudioBus;
class CEmitter;
class CNoise;
class cAudio_Sound;

struct AudioPosition {
  float x = 0.0f, y = 0.0f, z = 0.0f;
  float falloffRef = 0.0f;
  float falloffMax = 1.0f;
  float falloffFactor = 1.0f;
};

namespace AudioPropsCalc {
constexpr int32_t invalid_index = -1;
constexpr float default_priority = 0.0f;
constexpr bool default_loop = false;
constexpr float default_gain = 1.0f;
constexpr float not_specified = -1.0f;
constexpr float default_pitch = 1.0f;
constexpr uint32_t default_listener_mask = 1;
constexpr float default_offset = 0.0f;

// Voice gain x asset gain x emitter gain x group gain; the bus and listener
// gains are applied by the mixer and the core.
float CalcGain(const CNoise* voice);
// Asset x voice x emitter pitch, limited to [1/256, 4] for a decoding voice
// and [1/256, 256] otherwise, with a warning when limited.
float CalcPitch(const CNoise* voice);
float CalcOffset(const CNoise* voice);
uint32_t CalcListenerMask(const CNoise* voice);
// The emitter's bus, or the main bus.
AudioBus* CalcBus(const CNoise* voice);
}  // namespace AudioPropsCalc

struct AudioPlaybackProperties {
  explicit AudioPlaybackProperties(const QJAL_PlaybackProperties& request);
  explicit AudioPlaybackProperties(int32_t sound);
  AudioPlaybackProperties(int32_t sound, float priority, bool loop);
  AudioPlaybackProperties(CEmitter* emitter, int32_t sound, bool loop, float priority);
  AudioPlaybackProperties(int32_t sound, bool loop, float priority, const AudioPosition& position);
  void Init(int32_t sound, CEmitter* emitter, float priority, bool loop);

  // True when the request cannot play: no asset (silently), its group not
  // loaded or, on an emitter, no emitter in use (both logged).
  bool Invalid() const;

  int32_t type = 0;
  AudioPosition position;
  cAudio_Sound* asset = nullptr;
  int32_t assetId = AudioPropsCalc::invalid_index;
  CEmitter* emitter = nullptr;
  int32_t emitterId = AudioPropsCalc::invalid_index;
  float priority = AudioPropsCalc::default_priority;
  bool loop = AudioPropsCalc::default_loop;
  float gain = AudioPropsCalc::default_gain;
  float offset = AudioPropsCalc::not_specified;
  float pitch = AudioPropsCalc::default_pitch;
  uint32_t listenerMask = AudioPropsCalc::default_listener_mask;
};
