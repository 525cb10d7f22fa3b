/*
 * Loads, releases and queries a sequence that belongs to a sprite. Frame queries go through
 * FramesStore, which finds the keyframes behind the first track, so count, position and frame list
 * agree on one store. Messages come from a separate store on the sequence itself. Ownership
 * follows g_fGarbageCollection, which has to hold the same value at load and at release.
 */
#include "Files/Sequence/SpriteSequence.h"

#include <cmath>

#include "Files/Code/Collector.h"
#include "Files/Code/GCObjectContainer.h"
#include "Files/Sequence/Sequence.h"
#include "Files/Sequence/SequenceLoad.h"
#include "Files/Sequence/SequenceTrackKinds.h"

namespace {

CKeyFrameStore<CSpriteFramesTrackKey>* FramesStore(const CSequence* sequence) {
  CSequenceSpriteFramesTrack* track = SpriteSequence_FramesTrack(sequence);
  if (track == nullptr) return nullptr;
  // Count and keyframes come from one store: the linked one when the link
  // leads to sprite-frames keys, else the track's own.
  IKeyframeStore* linked = track->getKeyframes();
  if (linked != nullptr) {
    if (auto* store = linked->As<CSpriteFramesTrackKey>()) return store;
  }
  return track->keyframeStore;
}

}  // namespace

CSequence* SpriteSequence_Load(uint8_t* record) {
  auto* sequence = new CSequence();
  // Registered before the record is read, so that a failed load can be undone by the same
  // SpriteSequence_Free as a finished one.
  if (g_fGarbageCollection) AddGlobalObject(sequence);
  if (LoadSequence(sequence, record)) return sequence;
  SpriteSequence_Free(sequence);
  return nullptr;
}

void SpriteSequence_Free(CSequence* sequence) {
  if (sequence == nullptr) return;
  if (g_fGarbageCollection) {
    // Under the collector this only withdraws the registration made at load; the memory is not
    // deleted here.
    RemoveGlobalObject(sequence);
  } else {
    delete sequence;
  }
}

void SpriteSequence_Origin(const CSequence* sequence, float* x, float* y) {
  *x = sequence != nullptr ? sequence->xorigin : 0.0f;
  *y = sequence != nullptr ? sequence->yorigin : 0.0f;
}

void SpriteSequence_PlaybackSpeed(const CSequence* sequence, float* speed, int* type) {
  if (sequence == nullptr) return;
  *speed = sequence->playbackSpeed;
  *type = sequence->playbackSpeedType;
}

void SpriteSequence_SetPlaybackSpeed(CSequence* sequence, float speed, int type) {
  if (sequence == nullptr) return;
  sequence->playbackSpeed = speed;
  sequence->playbackSpeedType = type;
  // Signalled after both fields are stored, so that whoever reacts sees the new speed together
  // with its type.
  sequence->SignalChange();
}

CSequenceSpriteFramesTrack* SpriteSequence_FramesTrack(const CSequence* sequence) {
  if (sequence == nullptr || sequence->firstTrack == nullptr) return nullptr;
  // The kind is checked before the downcast below, which does no check of its own. A sprite-frames
  // track in a later position is not looked for.
  if (sequence->firstTrack->type != TRACK_SPRITE_FRAMES) return nullptr;
  return static_cast<CSequenceSpriteFramesTrack*>(sequence->firstTrack);
}

int SpriteSequence_KeyframeCount(const CSequence* sequence) {
  const auto* store = FramesStore(sequence);
  return store != nullptr ? store->getKeyframeCount() : 0;
}

bool SpriteSequence_FramePosition(const CSequence* sequence, float imageIndex, float* position) {
  const auto* store = FramesStore(sequence);
  const int count = store != nullptr ? store->getKeyframeCount() : 0;
  // NaN and infinities are refused here because converting them to int below would be undefined.
  if (count <= 0 || !std::isfinite(imageIndex)) return false;
  const float whole = std::floor(imageIndex);
  // Callers wrap the index into [0, count); the clamp keeps any other
  // value inside the store.
  int k = whole < 0 ? 0 : whole >= float(count) ? count - 1 : int(whole);
  // With index 2.25 and keyframe 2 at key 10 with length 4, the position is 0.25 * 4 + 10 = 11. A
  // clamped index keeps its fraction: 5.5 among four keyframes lands halfway through keyframe 3.
  const CKeyframeBase* keyframe = store->keyframes[size_t(k)];
  *position = (imageIndex - whole) * keyframe->length + keyframe->key;
  return true;
}

bool SpriteSequence_FrameInfo(const CSequence* sequence, std::vector<SpriteSequenceFrame>& frames) {
  const auto* store = FramesStore(sequence);
  if (store == nullptr) return false;
  for (int i = 0; i < store->getKeyframeCount(); ++i) {
    // Entries are appended, and frames is not cleared first.
    Keyframe<CSpriteFramesTrackKey>* keyframe = store->Get(i);
    SpriteSequenceFrame frame;
    frame.frame = keyframe->key;
    frame.duration = keyframe->length;
    const CSpriteFramesTrackKey* key = keyframe->First();
    // A keyframe without a key still gets its entry, with image index -1, so entries stay in step
    // with keyframe numbers.
    frame.imageIndex = key != nullptr ? key->imageIndex : -1;
    frames.push_back(frame);
  }
  return true;
}

void SpriteSequence_Messages(const CSequence* sequence, std::vector<SpriteSequenceMessage>& messages) {
  if (sequence == nullptr) return;
  const auto* store = sequence->messageEventKeyframes;
  for (int i = 0; i < store->getKeyframeCount(); ++i) {
    Keyframe<CMessageEventKey>* keyframe = store->Get(i);
    for (auto& element : *keyframe->channels) {
      for (const std::string& message : element.value->events) messages.push_back({keyframe->key, message});
    }
  }
}
