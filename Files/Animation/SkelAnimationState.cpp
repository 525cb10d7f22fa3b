/*
 * Plays animations on numbered tracks, crossfades from replaced ones and reports what happens to a
 * listener. Each track owns its current entry, and each entry owns the one it mixes from. A frame
 * calls Update to advance times and retire finished mixes, then Apply to pose the skeleton and
 * collect event keys. Retired animations wait in m_reset until the next Apply returns their
 * properties to setup, and listener calls wait in m_pending until Drain.
 */
#include "Files/Animation/SkelAnimationState.h"

#include <algorithm>
#include <cmath>

#include "Files/Animation/SkelAnimation.h"

namespace skel {

float TrackEntry::AnimationTime() const {
  const float duration = animation != nullptr ? animation->duration : 0;
  // A looping entry with duration 2 and trackTime 5 is at 1. The duration test avoids fmod by 0,
  // which would give NaN.
  if (loop) return duration > 0 ? std::fmod(trackTime, duration) : 0;
  return std::min(trackTime, duration);
}

void AnimationStateData::SetMix(const Animation* from, const Animation* to, float duration) {
  if (from == nullptr || to == nullptr) return;
  m_mixes[{from, to}] = duration;
}

bool AnimationStateData::SetMixByName(const std::string& from, const std::string& to, float duration) {
  const Animation* a = m_data->FindAnimation(from);
  const Animation* b = m_data->FindAnimation(to);
  if (a == nullptr || b == nullptr) return false;
  SetMix(a, b, duration);
  return true;
}

float AnimationStateData::GetMix(const Animation* from, const Animation* to) const {
  auto it = m_mixes.find({from, to});
  return it != m_mixes.end() ? it->second : defaultMix;
}

const Animation* AnimationState::EmptyAnimation() {
  // One shared object, since Update recognises a track mixing out by comparing this address.
  static const Animation empty{};
  return &empty;
}

TrackEntry* AnimationState::GetCurrent(int track) const {
  if (track < 0 || track >= TrackCount()) return nullptr;
  return m_tracks[size_t(track)].get();
}

// Retires an entry with the whole chain it mixes from. The entries die with the argument, so the
// queued calls carry the track number, not the entry.
void AnimationState::Drop(std::unique_ptr<TrackEntry> entry) {
  for (TrackEntry* e = entry.get(); e != nullptr; e = e->mixingFrom.get()) {
    m_reset.push_back(e->animation);
    m_pending.push_back({EventType::End, e->trackIndex, {}});
    m_pending.push_back({EventType::Dispose, e->trackIndex, {}});
  }
}

TrackEntry* AnimationState::SetAnimation(int track, const Animation* animation, bool loop) {
  return SetEntry(track, animation, loop, -1);
}

TrackEntry* AnimationState::SetEntry(int track, const Animation* animation, bool loop, float mix) {
  if (track < 0 || track >= kMaxTracks || animation == nullptr) return nullptr;
  if (track >= TrackCount()) m_tracks.resize(size_t(track) + 1);
  auto entry = std::make_unique<TrackEntry>();
  entry->animation = animation;
  entry->trackIndex = track;
  entry->loop = loop;
  std::unique_ptr<TrackEntry>& slot = m_tracks[size_t(track)];
  if (slot != nullptr) {
    // A negative mix asks the data; 0 is a real answer and cuts over at once.
    entry->mixDuration = mix >= 0 ? mix : m_data->GetMix(slot->animation, animation);
    if (entry->mixDuration > 0) {
      m_pending.push_back({EventType::Interrupt, track, {}});
      // Must come before the move, which leaves slot null. If B was still mixing from A, the chain
      // becomes new entry, B, A.
      slot->mixingTo = entry.get();
      entry->mixingFrom = std::move(slot);
    } else {
      Drop(std::move(slot));
    }
  }
  slot = std::move(entry);
  m_pending.push_back({EventType::Start, track, {}});
  Drain();
  // Draining may run a listener that replaces or clears this track or grows m_tracks, so the entry
  // is looked up again.
  return GetCurrent(track);
}

TrackEntry* AnimationState::SetEmptyAnimation(int track, float mixDuration) {
  // The mix asked for replaces the one the data gives.
  return SetEntry(track, EmptyAnimation(), false, std::max(0.0f, mixDuration));
}

void AnimationState::ClearTrack(int track) {
  if (track < 0 || track >= TrackCount() || m_tracks[size_t(track)] == nullptr) return;
  Drop(std::move(m_tracks[size_t(track)]));
  Drain();
}

void AnimationState::ClearTracks() {
  for (int i = 0; i < TrackCount(); ++i)
    if (m_tracks[size_t(i)] != nullptr) Drop(std::move(m_tracks[size_t(i)]));
  Drain();
}

void AnimationState::Update(float delta) {
  for (auto& slot : m_tracks) {
    TrackEntry* entry = slot.get();
    if (entry == nullptr) continue;
    const float duration = entry->animation->duration;
    const float before = entry->trackTime;
    entry->trackTime += delta * entry->timeScale;
    // With duration 2, a looping step from 1.5 to 2.5 raises the loop count from 0 to 1 and
    // completes; a non-looping entry completes on the step that reaches its end.
    if (duration > 0 && (entry->loop ? std::floor(entry->trackTime / duration) > std::floor(before / duration)
                                     : before < duration && entry->trackTime >= duration))
      m_pending.push_back({EventType::Complete, entry->trackIndex, {}});
    for (TrackEntry* from = entry->mixingFrom.get(); from != nullptr; from = from->mixingFrom.get())
      from->trackTime += delta * from->timeScale;
    if (entry->mixingFrom != nullptr) {
      entry->mixTime += delta;
      if (entry->mixTime >= entry->mixDuration) Drop(std::move(entry->mixingFrom));
    }
    // A track mixed out to the empty animation is done once the mix is.
    if (entry->animation == EmptyAnimation() && entry->mixingFrom == nullptr) Drop(std::move(slot));
  }
  // Runs only after the loop, as a listener may resize m_tracks.
  Drain();
}

namespace {

void ResetChain(const TrackEntry* entry, Skeleton& skeleton) {
  for (; entry != nullptr; entry = entry->mixingFrom.get())
    Animation_ResetToSetup(*entry->animation, skeleton, true);
}

// Oldest entry first; each newer one blends over it by its mix share, and a
// property only the older animation keys fades to setup by the same share,
// so every property crossfades between the two animations' values.
void ApplyChain(const TrackEntry& entry, Skeleton& skeleton, bool newest) {
  ApplyOptions options;
  if (entry.mixingFrom != nullptr) {
    ApplyChain(*entry.mixingFrom, skeleton, false);
    // A mix 0.1 seconds into 0.4 gives the newer animation a share of 0.25.
    options.alpha = entry.mixDuration > 0 ? std::min(1.0f, entry.mixTime / entry.mixDuration) : 1;
    Animation_FadeToSetup(*entry.mixingFrom->animation, skeleton, options.alpha, entry.animation);
  }
  options.discrete = newest;
  Animation_Apply(*entry.animation, skeleton, entry.AnimationTime(), options);
}

}  // namespace

bool AnimationState::Apply(Skeleton& skeleton) {
  // Runs before the tracks pose, so a property that a track still keys is set again below.
  for (const Animation* animation : m_reset) Animation_ResetToSetup(*animation, skeleton);
  m_reset.clear();
  bool applied = false;
  for (auto& slot : m_tracks) {
    TrackEntry* entry = slot.get();
    if (entry == nullptr) continue;
    applied = true;
    // A mix blends from the current pose. Without the reset last frame's result would feed in: a
    // half share from 0 towards 10 would give 5, then 7.5.
    if (entry->mixingFrom != nullptr) ResetChain(entry, skeleton);
    ApplyChain(*entry, skeleton, true);
    const float time = entry->AnimationTime();
    std::vector<const TimelineKey*> keys;
    Animation_CollectEvents(*entry->animation, entry->animationLast, time, keys);
    // The next apply collects only later keys; the initial -1 lets a key at 0 fire.
    entry->animationLast = time;
    const auto& events = skeleton.data->events;
    for (const TimelineKey* key : keys) {
      if (key->eventIndex < 0 || size_t(key->eventIndex) >= events.size()) continue;
      Event event;
      event.data = events[size_t(key->eventIndex)].get();
      event.time = key->time;
      event.intValue = key->intValue;
      event.floatValue = key->floatValue;
      event.stringValue = key->stringValue;
      event.hasString = key->hasString;
      event.volume = key->volume;
      event.balance = key->balance;
      m_pending.push_back({EventType::Event, entry->trackIndex, std::move(event)});
    }
  }
  Drain();
  return applied;
}

void AnimationState::StepBack(float seconds) {
  for (auto& slot : m_tracks) {
    TrackEntry* entry = slot.get();
    if (entry == nullptr) continue;
    entry->trackTime -= seconds;
    for (TrackEntry* to = entry; to->mixingFrom != nullptr; to = to->mixingFrom.get()) {
      TrackEntry* from = to->mixingFrom.get();
      from->trackTime = std::max(0.0f, from->trackTime - from->timeScale * seconds);
      to->mixTime += seconds;
    }
    if (entry->trackTime < 0) {
      const float duration = entry->animation->duration;
      // With duration 2, a time of -0.5 becomes 1.5.
      entry->trackTime =
          entry->loop && duration > 0 ? duration - std::fmod(-entry->trackTime, duration) : 0.0f;
    }
    // Moving the mark along keeps Apply from taking the step for a wrap; the keys fire again when
    // played forwards.
    entry->animationLast = entry->AnimationTime();
  }
  // Ends the mixes this step finished and delivers their calls, without moving the times.
  Update(0);
}

void AnimationState::Drain() {
  if (m_draining) return;  // the outer drain delivers what a listener queues
  m_draining = true;
  for (size_t i = 0; i < m_pending.size(); ++i) {
    // Copied because a listener may queue more and reallocate m_pending; the loop rereads the
    // size, so those are delivered too.
    const Pending pending = m_pending[i];
    if (listener)
      listener(*this, pending.type, pending.track,
               pending.type == EventType::Event ? &pending.event : nullptr);
  }
  m_pending.clear();
  m_draining = false;
}

}  // namespace skel
