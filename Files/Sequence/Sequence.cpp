/*
 * Builds sequence assets and their playing copies, tells the collector what each one holds, and
 * releases their sounds, emitters and particle systems. An asset keeps its top-level tracks in a
 * doubly linked list that is walked backwards from lastTrack. An instance finds what its keys made
 * through maps keyed by the path on g_SeqStack, so a lookup hits only when the same objects were
 * pushed in the same order as at insertion. In the audio entries -1 means no sound or no emitter,
 * and the methods that stop or free one write -1 back so that it isn't used again.
 */
#include "Files/Sequence/Sequence.h"

#include "Files/Code/Collector.h"
#include "Files/Code/CollectorMark.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/SharedPrototypes.h"
#include "Files/Sequence/SequenceManager.h"
#include "Files/Sequence/SequenceParticles.h"
#include "Files/Sequence/SequenceProperties.h"
#include "Files/Sequence/SequenceTrack.h"
#include "Files/Sequence/SequenceTrackKinds.h"
#include "Files/Sequence/SequenceWalk.h"
#include "Files/Sequence/TrackEval.h"
#include "Files/Sound/Audio_Interface.h"

namespace {

QJObjectBase* g_pSequencePrototype = nullptr;
QJObjectBase* g_pSequenceInstancePrototype = nullptr;

}  // namespace

// The table is indexed by the event id itself, so its order must follow the SEQUENCE_EVENT values:
// id 3 gives "event_step". A new event needs its name at the matching position.
const char* Sequence_EventMemberName(int32_t event) {
  static constexpr const char* kNames[SEQUENCE_EVENT_COUNT] = {
      "event_create",     "event_destroy",  "event_clean_up",     "event_step",
      "event_step_begin", "event_step_end", "event_async_system",
  };
  return event >= 0 && event < SEQUENCE_EVENT_COUNT ? kNames[event] : nullptr;
}

CSequence::CSequence()
    : messageEventKeyframes(new CKeyFrameStore<CMessageEventKey>()),
      momentKeyframes(new CKeyFrameStore<CMomentEventKey>()) {
  m_kind = OBJECT_KIND_SEQUENCE;
  DeterminePotentialRoot(this, messageEventKeyframes);
  DeterminePotentialRoot(this, momentKeyframes);
  SequenceScript_Share(this, &g_pSequencePrototype, SEQ_CLASS_SEQUENCE);
  for (int32_t event = 0; event < SEQUENCE_EVENT_COUNT; ++event)
    Add(Sequence_EventMemberName(event), -1.0, MEMBER_DEFAULT);
  // This member has no event id, so the loop over the name table can't add it.
  Add("event_broadcast_message", -1.0, MEMBER_DEFAULT);
}

CSequence::~CSequence() {
  // With the collector on, the stores and tracks are collected objects in their own right, and
  // deleting them here would free them a second time.
  if (g_fGarbageCollection) return;
  delete messageEventKeyframes;
  delete momentKeyframes;
  for (CSequenceBaseTrack* track = lastTrack; track != nullptr;) {
    // The link is read before the delete, because the track's memory is gone afterwards.
    CSequenceBaseTrack* before = track->prev;
    delete track;
    track = before;
  }
  lastTrack = firstTrack = nullptr;
}

bool CSequence::Mark4GC(uint32_t* bitmap, int slotCount) {
  // A false from the base ends the marking before the children are reported. Tracks are reached
  // only through lastTrack and prev, so a track that isn't linked there isn't reported from here.
  if (!QJObjectBase::Mark4GC(bitmap, slotCount)) return false;
  AddGCRefObj(messageEventKeyframes, false, this);
  AddGCRefObj(momentKeyframes, false, this);
  for (CSequenceBaseTrack* track = lastTrack; track != nullptr; track = track->prev)
    AddGCRefObj(track, false, this);
  return true;
}

// Both links of the track are overwritten, so it must not be in another list at the time. Adding A
// and then B to an empty sequence gives firstTrack = A, A->next = B, B->prev = A and lastTrack =
// B.
void CSequence::AddTrack(CSequenceBaseTrack* track) {
  if (track == nullptr) return;
  track->prev = lastTrack;
  track->next = nullptr;
  if (lastTrack != nullptr) {
    lastTrack->next = track;
  } else {
    firstTrack = track;
  }
  lastTrack = track;
  DeterminePotentialRoot(this, track);
}

