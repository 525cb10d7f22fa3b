// Keyframe stores: the keyframes of one track (or of a sequence's event
// lanes) sorted by frame position, each with a map from channel number to
// one key object. Also the searches over a store: which keyframes the play
// head crossed during a step (play once, loop, ping-pong) and which keyframe
// covers a frame. The searches read only inside the store whatever its keys
// hold (unsorted after a script moved a frame, NaN, infinities) and allocate
// nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "Files/Base/CHashMap.h"
#include "Files/Sequence/SequenceBase.h"
#include "Files/Sequence/TrackKeys.h"

// A channel number as a channel map's key. Channel maps hash a channel as
// channel + 1 (not the runner's integer hash): which key sits in the first
// occupied element decides the key a keyframe shows first (its sprite, its
// message, its image index), so the layout is part of the behaviour.
struct KeyChannel {
  KeyChannel() = default;
  KeyChannel(int32_t number) : channel(number) {}  // NOLINT: channel numbers convert freely
  int32_t channel = 0;
};
inline uint32_t CHashMapCalculateHash(KeyChannel key) { return static_cast<uint32_t>(key.channel) + 1u; }
inline bool CHashMapCompareKeys(KeyChannel a, KeyChannel b) { return a.channel == b.channel; }

// One element at first, doubling as keys arrive.
template <typename K>
using ChannelMap = CHashMap<KeyChannel, K*, 0>;

// What every keyframe has, whatever its key class.
class CKeyframeBase : public CSequenceBaseClass {
 protected:
  CKeyframeBase();

 public:
  // The key object in the first occupied element of the channel map, or null.
  virtual CTrackKeyBase* FirstKey() = 0;
  // The key object under that channel, or null.
  virtual CTrackKeyBase* KeyAt(int32_t channel) = 0;
  // The key class the channel map holds, and whether a key is of it.
  virtual TrackKeyKind KeyKind() const = 0;
  virtual bool AcceptsKey(const CTrackKeyBase* key) const = 0;
  // Every key of the channel map, in map order.
  virtual void CollectKeys(std::vector<CTrackKeyBase*>& out) = 0;
  // Empties the channel map (it keeps its capacity) and inserts the keys in
  // order, each under its channel then; every key must be accepted.
  virtual void ReplaceKeys(CTrackKeyBase* const* keys, int count) = 0;

  float key = 0;     // frame position
  float length = 0;  // in frames
  bool stretch = false;
  bool disabled = false;
};

template <typename K>
class Keyframe : public CKeyframeBase {
 public:
  Keyframe() : channels(new ChannelMap<K>()) {}
  // Frees the map, not the key objects (they are collected).
  ~Keyframe() override { delete channels; }

  bool Mark4GC(uint32_t* bitmap, int slotCount) override;
  void UpdateDirtiness() override;
  CTrackKeyBase* FirstKey() override { return First(); }
  CTrackKeyBase* KeyAt(int32_t channel) override { return Find(channel); }
  TrackKeyKind KeyKind() const override { return K::kKind; }
  bool AcceptsKey(const CTrackKeyBase* key) const override { return dynamic_cast<const K*>(key) != nullptr; }
  void CollectKeys(std::vector<CTrackKeyBase*>& out) override {
    for (auto& element : *channels) out.push_back(element.value);
  }
  void ReplaceKeys(CTrackKeyBase* const* keys, int count) override {
    channels->Clear();
    for (int i = 0; i < count; ++i) {
      auto* key = static_cast<K*>(keys[i]);
      channels->Insert(key->channel, key);
      Keyframe_Barrier(this, key);
    }
  }

  K* First() {
    for (auto& element : *channels) return element.value;
    return nullptr;
  }
  K* Find(int32_t channel) {
    K** found = channels->Find(channel);
    return found != nullptr ? *found : nullptr;
  }
  // Write barrier from the keyframe to every key of the map.
  void ResolveChannelLinkage();
  // Frees the own map and takes this one (never null).
  void AdoptChannels(ChannelMap<K>* map) {
    delete channels;
    channels = map;
  }

  ChannelMap<K>* channels;
};

template <typename K>
class CKeyFrameStore;

// The interface of every store: the keyframes themselves (their common part)
// and the searches, which do not depend on the key class.
class IKeyframeStore : public CSequenceBaseClass {
 protected:
  explicit IKeyframeStore(TrackKeyKind kind);

 public:
  // Without the collector also deletes the keyframes.
  ~IKeyframeStore() override;

  bool Mark4GC(uint32_t* bitmap, int slotCount) override;
  void UpdateDirtiness() override;

  virtual int32_t getKeyframeCount() const { return int32_t(keyframes.size()); }
  // The keyframes crossed by the head in one step into pairs 0 and 1 (each of
  // first and last points to two values; -1 marks a pair not filled).
  virtual bool GetKeyframeIndexRanges(int loopMode, float invSpeed, float length, float lastHeadPos,
                                      float headPos, float headDir, int* first, int* last,
                                      bool includeBoundary, bool wrapped);

