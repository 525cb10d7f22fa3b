/*
 * Visits tracks depth first, with g_SeqStack holding the path from the starting point to the
 * current track. WalkFrom and EnterSubSequences call each other: the first runs along siblings and
 * down into sub-tracks, the second crosses from a sequence track's keys into the sequences they
 * name. SeqStackPush objects tie each stack entry to a scope, so an early continue or an exception
 * also pops it.
 */
#include "Files/Sequence/SequenceWalk.h"

#include "Files/Sequence/Sequence.h"
#include "Files/Sequence/SequenceManager.h"
#include "Files/Sequence/SequenceTrackKinds.h"

SeqStackPush::SeqStackPush(QJObjectBase* item) { g_SeqStack.Push(item); }
SeqStackPush::~SeqStackPush() { g_SeqStack.Pop(); }

bool SeqStack_Holds(const QJObjectBase* object) {
  for (int32_t i = 0; i < g_SeqStack.count; ++i) {
    if (g_SeqStack.items[i] == object) return true;
  }
  return false;
}

namespace {

using Visit = std::function<void(CSequenceBaseTrack*)>;

void WalkFrom(CSequenceBaseTrack* last, const Visit& visit, SequenceWalkOptions options);

void EnterSubSequences(CSequenceBaseTrack* track, const Visit& visit, SequenceWalkOptions options) {
  IKeyframeStore* keys = track->getKeyframes();
  CKeyFrameStore<CSequenceTrackKey>* store = keys != nullptr ? keys->As<CSequenceTrackKey>() : nullptr;
  if (store == nullptr) return;
  for (int i = 0; i < store->getKeyframeCount(); ++i) {
    Keyframe<CSequenceTrackKey>* keyframe = store->Get(i);
    SeqStackPush onKeyframe(keyframe);
    for (auto& element : *keyframe->channels) {
      CSequenceTrackKey* key = element.value;
      // An index of -1 names no sequence, so nothing is pushed for that key.
      if (key == nullptr || key->sequenceIndex == -1) continue;
      SeqStackPush onKey(key);
      CSequence* sequence = g_SequenceManager.GetSequenceFromID(key->sequenceIndex);
      // Only sequences on the current path are refused; one used by two keys side by side is
      // walked twice.
      if (sequence == nullptr || SeqStack_Holds(sequence)) continue;
      SeqStackPush onSequence(sequence);
      WalkFrom(sequence->lastTrack, visit, options);
    }
  }
}

CSequenceBaseTrack* LastSubTrackOfKind(CSequenceBaseTrack* track, int32_t kind) {
  for (CSequenceBaseTrack* t = track->lastSubTrack; t != nullptr; t = t->prev) {
    if (t->type == kind) return t;
  }
  return nullptr;
}

void WalkFrom(CSequenceBaseTrack* last, const Visit& visit, SequenceWalkOptions options) {
  for (CSequenceBaseTrack* track = last; track != nullptr; track = track->prev) {
    SeqStackPush onTrack(track);
    // These two walks come on top of the full sub-track walk below, so with this option visit can
    // meet the same track more than once.
    if (options.clipMaskFirst && track->type == TRACK_CLIPMASK) {
      WalkFrom(LastSubTrackOfKind(track, TRACK_CLIPMASK_MASK), visit, options);
      WalkFrom(LastSubTrackOfKind(track, TRACK_CLIPMASK_SUBJECT), visit, options);
    }
    if (track->type == TRACK_SEQUENCE) EnterSubSequences(track, visit, options);
    // Runs after the sub-sequences, so tracks inside a named sequence are visited before the track
    // that names it.
    visit(track);
    WalkFrom(track->lastSubTrack, visit, options);
  }
}

}  // namespace

void Sequence_WalkTracks(CSequenceBaseTrack* last, const Visit& visit, SequenceWalkOptions options) {
  WalkFrom(last, visit, options);
}
