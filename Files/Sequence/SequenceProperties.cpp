/*
 * Gives scripts their view of sequences, sequence instances and tracks. Getters and setters are
 * rows of static tables, and SequenceScriptClassOf pairs each table with its class and prototype
 * names for SequenceScript_Share. A callback first turns self into the expected kind and leaves if
 * it cannot. Getters write into result and find an index at arguments[0]; setters find the value
 * there and the index at arguments[1]. Tracks carry their own list links, so a track has to leave
 * its old list before it joins another. Setters whose value feeds cached evaluation stamp the
 * change with SignalChange.
 */
#include "Files/Sequence/SequenceProperties.h"

#include <vector>

#include "Files/Base/Console.h"
#include "Files/Code/Collector.h"
#include "Files/Code/EventData.h"
#include "Files/Sequence/KeyframeProperties.h"
#include "Files/Sequence/ParameterTrack.h"
#include "Files/Sequence/ScriptViewSupport.h"
#include "Files/Sequence/Sequence.h"
#include "Files/Sequence/SequenceManager.h"
#include "Files/Sequence/SequenceTrack.h"
#include "Files/Sequence/SequenceTrackKinds.h"
#include "Files/Sequence/TrackEval.h"

namespace seqview {
namespace {

// These three turn the callback's self into a typed object by its kind; the callers take null to
// mean a self of the wrong kind and leave.
CSequence* SequenceOf(CInstance* self) { return ObjectOf<CSequence, OBJECT_KIND_SEQUENCE>(self); }
CSequenceInstance* InstanceOf(CInstance* self) {
  return ObjectOf<CSequenceInstance, OBJECT_KIND_SEQUENCE_INSTANCE>(self);
}
CSequenceBaseTrack* TrackOf(CInstance* self) {
  return ObjectOf<CSequenceBaseTrack, OBJECT_KIND_SEQUENCE_TRACK>(self);
}

// ---- track lists ----

struct TrackList {
  // Addresses of the owner's two end pointers, not the ends themselves, so that Splice and
  // EmptyList can rewrite the owner's fields in the same way for a parent track and for a
  // sequence.
  CSequenceBaseTrack** first;
  CSequenceBaseTrack** last;
};

// Compares addresses from the first track along next. Neither a set parent nor non-null links
// prove that a track is in a given list, so callers ask here before they splice.
bool ListHolds(const TrackList& list, const CSequenceBaseTrack* track) {
  for (CSequenceBaseTrack* t = *list.first; t != nullptr; t = t->next) {
    if (t == track) return true;
  }
  return false;
}

// The track must be in this very list: a null prev or next is taken to mean that it is an end, and
// the owner's pointer is rewritten. Taking A out of A, B, C makes B the first with a null prev;
// taking out the only track leaves both ends null.
void Splice(const TrackList& list, CSequenceBaseTrack* track) {
  if (track->prev != nullptr) {
    track->prev->next = track->next;
  } else {
    *list.first = track->next;
  }
  if (track->next != nullptr) {
    track->next->prev = track->prev;
  } else {
    *list.last = track->prev;
  }
  // Cleared so that the removed track no longer leads into the list it left.
  track->prev = nullptr;
  track->next = nullptr;
}

// Takes the track out of the list that holds it (its parent's sub-tracks or
// a sequence's top level), so adding it elsewhere never leaves two lists
// sharing links.
void UnlinkFromItsList(CSequenceBaseTrack* track) {
  // The parent is only a hint. EmptyList leaves it set on the tracks it detaches, so membership is
  // checked before splicing; otherwise Splice could overwrite the ends of a list that does not
  // hold the track.
  if (CSequenceBaseTrack* parent = track->parent) {
    TrackList list{&parent->firstSubTrack, &parent->lastSubTrack};
    if (ListHolds(list, track)) {
      Splice(list, track);
      return;
    }
  }
  // Nothing used here leads from a top-level track back to its sequence, so the occupied slots are
  // searched one by one. Empty slots are null and skipped.
  for (CSequence* sequence : g_SequenceManager.sequences) {
    if (sequence == nullptr) continue;
    TrackList list{&sequence->firstTrack, &sequence->lastTrack};
    if (ListHolds(list, track)) {
      Splice(list, track);
      return;
    }
  }
  // Found in no list: the links are still cleared, so that the track is added elsewhere without
  // old neighbours.
  track->prev = nullptr;
  track->next = nullptr;
}

// Whether `inner` is `outer` or sits anywhere below it.
bool Contains(CSequenceBaseTrack* outer, const CSequenceBaseTrack* inner) {
  // Uses its own stack, so deep nesting costs no call depth. The start is tested as well, so a
  // track contains itself. The walk ends only if the tree has no rings, which the callers preserve
  // by refusing a track that holds its new owner.
  std::vector<CSequenceBaseTrack*> pending{outer};
  while (!pending.empty()) {
    CSequenceBaseTrack* track = pending.back();
    pending.pop_back();
    if (track == inner) return true;
    for (CSequenceBaseTrack* sub = track->firstSubTrack; sub != nullptr; sub = sub->next)
      pending.push_back(sub);
  }
  return false;
}

// Detaches the tracks without releasing them and without touching their parent pointers;
// UnlinkFromItsList is written to cope with the parent that remains.
void EmptyList(const TrackList& list) {
  CSequenceBaseTrack* track = *list.first;
  while (track != nullptr) {
    // Read before the links are cleared, or the walk would stop after the first track.
    CSequenceBaseTrack* next = track->next;
    track->prev = nullptr;
    track->next = nullptr;
    track = next;
  }
  *list.first = nullptr;
  *list.last = nullptr;
}

// The checked tracks of an assigned "tracks" array; false when the value is
// ignored or an error was raised. `owner` is the track receiving them (null
// for a sequence): a track that holds the owner cannot go below it.
bool TracksOfArray(const RValue* arguments, CSequenceBaseTrack* owner,
                   std::vector<CSequenceBaseTrack*>& out) {
  if (HasIndex(&arguments[1])) {
    QJError("Can't currently set an individual element of the tracks property");
    return false;
  }
  bool failed = false;
  const RefDynamicArrayOfRValue* array = AssignedArray(arguments[0], "tracks", &failed);
  // Null covers both a value that is ignored and one that raised an error; in either case the
  // caller stops and its present list stays as it was.
  if (array == nullptr) return false;
  const int length = ArrayLength(array);
  // The whole array is checked before the caller changes anything, so a bad entry at index 2
  // leaves the old tracks linked. The entries accepted before it are already in out, which callers
  // drop on false.
  for (int i = 0; i < length; ++i) {
    auto* track =
        static_cast<CSequenceBaseTrack*>(ObjectOfKind(array->m_Array[i], OBJECT_KIND_SEQUENCE_TRACK));
    if (track == nullptr) {
      QJError("Entry %d in array passed to tracks property is not a track", i);
      return false;
    }
    // Contains also holds for the owner itself, so a track cannot become its own child. If A holds
    // B, assigning an array with A to the tracks of B is refused, since it would close a ring that
    // the walk in Contains could never leave.
    if (owner != nullptr && Contains(track, owner)) {
      QJError("Entry %d in array passed to tracks property holds the track it is given to", i);
      return false;
    }
    out.push_back(track);
  }
  return true;
}

// Walks back from the last track, so index 0 is the last one: a list linked A, B, C reads as C, B,
// A. The tracks are gathered first because a chain cannot be indexed directly. The index is passed
// on rather than refused.
void GetTrackList(RValue& result, const RValue* index, CSequenceBaseTrack* last) {
  std::vector<CSequenceBaseTrack*> tracks;
  for (CSequenceBaseTrack* t = last; t != nullptr; t = t->prev) tracks.push_back(t);
  GetObjectList(result, index, int(tracks.size()), [&](int i) { return tracks[size_t(i)]; });
}

// ---- Sequence ----

void Sequence_GetName(RValue& result, CInstance* self, CInstance*, int, RValue* arguments) {
  CSequence* sequence = SequenceOf(self);
  if (sequence == nullptr || !RefuseIndex(arguments)) return;
  SetText(result, sequence->name.c_str());
}

void Sequence_SetName(RValue&, CInstance* self, CInstance*, int, RValue* arguments) {
  CSequence* sequence = SequenceOf(self);
  if (sequence == nullptr || !RefuseIndex(&arguments[1])) return;
  sequence->name = QJGetString(arguments, 0);
}

// The field is a template argument, so one body serves the plain number properties and the table
// row picks the member. Integers and floats alike go through double.
template <typename T, T CSequence::*Field>
void Sequence_GetNumber(RValue& result, CInstance* self, CInstance*, int, RValue* arguments) {
  CSequence* sequence = SequenceOf(self);
  if (sequence == nullptr || !RefuseIndex(arguments)) return;
  SetReal(result, double(sequence->*Field));
}

template <float CSequence::*Field>
void Sequence_SetFloat(RValue&, CInstance* self, CInstance*, int, RValue* arguments) {
  CSequence* sequence = SequenceOf(self);
  if (sequence == nullptr || !RefuseIndex(&arguments[1])) return;
  // Stored without a range check. A negative playbackSpeed is therefore accepted, and
  // SequenceInstance_AdvanceHead then steps against the head's direction.
  sequence->*Field = float(REAL_RValue_Ex(&arguments[0]));
}

void Sequence_SetLoopmode(RValue&, CInstance* self, CInstance*, int, RValue* arguments) {
  CSequence* sequence = SequenceOf(self);
  if (sequence == nullptr || !RefuseIndex(&arguments[1])) return;
  const int32_t mode = INT32_RValue(&arguments[0]);
  // 0 clamps at the ends, 1 wraps and 2 bounces, as HandleSequenceWrapping reads them. Another
  // value would fall into its default case and leave the head unbounded, so it is reported and the
  // old mode stays. The test uses the converted integer, while the message prints the number as
  // given.
  if (mode < 0 || mode > 2) {
    dbg_csol->Output("Trying to set loopmode property of sequence to out-of-bounds value %f\n",
                     REAL_RValue_Ex(&arguments[0]));
    return;
  }
  sequence->loopmode = mode;
  sequence->SignalChange();
}

void Sequence_SetPlaybackSpeedType(RValue&, CInstance* self, CInstance*, int, RValue* arguments) {
  CSequence* sequence = SequenceOf(self);
  if (sequence == nullptr || !RefuseIndex(&arguments[1])) return;
  const int32_t type = INT32_RValue(&arguments[0]);
  // 0 means frames per second and 1 frames per step; SequenceInstance_AdvanceHead divides by the
  // frame rate only for 0.
  if (type != 0 && type != 1) {
    dbg_csol->Output("Trying to set playbackSpeedType property of sequence to out-of-bounds value %f\n",
                     REAL_RValue_Ex(&arguments[0]));
    return;
  }
  sequence->playbackSpeedType = type;
}

// The evaluation reads the length for wrapping and the parameter caches for
// the last key's hold: the change is stamped.
void Sequence_SetLength(RValue&, CInstance* self, CInstance*, int, RValue* arguments) {
  CSequence* sequence = SequenceOf(self);
  if (sequence == nullptr || !RefuseIndex(&arguments[1])) return;
  const float length = float(REAL_RValue_Ex(&arguments[0]));
  // A length of -5 is stored as 0. With length 0, CanWrap refuses, so the loop and ping-pong modes
  // leave the head alone instead of dividing by zero.
  sequence->length = length < 0 ? 0.0f : length;
  sequence->SignalChange();
}

void Sequence_SetVolume(RValue&, CInstance* self, CInstance*, int, RValue* arguments) {
  CSequence* sequence = SequenceOf(self);
  if (sequence == nullptr || !RefuseIndex(&arguments[1])) return;
  const float volume = float(REAL_RValue_Ex(&arguments[0]));
  // Written as a test for greater than 0 so that NaN, which fails the comparison, ends as 0
  // together with the negative values.
  sequence->volume = volume > 0 ? volume : 0.0f;
}

// The choice is made at compile time, and both stores come back as IKeyframeStore, so the getter
// and setter below are written once for the two properties. The result can be null.
template <bool Moment>
IKeyframeStore* EventStore(CSequence* sequence) {
  if constexpr (Moment) {
    return sequence->momentKeyframes;
  } else {
    return sequence->messageEventKeyframes;
  }
}

template <bool Moment>
void Sequence_GetEventKeyframes(RValue& result, CInstance* self, CInstance*, int, RValue* arguments) {
  CSequence* sequence = SequenceOf(self);
  if (sequence == nullptr || !RefuseIndex(arguments)) return;
  IKeyframeStore* store = EventStore<Moment>(sequence);
  // A sequence without this store reads as -1 instead of an empty list.
  if (store == nullptr) {
    SetReal(result, -1.0);
    return;
  }
  KeyframeStore_GetKeyframes(result, store, arguments);
}

template <bool Moment>
void Sequence_SetEventKeyframes(RValue&, CInstance* self, CInstance*, int, RValue* arguments) {
  CSequence* sequence = SequenceOf(self);
  if (sequence == nullptr) return;
  // The whole argument array goes on, index included, so no index is refused here. A null store is
  // passed on too, together with the text for it.
  KeyframeStore_AssignKeyframes(EventStore<Moment>(sequence), arguments, "Sequence data is corrupted");
}

void Sequence_GetTracks(RValue& result, CInstance* self, CInstance*, int, RValue* arguments) {
  CSequence* sequence = SequenceOf(self);
  if (sequence != nullptr) GetTrackList(result, arguments, sequence->lastTrack);
}

// The array's first element becomes the first track, so reading back lists
// the array reversed.
void Sequence_SetTracks(RValue&, CInstance* self, CInstance*, int, RValue* arguments) {
  CSequence* sequence = SequenceOf(self);
  if (sequence == nullptr) return;
  std::vector<CSequenceBaseTrack*> tracks;
  // This has to come before EmptyList, because once the links are cleared the old order cannot be
  // restored.
  if (!TracksOfArray(arguments, nullptr, tracks)) return;
  EmptyList({&sequence->firstTrack, &sequence->lastTrack});
  // A repeated entry is not linked twice. For a sequence in the manager's table, an array A, B, A
  // ends as B, A: the unlink takes out the first placement of A before it is added again.
  for (CSequenceBaseTrack* track : tracks) {
    UnlinkFromItsList(track);
    sequence->AddTrack(track);
  }
  // Stamped once, after the list is complete.
  sequence->SignalChange();
}

// ---- SequenceInstance ----

void Instance_GetSequence(RValue& result, CInstance* self, CInstance*, int, RValue* arguments) {
  CSequenceInstance* instance = InstanceOf(self);
  if (instance == nullptr || !RefuseIndex(arguments)) return;
  // The instance stores an id and no pointer, so the object is looked up at each read. If the slot
  // is empty, the script gets the bare id as a number.
  CSequence* sequence = g_SequenceManager.GetSequenceFromID(instance->sequence);
  if (sequence != nullptr) {
    // Whatever result held is released before the object is written over it.
    FREE_RValue(&result);
    RValue_SetObject(&result, sequence);
  } else {
    SetReal(result, double(instance->sequence));
  }
}

void Instance_SetSequence(RValue&, CInstance* self, CInstance*, int, RValue* arguments) {
  CSequenceInstance* instance = InstanceOf(self);
  if (instance == nullptr || !RefuseIndex(&arguments[1])) return;
  CSequence* sequence = nullptr;
  // Takes either a sequence object or an id. Any script object can arrive here, so its kind is
  // tested before the cast. Each failure prints a line and returns early, which leaves the
  // instance on its old sequence.
  if (arguments[0].Kind() == VALUE_OBJECT) {
    QJObjectBase* object = arguments[0].pObj;
    if (object == nullptr) {
      dbg_csol->Output("sequence property - invalid sequence specified\n");
      return;
    }
    if (object->m_kind != OBJECT_KIND_SEQUENCE) {
      dbg_csol->Output("sequence property - specified object is not a sequence\n");
      return;
    }
    sequence = static_cast<CSequence*>(object);
  } else {
    sequence = g_SequenceManager.GetSequenceFromID(INT32_RValue(&arguments[0]));
    if (sequence == nullptr) {
      dbg_csol->Output("sequence property - specified sequence does not exist\n");
      return;
    }
  }
  // Only the id is kept. This setter does not fit the head to the new sequence: a head at 90 is
  // brought into a length of 60 when the wrapping next runs.
  instance->sequence = sequence->id;
  DeterminePotentialRoot(instance, sequence);
  dbg_csol->Output("setting sequence ID %d!!!\n", instance->sequence);
}

// Also serves the bool fields paused and finished, which the conversion to double turns into 1 or
// 0.
template <typename T, T CSequenceInstance::*Field>
void Instance_GetNumber(RValue& result, CInstance* self, CInstance*, int, RValue* arguments) {
  CSequenceInstance* instance = InstanceOf(self);
  if (instance == nullptr || !RefuseIndex(arguments)) return;
  SetReal(result, double(instance->*Field));
}

void Instance_SetHeadPosition(RValue&, CInstance* self, CInstance*, int, RValue* arguments) {
  CSequenceInstance* instance = InstanceOf(self);
  if (instance == nullptr || !RefuseIndex(&arguments[1])) return;
  float head = float(REAL_RValue_Ex(&arguments[0]));
  // The lower bound applies even when the instance's sequence is gone; the upper one needs a live
  // sequence. At length 60, 75 is stored as 60 and -3 as 0, whatever the loop mode.
  if (head < 0) head = 0;
  if (CSequence* sequence = g_SequenceManager.GetSequenceFromID(instance->sequence)) {
    if (head > sequence->length) head = sequence->length;
  }
  instance->headPosition = head;
  // Both positions move together, so that after a jump no travelled distance lies between the last
  // head and the present one.
  instance->lastHeadPosition = head;
}

void Instance_SetHeadDirection(RValue&, CInstance* self, CInstance*, int, RValue* arguments) {
  CSequenceInstance* instance = InstanceOf(self);
  if (instance == nullptr || !RefuseIndex(&arguments[1])) return;
  const double direction = REAL_RValue_Ex(&arguments[0]);
  // Only the sign counts: 0.2 gives 1 and -7 gives -1. Zero and NaN match neither branch and keep
  // the present direction, so the head cannot be stopped through this property.
  if (direction > 0) {
    instance->headDirection = 1.0f;
  } else if (direction < 0) {
    instance->headDirection = -1.0f;
  }
}

void Instance_SetSpeedScale(RValue&, CInstance* self, CInstance*, int, RValue* arguments) {
  CSequenceInstance* instance = InstanceOf(self);
  if (instance == nullptr || !RefuseIndex(&arguments[1])) return;
  // Not clamped. SequenceInstance_AdvanceHead multiplies by it, so 0 holds the head still and a
  // negative scale moves it against headDirection.
  instance->speedScale = float(REAL_RValue_Ex(&arguments[0]));
}

void Instance_SetVolume(RValue&, CInstance* self, CInstance*, int, RValue* arguments) {
  CSequenceInstance* instance = InstanceOf(self);
  if (instance == nullptr || !RefuseIndex(&arguments[1])) return;
  const float volume = float(REAL_RValue_Ex(&arguments[0]));
  // The same clamp as for a sequence's volume: -0.5 and NaN become 0, while 1.5 stays, as there is
  // no upper bound here.
  instance->volume = volume > 0 ? volume : 0.0f;
}

void Instance_GetActiveTracks(RValue& result, CInstance* self, CInstance*, int, RValue* arguments) {
  CSequenceInstance* instance = InstanceOf(self);
  if (instance == nullptr) return;
  // The index goes along with the head of the chain, so a single active track can be asked for.
  GetLinkedObjectList(result, arguments, instance->activeTracks);
}

void Instance_GetElementID(RValue& result, CInstance* self, CInstance*, int, RValue* arguments) {
  CSequenceInstance* instance = InstanceOf(self);
  if (instance == nullptr) return;
  // Set before the index is checked, so that a refused index still leaves -1 in the result.
  SetReal(result, -1.0);
  if (!RefuseIndex(arguments)) return;
  const SequenceInstanceSeams& seams = SequenceInstance_Seams();
  // Without the hook no layer element can be named, and the stored elementID is reset so that the
  // field and the answer agree.
  if (seams.findElement == nullptr) {
    instance->elementID = -1;
    SetReal(result, -1.0);
    return;
  }
  SetReal(result, double(seams.findElement(instance)));
}

void Instance_GetAsyncLoad(RValue& result, CInstance* self, CInstance*, int, RValue* arguments) {
  // The instance serves only as a check on self. The value belongs to the event being delivered,
  // so it does not depend on which instance is asked; event_data below works the same way.
  if (InstanceOf(self) == nullptr || !RefuseIndex(arguments)) return;
  const SequenceInstanceSeams& seams = SequenceInstance_Seams();
  SetReal(result, seams.asyncLoad != nullptr ? seams.asyncLoad() : -1.0);
}

void Instance_GetEventData(RValue& result, CInstance* self, CInstance*, int, RValue* arguments) {
  if (InstanceOf(self) == nullptr || !RefuseIndex(arguments)) return;
  SetReal(result, double(g_EventData));
}

// ---- tracks ----

void Track_GetType(RValue& result, CInstance* self, CInstance*, int, RValue* arguments) {
  CSequenceBaseTrack* track = TrackOf(self);
  if (track == nullptr || !RefuseIndex(arguments)) return;
  SetReal(result, double(track->type));
}

void Track_GetName(RValue& result, CInstance* self, CInstance*, int, RValue* arguments) {
  CSequenceBaseTrack* track = TrackOf(self);
  if (track == nullptr || !RefuseIndex(arguments)) return;
  SetText(result, track->name.c_str());
}

void Track_SetName(RValue&, CInstance* self, CInstance*, int, RValue* arguments) {
  CSequenceBaseTrack* track = TrackOf(self);
  if (track == nullptr || !RefuseIndex(&arguments[1])) return;
  track->name = QJGetString(arguments, 0);
  // The built-in name follows from the text, so it is worked out again after the new name is
  // stored. In the other order, subType would still report the old name.
  track->AssignBuiltinTrackName();
  track->SignalChange();
}

void Track_GetBuiltInName(RValue& result, CInstance* self, CInstance*, int, RValue* arguments) {
  CSequenceBaseTrack* track = TrackOf(self);
  if (track == nullptr || !RefuseIndex(arguments)) return;
  SetReal(result, double(track->builtinName));
}

void Track_GetTraits(RValue& result, CInstance* self, CInstance*, int, RValue* arguments) {
  CSequenceBaseTrack* track = TrackOf(self);
  if (track == nullptr || !RefuseIndex(arguments)) return;
  // Written as an int32, where the other numeric track properties go through SetReal.
  SetInt32(result, track->traits);
}

void Track_SetTraits(RValue&, CInstance* self, CInstance*, int, RValue* arguments) {
  CSequenceBaseTrack* track = TrackOf(self);
  if (track == nullptr || !RefuseIndex(&arguments[1])) return;
  track->traits = INT32_RValue(&arguments[0]);
}

void Track_GetTracks(RValue& result, CInstance* self, CInstance*, int, RValue* arguments) {
  CSequenceBaseTrack* track = TrackOf(self);
  if (track != nullptr) GetTrackList(result, arguments, track->lastSubTrack);
}

// Appended from the last element to the first, so reading back gives the
// array in its own order; each becomes a child of this track.
void Track_SetTracks(RValue&, CInstance* self, CInstance*, int, RValue* arguments) {
  CSequenceBaseTrack* owner = TrackOf(self);
  if (owner == nullptr) return;
  std::vector<CSequenceBaseTrack*> tracks;
  if (!TracksOfArray(arguments, owner, tracks)) return;
  EmptyList({&owner->firstSubTrack, &owner->lastSubTrack});
  // GetTrackList starts from the last end, so A, B, C is added as C, B, A and reads back as A, B,
  // C. Each entry is unlinked just before it is added, which also covers tracks taken from another
  // parent or from a sequence.
  for (auto it = tracks.rbegin(); it != tracks.rend(); ++it) {
    UnlinkFromItsList(*it);
    owner->AddTrack(*it);
  }
  owner->SignalChange();
}

// One body for two properties: true reads and writes the visible flag, false the enabled flag.
template <bool Visible>
void Track_GetFlag(RValue& result, CInstance* self, CInstance*, int, RValue* arguments) {
  CSequenceBaseTrack* track = TrackOf(self);
  if (track == nullptr || !RefuseIndex(arguments)) return;
  SetReal(result, (Visible ? track->visible() : track->enabled()) ? 1.0 : 0.0);
}

template <bool Visible>
void Track_SetFlag(RValue&, CInstance* self, CInstance*, int, RValue* arguments) {
  CSequenceBaseTrack* track = TrackOf(self);
  if (track == nullptr || !RefuseIndex(&arguments[1])) return;
  const bool on = BOOL_RValue(&arguments[0]);
  if (Visible) {
    track->setVisible(on);
  } else {
    track->setEnabled(on);
  }
}

void Track_IsLinked(RValue& result, CInstance* self, CInstance*, int, RValue* arguments) {
  CSequenceBaseTrack* track = TrackOf(self);
  if (track == nullptr || !RefuseIndex(arguments)) return;
  // Asks for the linked track itself and not for a flag, so a link that yields no track reads as 0
  // here, in step with linkedTrack, which then reads as -1.
  SetReal(result, track->getLinkedTrack() != nullptr ? 1.0 : 0.0);
}

void Track_GetLinkedTrack(RValue& result, CInstance* self, CInstance*, int, RValue* arguments) {
  CSequenceBaseTrack* track = TrackOf(self);
  if (track == nullptr || !RefuseIndex(arguments)) return;
  SetObjectOrMinusOne(result, track->getLinkedTrack());
}

void Track_GetKeyframes(RValue& result, CInstance* self, CInstance*, int, RValue* arguments) {
  CSequenceBaseTrack* track = TrackOf(self);
  if (track == nullptr) return;
  IKeyframeStore* store = track->getKeyframes();
  // A track that has no keyframe store reads as -1, as the event keyframes of a sequence do.
  if (store == nullptr) {
    SetReal(result, -1.0);
    return;
  }
  KeyframeStore_GetKeyframes(result, store, arguments);
}

void Track_SetKeyframes(RValue&, CInstance* self, CInstance*, int, RValue* arguments) {
  CSequenceBaseTrack* track = TrackOf(self);
  if (track == nullptr) return;
  KeyframeStore_AssignKeyframes(track->getKeyframes(), arguments, "Track data is corrupted");
}

template <int32_t Kind>
void ClipMask_GetPart(RValue& result, CInstance* self, CInstance*, int, RValue* arguments) {
  CSequenceBaseTrack* track = TrackOf(self);
  // TrackOf accepts a track of any type, so the type is tested before the cast to the clip mask
  // class. For other tracks the result is left untouched.
  if (track == nullptr || track->type != TRACK_CLIPMASK || !RefuseIndex(arguments)) return;
  auto* clipMask = static_cast<CSequenceClipMaskTrack*>(track);
  SetObjectOrMinusOne(result,
                      Kind == TRACK_CLIPMASK_MASK ? clipMask->GetMaskTrack() : clipMask->GetSubjectTrack());
}

// The new part is unlinked from any other list first and becomes a child of
// the clip mask.
template <int32_t Kind>
void ClipMask_SetPart(RValue&, CInstance* self, CInstance*, int, RValue* arguments) {
  CSequenceBaseTrack* track = TrackOf(self);
  if (track == nullptr || track->type != TRACK_CLIPMASK || !RefuseIndex(&arguments[1])) return;
  auto* clipMask = static_cast<CSequenceClipMaskTrack*>(track);
  auto* part = static_cast<CSequenceBaseTrack*>(ObjectOfKind(arguments[0], OBJECT_KIND_SEQUENCE_TRACK));
  // The type must match the slot exactly, so a subject cannot be set as the mask or the other way
  // round. A part that holds this clip mask is refused, because it would end up below itself. A
  // value that is not a track arrives as null and raises the same error.
  if (part == nullptr || part->type != Kind || Contains(part, clipMask)) {
    QJError(Kind == TRACK_CLIPMASK_MASK ? "Attempting to set mask track to an invalid value"
                                        : "Attempting to set subject track to an invalid value");
    return;
  }
  CSequenceBaseTrack* old =
      Kind == TRACK_CLIPMASK_MASK ? clipMask->GetMaskTrack() : clipMask->GetSubjectTrack();
  // Without this return, the unlink below would take the part out of the very clip mask it is
  // meant to stay in, and a change would be stamped for nothing.
  if (old == part) return;
  UnlinkFromItsList(part);
  clipMask->ReplaceTrack(part, Kind);
  clipMask->SignalChange();
}

void ParameterTrack_GetInterpolation(RValue& result, CInstance* self, CInstance*, int, RValue* arguments) {
  CSequenceBaseTrack* track = TrackOf(self);
  if (track == nullptr || !RefuseIndex(arguments)) return;
  // These are the types this code treats as CSequenceParameterTrack, and the cast below rests on
  // the test. The setter needs the same guard, so a new parameter type has to be added in both.
  if (track->type != TRACK_REAL && track->type != TRACK_COLOUR && track->type != TRACK_AUDIO_EFFECT) return;
  SetReal(result, double(static_cast<CSequenceParameterTrack*>(track)->interpolation));
}

void ParameterTrack_SetInterpolation(RValue&, CInstance* self, CInstance*, int, RValue* arguments) {
  CSequenceBaseTrack* track = TrackOf(self);
  if (track == nullptr || !RefuseIndex(&arguments[1])) return;
  if (track->type != TRACK_REAL && track->type != TRACK_COLOUR && track->type != TRACK_AUDIO_EFFECT) return;
  const int32_t mode = INT32_RValue(&arguments[0]);
  // An unknown mode is reported and dropped before the cast, so the stored mode and the cached
  // points stay as they were.
  if (mode != 0 && mode != 1) {
    dbg_csol->Output("Trying to set interpolation property of track to out-of-bounds value %f\n",
                     REAL_RValue_Ex(&arguments[0]));
    return;
  }
  auto* parameter = static_cast<CSequenceParameterTrack*>(track);
  parameter->interpolation = mode;
  // The cached points were built for the other mode.
  parameter->SignalChange();
}

// These counts are kept by hand and also go to the script classes as table lengths. A row too many
// does not compile, but a row too few leaves a blank entry that is still counted, so change a
// count together with its rows.
constexpr int kSequenceProperties = 11;
constexpr int kInstanceProperties = 11;
constexpr int kTrackProperties = 10;

// In the two event rows, false picks the message events and true the moments. Properties whose
// value needs a check or a change stamp have their own setter instead of Sequence_SetFloat.
PropListEntry g_sequenceProperties[kSequenceProperties] = {
    {"name", Sequence_GetName, Sequence_SetName},
    {"loopmode", Sequence_GetNumber<int32_t, &CSequence::loopmode>, Sequence_SetLoopmode},
    {"playbackSpeed", Sequence_GetNumber<float, &CSequence::playbackSpeed>,
     Sequence_SetFloat<&CSequence::playbackSpeed>},
    {"playbackSpeedType", Sequence_GetNumber<int32_t, &CSequence::playbackSpeedType>,
     Sequence_SetPlaybackSpeedType},
    {"length", Sequence_GetNumber<float, &CSequence::length>, Sequence_SetLength},
    {"xorigin", Sequence_GetNumber<float, &CSequence::xorigin>, Sequence_SetFloat<&CSequence::xorigin>},
    {"yorigin", Sequence_GetNumber<float, &CSequence::yorigin>, Sequence_SetFloat<&CSequence::yorigin>},
    {"volume", Sequence_GetNumber<float, &CSequence::volume>, Sequence_SetVolume},
    {"messageEventKeyframes", Sequence_GetEventKeyframes<false>, Sequence_SetEventKeyframes<false>},
    {"momentKeyframes", Sequence_GetEventKeyframes<true>, Sequence_SetEventKeyframes<true>},
    {"tracks", Sequence_GetTracks, Sequence_SetTracks},
};

// Rows with a null setter offer reading alone.
PropListEntry g_instanceProperties[kInstanceProperties] = {
    {"sequence", Instance_GetSequence, Instance_SetSequence},
    {"headPosition", Instance_GetNumber<float, &CSequenceInstance::headPosition>, Instance_SetHeadPosition},
    {"headDirection", Instance_GetNumber<float, &CSequenceInstance::headDirection>,
     Instance_SetHeadDirection},
    {"speedScale", Instance_GetNumber<float, &CSequenceInstance::speedScale>, Instance_SetSpeedScale},
    {"volume", Instance_GetNumber<float, &CSequenceInstance::volume>, Instance_SetVolume},
    {"paused", Instance_GetNumber<bool, &CSequenceInstance::paused>, nullptr},
    {"finished", Instance_GetNumber<bool, &CSequenceInstance::finished>, nullptr},
    {"activeTracks", Instance_GetActiveTracks, nullptr},
    {"elementID", Instance_GetElementID, nullptr},
    {"async_load", Instance_GetAsyncLoad, nullptr},
    {"event_data", Instance_GetEventData, nullptr},
};

// The ten rows shared by the three track tables. Each table must be one unbroken array, so the
// rows are repeated by macro and not by reference. A row added here needs kTrackProperties raised
// by one, which carries through to the tables that add rows of their own.
#define TRACK_ROWS                                                                                         \
  {"type", Track_GetType, nullptr}, {"name", Track_GetName, Track_SetName},                                \
      {"subType", Track_GetBuiltInName, nullptr}, {"traits", Track_GetTraits, Track_SetTraits},            \
      {"tracks", Track_GetTracks, Track_SetTracks}, {"visible", Track_GetFlag<true>, Track_SetFlag<true>}, \
      {"enabled", Track_GetFlag<false>, Track_SetFlag<false>}, {"linked", Track_IsLinked, nullptr},        \
      {"linkedTrack", Track_GetLinkedTrack, nullptr}, {                                                    \
    "keyframes", Track_GetKeyframes, Track_SetKeyframes                                                    \
  }

PropListEntry g_trackProperties[kTrackProperties] = {TRACK_ROWS};
// Ten shared rows and two more, so twelve; the class table below must give the same sum.
PropListEntry g_clipMaskTrackProperties[kTrackProperties + 2] = {
    TRACK_ROWS,
    {"mask", ClipMask_GetPart<TRACK_CLIPMASK_MASK>, ClipMask_SetPart<TRACK_CLIPMASK_MASK>},
    {"subject", ClipMask_GetPart<TRACK_CLIPMASK_SUBJECT>, ClipMask_SetPart<TRACK_CLIPMASK_SUBJECT>},
};
// Shared by the real, colour and audio effect classes, which are the same three types that the
// interpolation callbacks let through.
PropListEntry g_parameterTrackProperties[kTrackProperties + 1] = {
    TRACK_ROWS,
    {"interpolation", ParameterTrack_GetInterpolation, ParameterTrack_SetInterpolation},
};
#undef TRACK_ROWS

}  // namespace
}  // namespace seqview