// The name is resolved to a function index once, here, so the function must already be registered;
// one registered later doesn't reach the map. An unknown name leaves the map as it was.
void CSequence::AddEventToFunctionPair(int32_t event, const char* functionName) {
  if (event == -1 || functionName == nullptr) return;
  int function = -1;
  if (Code_Function_Find(functionName, &function)) eventToFunction.Insert(event, function);
}

std::vector<int32_t> CSequence::GetObjectIDs() {
  std::vector<int32_t> objects;
  // The walk runs with this sequence at the bottom of its path; the guard takes it off the stack
  // again when the method returns.
  SeqStackPush onSequence(this);
  Sequence_WalkTracks(lastTrack, [&objects](CSequenceBaseTrack* track) {
    if (track->type != TRACK_INSTANCE) return;
    IKeyframeStore* keys = track->getKeyframes();
    CKeyFrameStore<CInstanceTrackKey>* store = keys != nullptr ? keys->As<CInstanceTrackKey>() : nullptr;
    if (store == nullptr) return;
    for (int i = 0; i < store->getKeyframeCount(); ++i) {
      for (auto& element : *store->Get(i)->channels) {
        // An empty channel element and a key without an object both read as -1 and are skipped.
        const int32_t object = element.value != nullptr ? element.value->objectIndex : -1;
        if (object == -1) continue;
        // The search through the list keeps first-seen order: keys naming objects 4, 7 and 4 give
        // {4, 7}.
        bool known = false;
        for (int32_t seen : objects) known = known || seen == object;
        if (!known) objects.push_back(object);
      }
    }
  });
  return objects;
}

// The view's pointers are lent to a temporary snapshot so that stored paths and looked-up paths go
// through one hash function. The two must agree, or a lookup would search the wrong bucket. The
// const_cast is harmless because hashing only reads the items.
size_t SnapshotHash::operator()(const SnapshotView& v) const {
  CSeqStackSnapshot view;
  view.count = v.count;
  view.items = const_cast<QJObjectBase**>(v.items);
  const size_t hash = CHashMapCalculateHash(view);
  // The snapshot's destructor frees its items, and these belong to the caller, so they are
  // detached before it runs.
  view.items = nullptr;
  view.count = 0;
  return hash;
}

// Compares pointers position by position, the same rule as CHashMapCompareKeys, so a view equals a
// stored key exactly when its snapshot would.
bool SnapshotEqual::operator()(const SnapshotView& a, const CSeqStackSnapshot& b) const {
  if (a.count != b.count) return false;
  for (int32_t i = 0; i < a.count; ++i) {
    if (a.items[i] != b.items[i]) return false;
  }
  return true;
}

CSequenceInstance::CSequenceInstance() {
  m_kind = OBJECT_KIND_SEQUENCE_INSTANCE;
  SequenceScript_Share(this, &g_pSequenceInstancePrototype, SEQ_CLASS_INSTANCE);
}

CSequenceInstance::~CSequenceInstance() {
  TrackEvalNode_DeleteChain(activeTracks);
  activeTracks = nullptr;
}

bool CSequenceInstance::Mark4GC(uint32_t* bitmap, int slotCount) {
  if (!QJObjectBase::Mark4GC(bitmap, slotCount)) return false;
  // The asset is held by id rather than by pointer, so it is looked up at each marking; this
  // reference keeps it alive while an instance plays it.
  if (CSequence* playing = g_SequenceManager.GetSequenceFromID(sequence)) AddGCRefObj(playing, false, this);
  if (activeTracks != nullptr) AddGCRefObj(activeTracks, false, this);
  for (auto& [path, info] : instanceInfo) {
    if (info.key != nullptr) AddGCRefObj(info.key, false, this);
  }
  for (auto& [path, info] : particleInfo) {
    if (info.key != nullptr) AddGCRefObj(info.key, false, this);
  }
  // The hook is optional; when it is set, it runs after the instance's own references have been
  // added.
  if (SequenceInstance_Seams().mark != nullptr) SequenceInstance_Seams().mark(this);
  return true;
}

