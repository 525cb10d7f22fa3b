// Sequence assets and their playing copies. A CSequence holds its header
// (length, speed, loop mode, origin), its message and moment event lanes,
// its top-level tracks and the map from script event to function. A
// CSequenceInstance is one playing copy placed on a layer: its play head
// and the world objects (instances, audio emitters, particle systems) its
// tracks drive, each found again by the path of sequence objects above its
// key. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "Files/Base/CHashMap.h"
#include "Files/Sequence/KeyframeStore.h"
#include "Files/Sequence/SequenceBase.h"

class CSequenceBaseTrack;
class TrackEvalNode;

// Script events a sequence can bind a function to (the ids of the data file).
enum : int32_t {
  SEQUENCE_EVENT_CREATE = 0,
  SEQUENCE_EVENT_DESTROY = 1,
  SEQUENCE_EVENT_CLEAN_UP = 2,
  SEQUENCE_EVENT_STEP = 3,
  SEQUENCE_EVENT_STEP_BEGIN = 4,
  SEQUENCE_EVENT_STEP_END = 5,
  SEQUENCE_EVENT_ASYNC_SYSTEM = 6,
  SEQUENCE_EVENT_COUNT = 7,
};
// The member a bound event method is stored under; null outside 0..6.
const char* Sequence_EventMemberName(int32_t event);

class CSequence : public CSequenceBaseClass {
 public:
  CSequence();
  // Without the collector also deletes the event stores and the tracks.
  ~CSequence() override;

  bool Mark4GC(uint32_t* bitmap, int slotCount) override;

  // Appends a top-level track (null is ignored).
  void AddTrack(CSequenceBaseTrack* track);
  // Maps the event to the function of that name when the id is not -1 and a
  // function has the name.
  void AddEventToFunctionPair(int32_t event, const char* functionName);
  // The objects the instance tracks name, here and in the sub-sequences the
  // sequence tracks name, each once, in walk order.
  std::vector<int32_t> GetObjectIDs();

  int32_t id = 0;
  std::string name;
  int32_t loopmode = 0;  // 0 once, 1 loop, 2 ping-pong
  float playbackSpeed = 30.0f;
  int32_t playbackSpeedType = 0;  // 0 frames per second, else per game frame
  float length = 0;
  float xorigin = 0;
  float yorigin = 0;
  float volume = 1.0f;
  float extra[2] = {0, 0};  // read from the file, used by nothing here
  bool fromDataFile = false;
  CKeyFrameStore<CMessageEventKey>* messageEventKeyframes;
  CKeyFrameStore<CMomentEventKey>* momentKeyframes;
  CSequenceBaseTrack* lastTrack = nullptr;
  CSequenceBaseTrack* firstTrack = nullptr;
  int32_t numEventFunctions = 0;
  CHashMap<int, int, 3> eventToFunction;  // event id -> function id
};

// A path of sequence objects without its own copy, for lookups.
struct SnapshotView {
  int32_t count = 0;
  QJObjectBase* const* items = nullptr;
};

struct SnapshotHash {
  using is_transparent = void;
  size_t operator()(const CSeqStackSnapshot& s) const { return CHashMapCalculateHash(s); }
  size_t operator()(const SnapshotView& v) const;
};
struct SnapshotEqual {
  using is_transparent = void;
  bool operator()(const CSeqStackSnapshot& a, const CSeqStackSnapshot& b) const {
    return CHashMapCompareKeys(a, b);
  }
  bool operator()(const SnapshotView& a, const CSeqStackSnapshot& b) const;
  bool operator()(const CSeqStackSnapshot& a, const SnapshotView& b) const { return (*this)(b, a); }
};

// Maps from the path of a key to what the key made. Lookups compare whole
// paths (a hash collision never answers another key's entry) and take the
// path from the stack without copying it.
template <typename T>
using SnapshotMap = std::unordered_map<CSeqStackSnapshot, T, SnapshotHash, SnapshotEqual>;

class CInstanceTrackKey;
class CParticleTrackKey;

struct CSeqTrackAudioInfo {
  int32_t soundIndex = -1;
  int32_t direction = 1;
  int32_t emitterIndex = -1;
};
struct CSeqTrackInstanceInfo {
  CInstanceTrackKey* key = nullptr;
  int32_t objectIndex = -1;
  int32_t instanceID = -1;
  bool ownsInstance = false;
};
struct CSeqTrackParticleInfo {
  CParticleTrackKey* key = nullptr;
  int32_t particleSystemID = -1;
};

class CSequenceInstance : public CSequenceBaseClass {
 public:
  CSequenceInstance();
  ~CSequenceInstance() override;

  bool Mark4GC(uint32_t* bitmap, int slotCount) override;
  void PreFree() override;

  // Pausing stops its sounds where they are; playing resumes them.
  void Pause();
  void Play();
  // One emitter per audio key reached from `last` (with this instance's
  // sequence on g_SeqStack), made once per path.
  void SetupAudioEmitters(CSequenceBaseTrack* last);
  // Stops the sounds and frees the emitters; the entries stay with no
  // sound and no emitter.
  void CleanupAudioEmitters();
  // Stops the sounds; the emitters stay for the next play.
  void StopAllSoundsAndKeepEmitters();
  // Destroys the particle systems and empties the map.
  void CleanUpParticles();

  int32_t id = -1;
  TrackEvalNode* activeTracks = nullptr;  // the first top-level evaluation node
  int32_t sequence = -1;
  float headPosition = 0;
  float lastHeadPosition = 0;
  float headDirection = 1.0f;
  float speedScale = 1.0f;
  float volume = 1.0f;
  bool paused = false;
  bool finished = false;
  bool instancesSetUp = false;
  bool wrapped = false;
  int32_t elementID = -1;
  SnapshotMap<CSeqTrackAudioInfo> audioInfo;
  SnapshotMap<CSeqTrackInstanceInfo> instanceInfo;
  SnapshotMap<CSeqTrackParticleInfo> particleInfo;
};

// The stack's current path as a lookup key.
inline SnapshotView CurrentPath() { return SnapshotView{g_SeqStack.count, g_SeqStack.items}; }