// These accessors are the way to the tables from outside, as the arrays have internal linkage.
// They return no length; that comes with the row from SequenceScriptClassOf.
PropListEntry* Sequence_PropertyList() { return seqview::g_sequenceProperties; }
PropListEntry* SequenceInstance_PropertyList() { return seqview::g_instanceProperties; }
PropListEntry* SequenceTrack_PropertyList() { return seqview::g_trackProperties; }
PropListEntry* SequenceClipMaskTrack_PropertyList() { return seqview::g_clipMaskTrackProperties; }
PropListEntry* SequenceParameterTrack_PropertyList() { return seqview::g_parameterTrackProperties; }

// The id is used directly as an index without a range check, so it must be below SEQ_CLASS_COUNT
// and the rows must stand in the order of SequenceScriptClassId. The plain numbers at the end of
// the keyframe, key and eval node rows are the lengths of tables defined elsewhere and must change
// with them. The array is built on the first call and lives until the program ends, so a returned
// reference can be kept.
const SequenceScriptClass& SequenceScriptClassOf(SequenceScriptClassId id) {
  static const SequenceScriptClass kClasses[SEQ_CLASS_COUNT] = {
      {"Sequence", "SequencePrototype", Sequence_PropertyList(), seqview::kSequenceProperties},
      {"SequenceInstance", "SequenceInstancePrototype", SequenceInstance_PropertyList(),
       seqview::kInstanceProperties},
      {"SequenceTrack", "SequenceTrackPrototype", SequenceTrack_PropertyList(), seqview::kTrackProperties},
      {"SequenceClipMaskTrack", "SequenceClipMaskTrackPrototype", SequenceClipMaskTrack_PropertyList(),
       seqview::kTrackProperties + 2},
      {"SequenceRealTrack", "SequenceRealTrackPrototype", SequenceParameterTrack_PropertyList(),
       seqview::kTrackProperties + 1},
      {"SequenceColourTrack", "SequenceColourPrototype", SequenceParameterTrack_PropertyList(),
       seqview::kTrackProperties + 1},
      {"SequenceAudioEffectTrack", "SequenceAudioEffectTrackPrototype", SequenceParameterTrack_PropertyList(),
       seqview::kTrackProperties + 1},
      {"SequenceKeyframe", "SequenceKeyframePrototype", SequenceKeyframe_PropertyList(), 5},
      {"SequenceKeyframeData", "SequenceKeyframeDataPrototype", SequenceKey_PropertyList(SEQ_CLASS_KEY), 1},
      {"SequenceGraphicKeyframeData", "SequenceGraphicKeyframeDataPrototype",
       SequenceKey_PropertyList(SEQ_CLASS_GRAPHIC_KEY), 2},
      {"SequenceInstanceKeyframeData", "SequenceInstanceKeyframeDataPrototype",
       SequenceKey_PropertyList(SEQ_CLASS_INSTANCE_KEY), 2},
      {"SequenceParticleKeyframeData", "SequenceParticleKeyframeDataPrototype",
       SequenceKey_PropertyList(SEQ_CLASS_PARTICLE_KEY), 2},
      {"SequenceSequenceKeyframeData", "SequenceSequenceKeyframeDataPrototype",
       SequenceKey_PropertyList(SEQ_CLASS_SEQUENCE_KEY), 2},
      {"SequenceAudioKeyframeData", "SequenceAudioKeyframeDataPrototype",
       SequenceKey_PropertyList(SEQ_CLASS_AUDIO_KEY), 4},
      {"SequenceTextKeyframeData", "SequenceTextKeyframeDataPrototype",
       SequenceKey_PropertyList(SEQ_CLASS_TEXT_KEY), 6},
      {"SequenceSpriteFramesKeyframeData", "SequenceSpriteFramesKeyframeDataPrototype",
       SequenceKey_PropertyList(SEQ_CLASS_SPRITE_FRAMES_KEY), 2},
      {"SequenceBoolKeyframeData", "SequenceBoolKeyframeDataPrototype",
       SequenceKey_PropertyList(SEQ_CLASS_BOOL_KEY), 2},
      {"SequenceStringKeyframeData", "SequenceStringKeyframeDataPrototype",
       SequenceKey_PropertyList(SEQ_CLASS_STRING_KEY), 2},
      {"SequenceColourKeyframeData", "SequenceColourKeyframeDataPrototype",
       SequenceKey_PropertyList(SEQ_CLASS_COLOUR_KEY), 4},
      {"SequenceRealKeyframeData", "SequenceRealKeyframeDataPrototype",
       SequenceKey_PropertyList(SEQ_CLASS_REAL_KEY), 3},
      {"SequenceAudioEffectKeyframeData", "SequenceAudioEffectKeyframeDataPrototype",
       SequenceKey_PropertyList(SEQ_CLASS_AUDIO_EFFECT_KEY), 3},
      {"SequenceMessageEventKeyframeData", "SequenceMessageEventKeyframeDataPrototype",
       SequenceKey_PropertyList(SEQ_CLASS_MESSAGE_EVENT_KEY), 2},
      {"SequenceEvalNode", "SequenceEvalNodePrototype", SequenceEvalNode_PropertyList(), 53},
  };
  return kClasses[id];
}

// Names, property table and count are taken from one row, so they belong together whatever id is
// passed. The cache is the caller's slot and is handed straight on to the shared constructor.
void SequenceScript_Share(QJObjectBase* object, QJObjectBase** cache, SequenceScriptClassId id) {
  const SequenceScriptClass& c = SequenceScriptClassOf(id);
  JS_SharedPrototypeObjectConstructor(object, cache, c.className, c.prototypeName, c.properties, c.count);
}
