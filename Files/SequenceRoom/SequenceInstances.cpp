/*
 * Creates, flags and destroys the object instances that a sequence's instance tracks move. The
 * set-up walks the tracks with g_SeqStack holding the current path, and SetUpKey records each
 * result in the owner's instanceInfo under that path. The status and clean-up functions work from
 * this map alone and walk no tracks. The ownsInstance field decides what clean-up destroys:
 * instances the sequence created go, while those given by id are only released.
 */
#include "Files/Code/Collector.h"
#include "Files/GameFlow/InstanceCommands.h"
#include "Files/Instance/Instance.h"
#include "Files/Sequence/Sequence.h"
#include "Files/Sequence/SequenceManager.h"
#include "Files/Sequence/SequenceTrackKinds.h"
#include "Files/Sequence/SequenceWalk.h"
#include "Files/SequenceRoom/SequenceRoom.h"

namespace {

// Replacements from here up are instance ids, below them object indices.
constexpr int kFirstInstanceId = 10000;
// Any object's keys are overridden.
constexpr int kEveryObject = -3;

// A live instance with that id, or null.
CInstance* Live(int32_t id) {
  if (id < 0) return nullptr;
  CInstance* instance = CInstance::Find(id);
  // An instance with INSTANCE_MARKED set counts as absent, even though Find still returns it.
  return instance != nullptr && !instance->Is(INSTANCE_MARKED) ? instance : nullptr;
}

// An instance of the object at (0, 0), owned by the sequence instance; -1
// when none was made.
int32_t Create(CSequenceInstance* owner, int objectIndex, int layerID) {
  CInstance* made = layerID != -1 ? Command_Create_Layer(objectIndex, 0, 0, layerID, owner, nullptr)
                                  : Command_Create_Depth(objectIndex, 0, 0, 0, owner, nullptr);
  if (made == nullptr) return -1;
  DeterminePotentialRoot(owner, made);
  return made->i_id;
}

// Either overrides the path's entry or completes it. An override with replacement 5 stores object
// index 5 and no instance; the next plain set-up finds that entry and creates the instance. A
// replacement of 100003 is stored as an instance id and not owned.
void SetUpKey(CSequenceInstance* owner, CInstanceTrackKey* key, int objectFilter, int replacement,
              int layerID) {
  auto& map = owner->instanceInfo;
  auto found = map.find(CurrentPath());
  if (objectFilter == kEveryObject || objectFilter == key->objectIndex) {
    if (found != map.end()) {
      // Copied out and erased before the destroy, because erasing ends the entry's life and the
      // destroy may run code that uses the map.
      const CSeqTrackInstanceInfo old = found->second;
      map.erase(found);
      if (old.ownsInstance) {
        if (CInstance* owned = Live(old.instanceID)) Command_Destroy(owned);
      }
    }
    CSeqTrackInstanceInfo info;
    info.key = key;
    if (replacement < kFirstInstanceId) {
      info.objectIndex = replacement;
      info.ownsInstance = true;
    } else {
      info.instanceID = replacement;
    }
    map.insert_or_assign(CSeqStackSnapshot(g_SeqStack), info);
    return;
  }
  if (found != map.end()) {
    CSeqTrackInstanceInfo& info = found->second;
    // An override still waiting for its instance. If creation fails the id stays -1, so the next
    // set-up tries again.
    if (info.objectIndex != -1 && info.instanceID == -1)
      info.instanceID = Create(owner, info.objectIndex, layerID);
    return;
  }
  const int32_t made = Create(owner, key->objectIndex, layerID);
  // Nothing is recorded on failure, which leaves the path open for a later set-up.
  if (made == -1) return;
  // The live stack changes as the walk goes on, so the map key has to be a snapshot.
  map.insert_or_assign(CSeqStackSnapshot(g_SeqStack), CSeqTrackInstanceInfo{key, -1, made, true});
}

}  // namespace

void SequenceInstance_SetupInstances(CSequenceInstance* instance, CSequenceBaseTrack* last, int objectFilter,
                                     int replacement, int layerID) {
  if (instance == nullptr) return;
  Sequence_WalkTracks(last, [&](CSequenceBaseTrack* track) {
    if (track->type != TRACK_INSTANCE) return;
    IKeyframeStore* keys = track->getKeyframes();
    CKeyFrameStore<CInstanceTrackKey>* store = keys != nullptr ? keys->As<CInstanceTrackKey>() : nullptr;
    if (store == nullptr) return;
    for (int i = 0; i < store->getKeyframeCount(); ++i) {
      Keyframe<CInstanceTrackKey>* keyframe = store->Get(i);
      // The pushes build the path as track, keyframe, key. HandleInstanceTrackUpdate pushes in the
      // same order, and its lookups would miss the entries otherwise.
      SeqStackPush onKeyframe(keyframe);
      for (auto& element : *keyframe->channels) {
        CInstanceTrackKey* key = element.value;
        // Skipping -1 here also means that a filter of -1 matches no key, which is how a plain
        // set-up is asked for.
        if (key == nullptr || key->objectIndex == -1) continue;
        SeqStackPush onKey(key);
        SetUpKey(instance, key, objectFilter, replacement, layerID);
      }
    }
  });
}

void SequenceInstance_SetInstanceInSequenceStatus(CSequenceInstance* instance, bool active) {
  if (instance == nullptr) return;
  for (auto& [path, info] : instance->instanceInfo) {
    CInstance* driven = Live(info.instanceID);
    if (driven == nullptr) continue;
    if (active) {
      driven->i_flags |= INSTANCE_IN_SEQUENCE;
      driven->m_pSequenceInstance = instance;
      DeterminePotentialRoot(driven, instance);
    } else {
      driven->i_flags &= ~uint32_t(INSTANCE_IN_SEQUENCE);
      driven->m_pSequenceInstance = nullptr;
    }
  }
}

void SequenceInstance_CleanUpInstances(CSequenceInstance* instance) {
  if (instance == nullptr) return;
  for (auto& [path, info] : instance->instanceInfo) {
    CInstance* driven = Live(info.instanceID);
    if (driven != nullptr) {
      // The flags go before the destroy, so code run by it no longer sees the instance as driven
      // by a sequence.
      driven->i_flags &= ~(uint32_t(INSTANCE_IN_SEQUENCE) | kSequenceDrivenFlag);
      driven->m_pSequenceInstance = nullptr;
      if (info.ownsInstance) Command_Destroy(driven);
    }
    // The entry stays and only its id is dropped, so a second clean-up finds nothing to destroy.
    info.instanceID = -1;
  }
}
