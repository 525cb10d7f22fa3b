// The track kinds other than the parameter tracks: the keyed kinds, each
// with its own keyframe store, and the kinds without keys (groups and the
// clip mask with its mask and subject). The audio track also keeps the bus
// its audio-effect sub-tracks' effects sit on.
#pragma once

#include "Files/Code/Collector.h"
#include "Files/Sequence/SequenceTrack.h"

class AudioBusStruct;
class AudioEffectStruct;

// A track kind whose keyframes are of class K, in a store the track owns.
template <typename K, int32_t Type>
class CKeyedTrack : public CSequenceBaseTrack {
 public:
  CKeyedTrack() {
    type = Type;
    keyframeStore = new CKeyFrameStore<K>();
    DeterminePotentialRoot(this, keyframeStore);
    SetupObject();
  }
  // Without the collector the store goes with the track.
  ~CKeyedTrack() override {
    if (!g_fGarbageCollection) delete keyframeStore;
  }
  IKeyframeStore** getKeyframeStoreRef() override {
    return reinterpret_cast<IKeyframeStore**>(&keyframeStore);
  }
  IKeyframeStore* getKeyframeStore() const override { return keyframeStore; }

  CKeyFrameStore<K>* keyframeStore;
};

class CSequenceGraphicTrack : public CKeyedTrack<CGraphicTrackKey, TRACK_GRAPHIC> {};
class CSequenceBoolTrack : public CKeyedTrack<CBoolTrackKey, TRACK_BOOL> {};
class CSequenceStringTrack : public CKeyedTrack<CStringTrackKey, TRACK_STRING> {};
class CSequenceSequenceTrack : public CKeyedTrack<CSequenceTrackKey, TRACK_SEQUENCE> {};
class CSequenceInstanceTrack : public CKeyedTrack<CInstanceTrackKey, TRACK_INSTANCE> {};
class CSequenceTextTrack : public CKeyedTrack<CTextTrackKey, TRACK_TEXT> {};
class CSequenceParticleTrack : public CKeyedTrack<CParticleTrackKey, TRACK_PARTICLE> {};

class CSequenceSpriteFramesTrack : public CKeyedTrack<CSpriteFramesTrackKey, TRACK_SPRITE_FRAMES> {
 public:
  // The image index at the frame: it rises by one over a lone keyframe's
  // length and runs linearly from one keyframe's index to the next one's; -1
  // when no keyframe around the frame holds a key.
  float getValue(float frame);
};

class CSequenceAudioTrack : public CKeyedTrack<CAudioTrackKey, TRACK_AUDIO> {
 public:
  CSequenceAudioTrack() = default;
  // Without the collector the bus goes with the track.
  ~CSequenceAudioTrack() override;

  bool Mark4GC(uint32_t* bitmap, int slotCount) override;

  // Makes the bus once (nothing while audio is off).
  void InstantiateBus();
  // Puts the effect in the highest free slot; a full bus raises a script
  // error and takes nothing.
  void PushEffectStruct(AudioEffectStruct* effect);
  // The effects of the audio-effect sub-tracks from the last one down, in
  // slots 7, 6, ...; the slots below them emptied. More than eight raise a
  // script error once the eight slots are filled.
  void UpdateBusLayout();

  AudioBusStruct* bus = nullptr;
};

class CSequenceGroupTrack : public CSequenceBaseTrack {
 public:
  CSequenceGroupTrack();
};

class CSequenceClipMask_MaskTrack : public CSequenceBaseTrack {
 public:
  CSequenceClipMask_MaskTrack();
};

class CSequenceClipMask_SubjectTrack : public CSequenceBaseTrack {
 public:
  CSequenceClipMask_SubjectTrack();
};

class CSequenceClipMaskTrack : public CSequenceBaseTrack {
 public:
  CSequenceClipMaskTrack();
  void SetupObject() override;

  // The mask / subject sub-track nearest the end of the list, or null.
  CSequenceBaseTrack* GetMaskTrack() const;
  CSequenceBaseTrack* GetSubjectTrack() const;
  // Puts track in the place of the sub-track of that kind (null: unlinks
  // that sub-track); appends it when there is none of that kind.
  void ReplaceTrack(CSequenceBaseTrack* track, int32_t kind);
};

extern QJObjectBase* g_pSequenceClipMaskTrackPrototype;
