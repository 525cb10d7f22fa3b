// Tracks: the lanes of a sequence. A track has a kind, a name, a built-in
// role, a list of sub-tracks (the value tracks that drive its properties),
// tags that hide it, disable it or link it to another track's keyframes, the
// animation curves it owns and, for the kinds with keys, a keyframe store.
// Every track takes a fresh id (never reused) and is findable by it in the
// sequence manager's track map while it lives. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Files/Base/CHashMap.h"
#include "Files/Sequence/KeyframeStore.h"
#include "Files/Sequence/SequenceBase.h"

class CAnimCurve;

// Track kinds (`type`). 12, 15 and 16 are not used.
enum : int32_t {
  TRACK_GRAPHIC = 1,
  TRACK_AUDIO = 2,
  TRACK_REAL = 3,
  TRACK_COLOUR = 4,
  TRACK_BOOL = 5,
  TRACK_STRING = 6,
  TRACK_SEQUENCE = 7,
  TRACK_CLIPMASK = 8,
  TRACK_CLIPMASK_MASK = 9,
  TRACK_CLIPMASK_SUBJECT = 10,
  TRACK_GROUP = 11,
  TRACK_SPRITE_FRAMES = 13,
  TRACK_INSTANCE = 14,
  TRACK_TEXT = 17,
  TRACK_PARTICLE = 18,
  TRACK_AUDIO_EFFECT = 19,
};

// Tag kinds; a track holds at most one tag of each.
enum : int32_t { TRACK_TAG_LINK = 0, TRACK_TAG_INVISIBLE = 1, TRACK_TAG_DISABLE = 2 };

class CSequenceBaseTrack;

class TrackTag {
 public:
  explicit TrackTag(int32_t tagKind) : kind(tagKind) {}
  virtual ~TrackTag() = default;
  int32_t kind;
};

// The track uses the keyframes of the track with this id.
class TagLink : public TrackTag {
 public:
  explicit TagLink(int32_t id) : TrackTag(TRACK_TAG_LINK), linkedTrackID(id) {}
  ~TagLink() override { linkedTrack = nullptr; }
  int32_t linkedTrackID;
  CSequenceBaseTrack* linkedTrack = nullptr;  // resolved on first use
};

class TagInvisible : public TrackTag {
 public:
  TagInvisible() : TrackTag(TRACK_TAG_INVISIBLE) {}
};

class TagDisable : public TrackTag {
 public:
  TagDisable() : TrackTag(TRACK_TAG_DISABLE) {}
};

using TrackTagMap = CHashMap<int, TrackTag*, 3>;

class CSequenceBaseTrack : public CSequenceBaseClass {
 public:
  // Takes an id and enters the track map; kind 0 until a subclass sets it.
  CSequenceBaseTrack();
  // Frees the name, curve list and tags; without the collector also the
  // owned curves and the sub-tracks, and the id leaves the map.
  ~CSequenceBaseTrack() override;

  bool Mark4GC(uint32_t* bitmap, int slotCount) override;
  void Free(bool keepMap) override;
  void ThreadFree(bool keepMap, GCContext* context) override;
  void PreFree() override;

  // Gives the track its class's shared prototype ("SequenceTrack" here).
  virtual void SetupObject();
  // The address of the own store member (null for kinds without keys).
  virtual IKeyframeStore** getKeyframeStoreRef();
  // The own store (null for kinds without keys).
  virtual IKeyframeStore* getKeyframeStore() const;

  // The track a link tag names, resolved through the track map on first use;
  // null without a link, for an id no track has, and for a link chain that
  // comes back to a track it passed (such a chain counts as no link at all).
  CSequenceBaseTrack* getLinkedTrack();
  // The store of the last track of the link chain: the own store when the
  // track is not linked.
  IKeyframeStore* getKeyframes();
  // That last track (this one when not linked).
  CSequenceBaseTrack* LinkChainEnd();

  bool visible() const { return FindTag(TRACK_TAG_INVISIBLE) == nullptr; }
  bool enabled() const { return FindTag(TRACK_TAG_DISABLE) == nullptr; }
  TrackTag* FindTag(int32_t kind) const;
  // Puts the tag in (the map owns it), deleting a tag of the same kind.
  void SetTag(TrackTag* tag);
  // Deletes the tag of that kind, if any.
  void RemoveTag(int32_t kind);
  // Hiding adds an invisible tag (one at most), showing removes it; the
  // same with the disable tag.
  void setVisible(bool visible);
  void setEnabled(bool enabled);
  // builtinName from name: the role a name gives, ignoring ASCII case; 0 for
  // a name no role has.
  void AssignBuiltinTrackName();

  // Appends to the sub-track list (null is ignored).
  void AddTrack(CSequenceBaseTrack* track);
  // Appends to the owned curves (null is ignored).
  void AddCurve(CAnimCurve* curve);
  // The sub-track with that role nearest the end of the list, or null.
  CSequenceBaseTrack* GetRemappedParameter(int32_t builtin, int index) const;
  // The first owned curve with that id, or null.
  CAnimCurve* GetCurve(int32_t curveId) const;

  int32_t id = -1;
  int32_t type = 0;
  std::string name;
  int32_t builtinName = 0;  // the role the track drives
  int32_t traits = 0;
  bool creationTrack = false;
  std::vector<CAnimCurve*> curves;
  CSequenceBaseTrack* parent = nullptr;
  CSequenceBaseTrack* lastSubTrack = nullptr;
  CSequenceBaseTrack* firstSubTrack = nullptr;
  TrackTagMap* tags = nullptr;
  CSequenceBaseTrack* prev = nullptr;
  CSequenceBaseTrack* next = nullptr;

 protected:
  // Takes the owned curves out of the curve table and releases them.
  void ReleaseCurves();
  // Leaves the track map (once).
  void LeaveTrackMap();
};

extern QJObjectBase* g_pSequenceTrackPrototype;
