#pragma once

// Tracks of animations over a posed skeleton: each track plays one entry,
// which may be mixing in from the entry it replaced. Entries are only ever
// set, never queued, so a track holds its current entry and the chain it
// mixes from.
//
// Update advances times and ends finished mixes; Apply poses the skeleton
// (tracks in order, each chain from its oldest entry) and reports the event
// keys passed since the last apply. Listener calls are queued while the
// state is being walked and delivered at the end of Update and Apply, so a
// listener may set or clear animations safely.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Files/Animation/SkelData.h"
#include "Files/Animation/SkelSkeleton.h"

namespace skel {

enum class EventType { Start = 0, Interrupt = 1, End = 2, Complete = 3, Dispose = 4, Event = 5 };

// A fired event key.
struct Event {
  const EventData* data = nullptr;
  float time = 0;
  int intValue = 0;
  float floatValue = 0;
  std::string stringValue;
  bool hasString = false;  // the key gave a string of its own
  float volume = 1, balance = 0;
};

struct TrackEntry {
  const Animation* animation = nullptr;
  int trackIndex = 0;
  bool loop = false;
  float delay = 0;             // always 0: entries are never queued
  TrackEntry* next = nullptr;  // always null, for the same reason
  float trackTime = 0, timeScale = 1;
  float mixTime = 0, mixDuration = 0;
  std::unique_ptr<TrackEntry> mixingFrom;
  TrackEntry* mixingTo = nullptr;
  // Animation time events were last collected up to; < 0 before the first apply.
  float animationLast = -1;

  // Seconds into the animation: wrapped for a looping entry, held at the
  // end otherwise.
  float AnimationTime() const;
  bool IsComplete() const { return trackTime >= (animation != nullptr ? animation->duration : 0); }
};

class AnimationStateData {
 public:
  explicit AnimationStateData(const SkeletonData* data) : m_data(data) {}
  const SkeletonData* GetSkeletonData() const { return m_data; }
  float defaultMix = 0;
  void SetMix(const Animation* from, const Animation* to, float duration);
  // False when either name is missing.
  bool SetMixByName(const std::string& from, const std::string& to, float duration);
  float GetMix(const Animation* from, const Animation* to) const;
  const std::map<std::pair<const Animation*, const Animation*>, float>& Mixes() const { return m_mixes; }

 private:
  const SkeletonData* m_data;
  std::map<std::pair<const Animation*, const Animation*>, float> m_mixes;
};

class AnimationState {
 public:
  // Tracks past this index are refused: a script's track number must not
  // size the table.
  static constexpr int kMaxTracks = 1000;
  using Listener = std::function<void(AnimationState&, EventType, int trackIndex, const Event*)>;

  explicit AnimationState(AnimationStateData* data) : m_data(data) {}
  AnimationState(const AnimationState&) = delete;
  AnimationState& operator=(const AnimationState&) = delete;

  AnimationStateData* GetData() const { return m_data; }
  Listener listener;
  void* rendererObject = nullptr;

  // The animation with no timelines that mixes a track out. Its name is "".
  static const Animation* EmptyAnimation();

  // Null for a track out of range or a null animation.
  TrackEntry* SetAnimation(int track, const Animation* animation, bool loop);
  TrackEntry* SetEmptyAnimation(int track, float mixDuration);
  void ClearTrack(int track);
  void ClearTracks();

  void Update(float delta);
  // Poses the skeleton; false when no track plays anything.
  bool Apply(Skeleton& skeleton);
  // Moves every entry back by seconds (> 0) as a backward frame step: each
  // entry's time drops by seconds, the chains it mixes from drop by their
  // time scale (not below 0) while the mixes move on; a time below 0 wraps
  // into a looping animation, else stops at 0. Keys passed backwards do not
  // fire.
  void StepBack(float seconds);

  int TrackCount() const { return int(m_tracks.size()); }
  TrackEntry* GetCurrent(int track) const;

 private:
  struct Pending {
    EventType type;
    int track;
    Event event;
  };
  // mix < 0: the data's mix from the track's current animation.
  TrackEntry* SetEntry(int track, const Animation* animation, bool loop, float mix);
  void Drop(std::unique_ptr<TrackEntry> entry);
  void Drain();

  AnimationStateData* m_data;
  std::vector<std::unique_ptr<TrackEntry>> m_tracks;
  std::vector<const Animation*> m_reset;  // animations whose properties go back to setup on the next apply
  std::vector<Pending> m_pending;
  bool m_draining = false;
};

}  // namespace skel
