/*
 * Implements the behaviour particular to some track kinds: image index lookup for sprite frames,
 * the effect bus of audio tracks, and the sub-track handling of clip masks. The audio track makes
 * its bus when an effect first needs one, then fills slots from the highest down. Clip masks find
 * their mask and subject by kind in the ordinary sub-track list and can swap one in place, keeping
 * its position. Constructors set the kind and then call SetupObject for the script prototype.
 */
#include "Files/Sequence/SequenceTrackKinds.h"

#include "Files/Code/CollectorMark.h"
#include "Files/Code/ScriptError.h"
#include "Files/Code/SharedPrototypes.h"
#include "Files/Sequence/ParameterTrack.h"
#include "Files/Sequence/SequenceProperties.h"
#include "Files/Sound/AudioStructs.h"
#include "Files/Sound/Audio_Interface.h"

QJObjectBase* g_pSequenceClipMaskTrackPrototype = nullptr;

namespace {

int ImageIndexOf(CKeyframeBase* keyframe) {
  auto* key = static_cast<CSpriteFramesTrackKey*>(keyframe != nullptr ? keyframe->FirstKey() : nullptr);
  return key != nullptr ? key->imageIndex : -1;
}

}  // namespace

float CSequenceSpriteFramesTrack::getValue(float frame) {
  CKeyframeBase* current = nullptr;
  CKeyframeBase* next = nullptr;
  IKeyframeStore* store = getKeyframes();
  // The store may belong to a linked track of another kind. Without this check ImageIndexOf would
  // cast its keys to the wrong class.
  if (store == nullptr || store->As<CSpriteFramesTrackKey>() == nullptr) return -1;
  store->GetKeyFramesAround(frame, current, next);
  const bool hasCurrent = current != nullptr && current->FirstKey() != nullptr;
  const bool hasNext = next != nullptr && next->FirstKey() != nullptr;
  if (hasCurrent && hasNext) {
    const float from = float(ImageIndexOf(current));
    const float span = next->key - current->key;
    if (!(span != 0)) return from;  // two keyframes on one frame: the first one's index
    // With index 2 at frame 10 and index 6 at frame 20, frame 15 gives 2 + 4 * 5 / 10 = 4.
    return from + (float(ImageIndexOf(next)) - from) * (frame - current->key) / span;
  }
  if (hasCurrent) {
    // A zero length counts as one frame to avoid dividing by zero. Index 3 at frame 10 with length
    // 4 gives 3.5 at frame 12.
    const float length = current->length == 0 ? 1.0f : current->length;
    return float(ImageIndexOf(current)) + (frame - current->key) / length;
  }
  if (hasNext) return float(ImageIndexOf(next));
  return -1;
}

CSequenceAudioTrack::~CSequenceAudioTrack() {
  if (!g_fGarbageCollection && bus != nullptr) bus->Free(false);
}

bool CSequenceAudioTrack::Mark4GC(uint32_t* bitmap, int slotCount) {
  if (!CSequenceBaseTrack::Mark4GC(bitmap, slotCount)) return false;
  // The base marking does not know the bus, so it has to be queued here to stay alive with the
  // track.
  if (bus != nullptr) AddGCRefObj(bus, false, this);
  return true;
}

void CSequenceAudioTrack::InstantiateBus() {
  if (bus != nullptr) return;
  // The result may be null; the callers check the bus again, and the next call tries once more.
  bus = Audio_BusCreate();
  if (bus != nullptr) DeterminePotentialRoot(this, bus);
}

void CSequenceAudioTrack::PushEffectStruct(AudioEffectStruct* effect) {
  InstantiateBus();
  if (bus == nullptr) return;
  for (int slot = kAudioBusSlots - 1; slot >= 0; --slot) {
    if (bus->GetEffect(slot) == nullptr) {
      bus->SetEffect(slot, effect);
      return;
    }
  }
  QJError("Failed to push effect to bus. Audio tracks cannot hold more than %d audio effect tracks\n",
          kAudioBusSlots);
}