// Each sound is stopped before the emitter is freed. The map is emptied as well, and the base's
// PreFree comes last, once the audio is released.
void CSequenceInstance::PreFree() {
  for (auto& [path, info] : audioInfo) {
    if (info.soundIndex != -1) Audio_SoundStop(info.soundIndex);
    if (info.emitterIndex != -1) Audio_EmitterFree(info.emitterIndex);
    info.soundIndex = info.emitterIndex = -1;
  }
  audioInfo.clear();
  QJObjectBase::PreFree();
}

// The caller must already have the sequence on g_SeqStack, since the whole stack becomes the key.
// The keyframe and the key are pushed on top of the walk's own path, so two channels of one
// keyframe get separate entries and separate emitters.
void CSequenceInstance::SetupAudioEmitters(CSequenceBaseTrack* last) {
  Sequence_WalkTracks(
      last,
      [this](CSequenceBaseTrack* track) {
        if (track->type != TRACK_AUDIO) return;
        IKeyframeStore* keys = track->getKeyframes();
        CKeyFrameStore<CAudioTrackKey>* store = keys != nullptr ? keys->As<CAudioTrackKey>() : nullptr;
        if (store == nullptr) return;
        for (int i = 0; i < store->getKeyframeCount(); ++i) {
          Keyframe<CAudioTrackKey>* keyframe = store->Get(i);
          SeqStackPush onKeyframe(keyframe);
          for (auto& element : *keyframe->channels) {
            if (element.value == nullptr || element.value->soundIndex == -1) continue;
            SeqStackPush onKey(element.value);
            // An existing entry is kept: a track walked twice gets one emitter.
            if (audioInfo.find(CurrentPath()) != audioInfo.end()) continue;
            const int32_t emitter = Audio_EmitterCreate();
            // When no emitter could be made, no entry is stored, so a later call tries this key
            // again.
            if (!Audio_EmitterExists(emitter)) continue;
            // The path is copied because the stack changes as soon as the guards go out of scope.
            // The entry starts with no sound and direction 1.
            audioInfo.emplace(CSeqStackSnapshot(g_SeqStack), CSeqTrackAudioInfo{-1, 1, emitter});
          }
        }
      },
      SequenceWalkOptions{true});
}

void CSequenceInstance::CleanupAudioEmitters() {
  for (auto& [path, info] : audioInfo) {
    // Entries cleaned before hold -1 and are skipped, so a second call leaves them alone.
    if (info.emitterIndex == -1 || !Audio_EmitterExists(info.emitterIndex)) continue;
    if (info.soundIndex != -1) Audio_SoundStop(info.soundIndex);
    Audio_EmitterFree(info.emitterIndex);
    info.soundIndex = info.emitterIndex = -1;
  }
}

// Writing -1 for the sound makes Pause and Play pass over the entry until a new sound is stored in
// it.
void CSequenceInstance::StopAllSoundsAndKeepEmitters() {
  for (auto& [path, info] : audioInfo) {
    if (info.soundIndex == -1) continue;
    Audio_SoundStop(info.soundIndex);
    info.soundIndex = -1;
  }
}

// Unlike the audio entries, these are removed altogether, so no later lookup finds an id of a
// destroyed system.
void CSequenceInstance::CleanUpParticles() {
  for (auto& [path, info] : particleInfo) {
    if (info.particleSystemID != -1) SequenceParticles_Destroy(info.particleSystemID);
  }
  particleInfo.clear();
}

// A second call returns at once. Sounds that are already paused are left alone.
void CSequenceInstance::Pause() {
  if (paused) return;
  paused = true;
  for (auto& [path, info] : audioInfo) {
    if (info.soundIndex != -1 && !Audio_SoundIsPaused(info.soundIndex)) Audio_SoundPause(info.soundIndex);
  }
}

// Resumes each sound of the map that is found paused, whatever paused it, but only when the
// instance itself was paused.
void CSequenceInstance::Play() {
  if (!paused) return;
  paused = false;
  for (auto& [path, info] : audioInfo) {
    if (info.soundIndex != -1 && Audio_SoundIsPaused(info.soundIndex)) Audio_SoundResume(info.soundIndex);
  }
}
