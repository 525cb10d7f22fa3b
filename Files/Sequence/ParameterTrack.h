// Parameter tracks: real, colour and audio-effect tracks, whose keys hold a
// number or name an animation curve. A track turns its keyframes into one
// list of cached (frame, value) points per channel, rebuilt when the keyframe
// store reports a change, and answers a channel's value at a frame from that
// list, stepped or linearly interpolated. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "Files/Sequence/AnimCurve.h"
#include "Files/Sequence/SequenceTrackKinds.h"

// The audio-effect roles: 34 is the parent audio track's bus, 35 to 45 an
// effect kind.
enum : int32_t {
  BUILTIN_TRACK_AUDIO_BUS = 34,
  BUILTIN_TRACK_AUDIO_EFFECT_FIRST = 35,
  BUILTIN_TRACK_AUDIO_EFFECT_LAST = 45,
};

enum : int32_t { TRACK_INTERPOLATION_NONE = 0, TRACK_INTERPOLATION_LINEAR = 1 };

class CSequenceParameterTrack : public CSequenceBaseTrack {
 public:
  // The value of the channel at the frame, from the last track of the link
  // chain; false when no value was written.
  bool evaluate(int channel, float frame, float length, void* out);

  // The cached lookup (steps 1 to 5): rebuilds the cache when the keyframes
  // changed since it was built.
  virtual bool getCachedChannelVal(int channel, float frame, float length, float* out);
  virtual bool getValue(int channel, float frame, float length, void* out) = 0;
  // Rebuilds the channel's cached points.
  virtual void UpdateCachedPoints(int channel, float length) = 0;
  virtual bool AreKeyframesDirty(int64_t since);
  virtual int64_t GetKeyframeChangeIndex();

  // Appends a (0, 0) point to the channel's cache and returns it.
  CCachedPoint& AllocNewCachedPoint(int channel);
  // The integral of the channel over [from, to] on its current cache; false
  // when the track is disabled, has no keyframes, or the channel has no
  // cached points.
  bool calculateAnimDistance(int channel, float from, float to, float* out);

  // The channel's cached points (null and 0 when it was never built).
  const CCachedPoint* CachedPoints(int channel, int* count) const;

  int32_t interpolation = TRACK_INTERPOLATION_NONE;

 protected:
  CSequenceParameterTrack() = default;
  // False when the track is disabled or its keyframe store is empty.
  bool CanGiveValue();
  // Makes sure the channel's cache is current; false for no points.
  const std::vector<CCachedPoint>* CurrentCache(int channel, float length);
  // Grows the caches to the channel and empties its list.
  std::vector<CCachedPoint>& RestartChannel(int channel);

  struct ChannelCache {
    bool built = false;  // never built: not rebuilt with the others
    std::vector<CCachedPoint> points;
  };
  std::vector<ChannelCache> cache;
};

class CSequenceRealTrack : public CSequenceParameterTrack {
 public:
  CSequenceRealTrack();
  ~CSequenceRealTrack() override;
  void SetupObject() override;
  IKeyframeStore** getKeyframeStoreRef() override {
    return reinterpret_cast<IKeyframeStore**>(&keyframeStore);
  }
  IKeyframeStore* getKeyframeStore() const override { return keyframeStore; }
  bool getValue(int channel, float frame, float length, void* out) override;
  void UpdateCachedPoints(int channel, float length) override;

  CKeyFrameStore<CRealTrackKey>* keyframeStore;
};

class CSequenceColorTrack : public CSequenceParameterTrack {
 public:
  CSequenceColorTrack();
  ~CSequenceColorTrack() override;
  void SetupObject() override;
  IKeyframeStore** getKeyframeStoreRef() override {
    return reinterpret_cast<IKeyframeStore**>(&keyframeStore);
  }
  IKeyframeStore* getKeyframeStore() const override { return keyframeStore; }
  // Writes the packed colour (uint32): channel 0 in the top byte, then
  // channels 3, 2 and 1.
  bool getValue(int channel, float frame, float length, void* out) override;
  void UpdateCachedPoints(int channel, float length) override;

  CKeyFrameStore<CColorTrackKey>* keyframeStore;
};

class CSequenceAudioEffectTrack : public CSequenceParameterTrack {
 public:
  CSequenceAudioEffectTrack();
  ~CSequenceAudioEffectTrack() override;
  bool Mark4GC(uint32_t* bitmap, int slotCount) override;
  void SetupObject() override;
  IKeyframeStore** getKeyframeStoreRef() override {
    return reinterpret_cast<IKeyframeStore**>(&keyframeStore);
  }
  IKeyframeStore* getKeyframeStore() const override { return keyframeStore; }
  // Before the first point the value starts from the parameter's default.
  bool getCachedChannelVal(int channel, float frame, float length, float* out) override;
  bool getValue(int channel, float frame, float length, void* out) override;
  void UpdateCachedPoints(int channel, float length) override;

  // Makes the effect of the track's role once and hands it to the parent
  // audio track's bus.
  void InstantiateEffect();

  CKeyFrameStore<CAudioEffectTrackKey>* keyframeStore;
  AudioEffectStruct* effect = nullptr;
};

// The effect kind of an audio-effect role (35 to 45); any other role raises
// "Unsupported audio effect track type" and gives -1.
int32_t AudioEffectTypeFromTrackName(int32_t builtin);

extern QJObjectBase* g_pSequenceRealTrackPrototype;
extern QJObjectBase* g_pSequenceColourTrackPrototype;
extern QJObjectBase* g_pSequenceAudioEffectTrackPrototype;