  // The keyframes crossed from `from` to `to`: first and last in the
  // direction of travel, written only when the answer is true.
  bool GetKeyframeIndexRange(float from, float to, int& first, int& last, float direction,
                             bool includeBoundary, float length) const;
  // The keyframe covering the frame (a stretched keyframe reaches the next
  // key, the last one without end), or -1.
  int GetKeyframeIndexAtFrame(float frame, float length) const;
  // The keyframe covering the frame and the one after it (null when there is
  // none). Nothing covering: current is null and next the first keyframe
  // after the frame.
  void GetKeyFramesAround(float frame, CKeyframeBase*& current, CKeyframeBase*& next) const;

  // The store's keys are of this class; a store read as another is null.
  template <typename K>
  CKeyFrameStore<K>* As();

  TrackKeyKind keyKind;
  // Sorted by key while keyframes are only added through AddKeyframeCommon.
  std::vector<CKeyframeBase*> keyframes;

 protected:
  // Inserts the keyframe at its sorted place; false when the key exists.
  bool Insert(CKeyframeBase* keyframe);
  // Whether keyframe i covers the frame.
  bool Covers(int i, float frame) const;
};

template <typename K>
class CKeyFrameStore : public IKeyframeStore {
 public:
  CKeyFrameStore() : IKeyframeStore(K::kKind) {}

  Keyframe<K>* Get(int index) const { return static_cast<Keyframe<K>*>(keyframes[size_t(index)]); }
  // The keyframe covering the position (GetKeyframeIndexAtFrame), or null.
  Keyframe<K>* GetKeyframeAtFrame(float position, float length) const {
    const int index = GetKeyframeIndexAtFrame(position, length);
    return index >= 0 ? Get(index) : nullptr;
  }

  // Adds a keyframe at `key` holding the map's keys: false (the caller keeps
  // the map) when a keyframe already sits at exactly that key.
  bool AddKeyframeCommon(float key, float length, bool stretch, bool disabled, ChannelMap<K>* channels);
  // As AddKeyframeCommon; curve keys also get the write barrier to the table
  // curves they name.
  bool AddKeyframe(float key, float length, bool stretch, bool disabled, ChannelMap<K>* channels);
};

template <typename K>
CKeyFrameStore<K>* IKeyframeStore::As() {
  return keyKind == K::kKind ? static_cast<CKeyFrameStore<K>*>(this) : nullptr;
}

// Queues the key for marking from the keyframe (null is skipped).
void Keyframe_MarkKey(CKeyframeBase* keyframe, CTrackKeyBase* key);
// Raises the keyframe's stamp to the key's when the key changed after since.
void Keyframe_TakeKeyStamp(CKeyframeBase* keyframe, CTrackKeyBase* key, int64_t since);
// The same for the table curve a curve key names by id (its own embedded
// curve is not consulted).
void Keyframe_TakeCurveStamp(CKeyframeBase* keyframe, const CCurveTrackKey* key, int64_t since);
// Write barrier from the keyframe to the key (null is skipped).
void Keyframe_Barrier(CKeyframeBase* keyframe, CTrackKeyBase* key);
// Write barrier from the store to the table curve a key names by id.
void Keyframe_BarrierCurve(IKeyframeStore* store, const CCurveTrackKey* key);

template <typename K>
bool Keyframe<K>::Mark4GC(uint32_t* bitmap, int slotCount) {
  if (!QJObjectBase::Mark4GC(bitmap, slotCount)) return false;
  for (auto& element : *channels) Keyframe_MarkKey(this, element.value);
  return true;
}

template <typename K>
void Keyframe<K>::UpdateDirtiness() {
  const int64_t since = changeIndex;
  for (auto& element : *channels) {
    // A key changed by a script is stamped like a curve it names.
    if constexpr (K::kKind == TrackKeyKind::Real || K::kKind == TrackKeyKind::AudioEffect) {
      Keyframe_TakeCurveStamp(this, element.value, since);
    }
    Keyframe_TakeKeyStamp(this, element.value, since);
  }
}

template <typename K>
void Keyframe<K>::ResolveChannelLinkage() {
  for (auto& element : *channels) Keyframe_Barrier(this, element.value);
}

template <typename K>
bool CKeyFrameStore<K>::AddKeyframeCommon(float key, float length, bool stretch, bool disabled,
                                          ChannelMap<K>* channels) {
  for (const CKeyframeBase* keyframe : keyframes) {
    if (keyframe->key == key) return false;
  }
  auto* keyframe = new Keyframe<K>();
  keyframe->key = key;
  keyframe->length = length;
  keyframe->stretch = stretch;
  keyframe->disabled = disabled;
  if (channels != nullptr) keyframe->AdoptChannels(channels);
  keyframe->ResolveChannelLinkage();
  Insert(keyframe);
  keyframe->SignalChange();
  SignalChange();
  return true;
}

template <typename K>
bool CKeyFrameStore<K>::AddKeyframe(float key, float length, bool stretch, bool disabled,
                                    ChannelMap<K>* channels) {
  if (!AddKeyframeCommon(key, length, stretch, disabled, channels)) return false;
  if constexpr (K::kKind == TrackKeyKind::Real) {
    if (channels != nullptr) {
      for (auto& element : *channels) Keyframe_BarrierCurve(this, element.value);
    }
  }
  return true;
}