void CSequenceAudioTrack::UpdateBusLayout() {
  int slot = kAudioBusSlots - 1;
  for (CSequenceBaseTrack* track = lastSubTrack; track != nullptr; track = track->prev) {
    if (track->type != TRACK_AUDIO_EFFECT) continue;
    AudioEffectStruct* effect = static_cast<CSequenceAudioEffectTrack*>(track)->effect;
    // A sub-track without an effect uses no slot. With effects E1, none, E2 in list order, E2
    // lands in slot 7 and E1 in slot 6, and slots 5 to 0 are emptied below.
    if (effect == nullptr) continue;
    InstantiateBus();
    if (bus == nullptr) return;
    // Reached only when one more effect turns up after slot 0 was filled. No slot is left to empty
    // then, so returning early skips nothing.
    if (slot < 0) {
      QJError("Failed to assign effect to bus. Audio tracks cannot hold more than %d audio effect tracks\n",
              kAudioBusSlots);
      return;
    }
    if (bus->GetEffect(slot) != effect) bus->SetEffect(slot, effect);
    --slot;
  }
  if (bus == nullptr) return;
  for (; slot >= 0; --slot) {
    if (bus->GetEffect(slot) != nullptr) bus->SetEffect(slot, nullptr);
  }
}

CSequenceGroupTrack::CSequenceGroupTrack() {
  type = TRACK_GROUP;
  SetupObject();
}

CSequenceClipMask_MaskTrack::CSequenceClipMask_MaskTrack() {
  type = TRACK_CLIPMASK_MASK;
  SetupObject();
}

CSequenceClipMask_SubjectTrack::CSequenceClipMask_SubjectTrack() {
  type = TRACK_CLIPMASK_SUBJECT;
  SetupObject();
}

CSequenceClipMaskTrack::CSequenceClipMaskTrack() {
  type = TRACK_CLIPMASK;
  SetupObject();
}

// A virtual call in a constructor runs the version of the class being built. The base constructor
// therefore does not reach this override, and CSequenceClipMaskTrack calls SetupObject in its own.
void CSequenceClipMaskTrack::SetupObject() {
  SequenceScript_Share(this, &g_pSequenceClipMaskTrackPrototype, SEQ_CLASS_CLIPMASK_TRACK);
}

namespace {

CSequenceBaseTrack* LastOfKind(CSequenceBaseTrack* last, int32_t kind) {
  for (CSequenceBaseTrack* track = last; track != nullptr; track = track->prev) {
    if (track->type == kind) return track;
  }
  return nullptr;
}

}  // namespace

CSequenceBaseTrack* CSequenceClipMaskTrack::GetMaskTrack() const {
  return LastOfKind(lastSubTrack, TRACK_CLIPMASK_MASK);
}

CSequenceBaseTrack* CSequenceClipMaskTrack::GetSubjectTrack() const {
  return LastOfKind(lastSubTrack, TRACK_CLIPMASK_SUBJECT);
}

// Replacing S by N in M, S, G gives M, N, G; replacing it by null gives M, G. If S was the only
// sub-track, null leaves both list ends null. The old track is detached, not deleted.
void CSequenceClipMaskTrack::ReplaceTrack(CSequenceBaseTrack* track, int32_t kind) {
  CSequenceBaseTrack* old = LastOfKind(lastSubTrack, kind);
  if (old == nullptr) {
    AddTrack(track);
    return;
  }
  // Going on with the same track would clear its own links at the end and cut the list.
  if (old == track) return;
  // Both neighbours are saved before any link changes, as everything below is built from them.
  CSequenceBaseTrack* before = old->prev;
  CSequenceBaseTrack* after = old->next;
  // What the neighbours point to now: the stand-in, or each other.
  CSequenceBaseTrack* forBefore = track != nullptr ? track : after;
  CSequenceBaseTrack* forAfter = track != nullptr ? track : before;
  if (track != nullptr) {
    track->parent = this;
    track->prev = before;
    track->next = after;
    DeterminePotentialRoot(this, track);
    if (before != nullptr) DeterminePotentialRoot(track, before);
    if (after != nullptr) DeterminePotentialRoot(track, after);
  }
  if (before != nullptr) {
    before->next = forBefore;
    if (forBefore != nullptr) DeterminePotentialRoot(before, forBefore);
  } else {
    firstSubTrack = forBefore;
  }
  if (after != nullptr) {
    after->prev = forAfter;
    if (forAfter != nullptr) DeterminePotentialRoot(after, forAfter);
  } else {
    lastSubTrack = forAfter;
  }
  // Marking follows prev and parent, so leftover links would keep this list reachable from the
  // detached track.
  old->prev = nullptr;
  old->next = nullptr;
  old->parent = nullptr;
}
