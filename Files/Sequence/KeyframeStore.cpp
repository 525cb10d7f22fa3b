/*
 * Keeps keyframes ordered by key, finds those a moving playhead touches, and lets the collector
 * and change tracking reach them. Insert and the halving searches rely on the same ascending
 * order. GetKeyframeIndexRanges splits a head move into one or two straight legs for
 * GetKeyframeIndexRange, while lookups of a single frame share SearchCovering. Change stamps
 * travel upwards: keys and curves raise their keyframe's changeIndex, and the store takes the
 * highest of its keyframes.
 */
#include "Files/Sequence/KeyframeStore.h"

#include <algorithm>

#include "Files/Code/Collector.h"
#include "Files/Code/CollectorMark.h"
#include "Files/Code/SharedPrototypes.h"
#include "Files/Sequence/AnimCurve.h"
#include "Files/Sequence/AnimCurveManager.h"
#include "Files/Sequence/KeyframeProperties.h"
#include "Files/Sequence/SequenceProperties.h"

namespace {

// Every keyframe's constructor passes the address of this pointer, so all keyframes share one
// slot.
QJObjectBase* g_pSequenceKeyframePrototype = nullptr;

}  // namespace

CKeyframeBase::CKeyframeBase() {
  m_kind = OBJECT_KIND_KEYFRAME;
  SequenceScript_Share(this, &g_pSequenceKeyframePrototype, SEQ_CLASS_KEYFRAME);
}

void Keyframe_MarkKey(CKeyframeBase* keyframe, CTrackKeyBase* key) {
  if (key != nullptr) AddGCRefObj(key, false, keyframe);
}

// Raises the keyframe's stamp and never lowers it: with a changed key at 14, a keyframe at 10
// becomes 14 and one at 20 stays.
void Keyframe_TakeKeyStamp(CKeyframeBase* keyframe, CTrackKeyBase* key, int64_t since) {
  if (key != nullptr && key->IsDirty(since))
    keyframe->changeIndex = std::max(keyframe->changeIndex, key->changeIndex);
}

// The curve is found through curveId, so an edit to a shared curve can reach each keyframe whose
// key names it.
void Keyframe_TakeCurveStamp(CKeyframeBase* keyframe, const CCurveTrackKey* key, int64_t since) {
  if (key == nullptr) return;
  CAnimCurve* curve = g_AnimCurveManager.GetCurveFromID(key->curveId);
  if (curve != nullptr && curve->IsDirty(since))
    keyframe->changeIndex = std::max(keyframe->changeIndex, curve->changeIndex);
}

void Keyframe_Barrier(CKeyframeBase* keyframe, CTrackKeyBase* key) {
  if (key != nullptr) DeterminePotentialRoot(keyframe, key);
}

// The store, not the keyframe, is reported as the holder of the curve.
void Keyframe_BarrierCurve(IKeyframeStore* store, const CCurveTrackKey* key) {
  if (key == nullptr) return;
  CAnimCurve* curve = g_AnimCurveManager.GetCurveFromID(key->curveId);
  if (curve != nullptr) DeterminePotentialRoot(store, curve);
}

IKeyframeStore::IKeyframeStore(TrackKeyKind kind) : keyKind(kind) {
  m_kind = OBJECT_KIND_KEYFRAME_STORE;
  RValue self;
  RValue_SetObject(&self, this);
  JS_GenericObjectConstructor(self, nullptr, nullptr, 0, nullptr);
  // Written after the generic constructor has run, so this is the name that stays.
  m_class = "SequenceKeyframeStore";
  KeyframeStore_AddKeyframesProperty(this);
}

IKeyframeStore::~IKeyframeStore() {
  // During a collection the keyframes are left to the collector, since deleting them here as well
  // could free one twice. At other times the store owns them.
  if (!g_fGarbageCollection) {
    for (CKeyframeBase* keyframe : keyframes) delete keyframe;
  }
  keyframes.clear();
}

bool IKeyframeStore::Mark4GC(uint32_t* bitmap, int slotCount) {
  // A false from the base ends the walk before any keyframe is added.
  if (!QJObjectBase::Mark4GC(bitmap, slotCount)) return false;
  for (CKeyframeBase* keyframe : keyframes) {
    if (keyframe != nullptr) AddGCRefObj(keyframe, false, this);
  }
  return true;
}

void IKeyframeStore::UpdateDirtiness() {
  // Taken before the loop because changeIndex rises inside it. In a store at 5 with keyframes
  // stamped 9 and 7, both are compared with 5 and the result is 9.
  const int64_t since = changeIndex;
  for (CKeyframeBase* keyframe : keyframes) {
    if (keyframe != nullptr && keyframe->IsDirty(since))
      changeIndex = std::max(changeIndex, keyframe->changeIndex);
  }
}

// An equal key goes after those already there: adding 10 to 0, 10, 10, 20 puts it at index 3. The
// change is not signalled here.
bool IKeyframeStore::Insert(CKeyframeBase* keyframe) {
  size_t at = 0;
  while (at < keyframes.size() && !(keyframes[at]->key > keyframe->key)) ++at;
  keyframes.insert(keyframes.begin() + std::ptrdiff_t(at), keyframe);
  DeterminePotentialRoot(this, keyframe);
  return true;
}

namespace {

// The last index in [0, count) whose key is at or below the limit (below it
// when not Inclusive), by halving [low, high); 0 when even the first key is
// above. Every probe lies in [0, count), whatever the keys hold.
template <bool Inclusive>
int LastKeyAtOrBelow(CKeyframeBase* const* keyframes, int count, float limit) {
  int low = 0;
  int high = count;
  // With keys 0, 10, 20, 30 and limit 20, probes 2 and 3 lead to index 2; the exclusive form
  // probes 2 and 1 and gives 1. Index 0 is never probed, so a result of 0 needs the caller's own
  // test.
  for (int probe = count / 2; probe != low; probe = (low + high) / 2) {
    const float key = keyframes[probe]->key;
    const bool above = Inclusive ? key > limit : key >= limit;
    // Selects rather than branches: the heads' positions do not repeat, so a
    // branch here is mispredicted half the time.
    high = above ? probe : high;
    low = above ? low : probe;
  }
  return low;
}

}  // namespace

// A forward move includes its low end and not its high one; a backward move does the reverse.
// Steps that meet at a frame thus do not both count a keyframe starting there. The outputs are
// written only when the result is true.
bool IKeyframeStore::GetKeyframeIndexRange(float from, float to, int& first, int& last, float direction,
                                           bool includeBoundary, float length) const {
  const int count = int(keyframes.size());
  if (count == 0) return false;
  const float lo = from < to ? from : to;
  const float hi = from < to ? to : from;
  const bool forward = direction > 0;
  const bool lowInclusive = forward || (lo == 0 && includeBoundary);
  const bool highInclusive = !forward || (hi == length && includeBoundary);

  // A keyframe's extent missing lo: it ends below it, or at it with the low
  // end exclusive.
  auto endsBeforeLow = [&](const CKeyframeBase* keyframe) {
    const float end = keyframe->key + keyframe->length;
    return end < lo || (end == lo && !lowInclusive);
  };

  const CKeyframeBase* front = keyframes.front();
  // Also settles the high search: past this test, an index of 0 really is a keyframe within the
  // limit.
  if (front->key > hi || (front->key == hi && !highInclusive)) return false;
  const CKeyframeBase* back = keyframes.back();
  if (!back->stretch && endsBeforeLow(back)) return false;

  CKeyframeBase* const* all = keyframes.data();
  // For keys 0, 10, 20 of length 5 and a forward move from 6 to 12, the search gives 0. That
  // keyframe ends at 5, so lower becomes 1; upper is 1 as well.
  int lower = LastKeyAtOrBelow<true>(all, count, lo);
  if (endsBeforeLow(all[lower])) ++lower;
  const int upper =
      highInclusive ? LastKeyAtOrBelow<true>(all, count, hi) : LastKeyAtOrBelow<false>(all, count, hi);
  // Stepping past the last keyframe makes lower equal to count, and this test returns before it
  // can serve as an index.
  if (upper < lower) return false;
  // Indexes are handed out in travel order, so a backward move has first at or above last.
  if (from > to) {
    first = upper;
    last = lower;
  } else {
    first = lower;
    last = upper;
  }
  return true;
}

// Pair 0 holds the leg up to a wrap or turn and pair 1 the leg after it. A pair that finds nothing
// stays at -1, so test each pair even when the result is true.
bool IKeyframeStore::GetKeyframeIndexRanges(int loopMode, float invSpeed, float length, float lastHeadPos,
                                            float headPos, float headDir, int* first, int* last,
                                            bool includeBoundary, bool wrapped) {
  first[0] = first[1] = last[0] = last[1] = -1;
  auto search = [&](float from, float to, int pair, float direction, bool boundary, float span) {
    return GetKeyframeIndexRange(from, to, first[pair], last[pair], direction, boundary, span);
  };
  bool found = false;
  switch (loopMode) {
    case 0:
      return search(lastHeadPos, headPos, 0, headDir, includeBoundary, length);
    case 1:
      if (headDir > 0) {
        if (lastHeadPos <= headPos && !wrapped)
          return search(lastHeadPos, headPos, 0, headDir, includeBoundary, length);
        // A head already resting on the end had that boundary included before, so the first leg is
        // skipped.
        if (!(lastHeadPos == length && includeBoundary))
          found = search(lastHeadPos, length, 0, headDir, includeBoundary, length);
        // Uses |= and not ||, so the second pair is filled even when the first leg found
        // something.
        found |= search(0, headPos, 1, headDir, includeBoundary, length);
        return found;
      }
      if (headPos <= lastHeadPos && !wrapped)
        return search(lastHeadPos, headPos, 0, headDir, includeBoundary, length);
      if (!(lastHeadPos == 0 && includeBoundary))
        found = search(lastHeadPos, 0, 0, headDir, includeBoundary, length);
      found |= search(length, headPos, 1, headDir, includeBoundary, length);
      return found;
    // With invSpeed 0.5 the threshold is 1.98. A rising head that went from 0.5 to 1.5 moved just
    // 1, so it turned at 0: the legs are 0.5 down to 0, then 0 up to 1.5.
    case 2: {
      // 99 % of one step's move: a shorter move means the head turned.
      const float threshold = invSpeed > 0 ? 0.99f / invSpeed : 0.0f;
      if (headDir > 0) {
        if (lastHeadPos <= headPos && !wrapped && headPos - lastHeadPos >= threshold)
          return search(lastHeadPos, headPos, 0, headDir, false, -1);
        // The leg before the turn runs against headDir and leaves 0 out, so a keyframe of length 0
        // at frame 0 is found by the second leg alone.
        if (!(lastHeadPos <= 0 && includeBoundary)) found = search(lastHeadPos, 0, 0, -headDir, false, -1);
        found |= search(0, headPos, 1, headDir, includeBoundary, length);
        return found;
      }
      if (headPos <= lastHeadPos && !wrapped && lastHeadPos - headPos >= threshold)
        return search(lastHeadPos, headPos, 0, headDir, false, -1);
      if (!(lastHeadPos >= length && includeBoundary))
        found = search(lastHeadPos, length, 0, -headDir, false, -1);
      found |= search(length, headPos, 1, headDir, includeBoundary, length);
      return found;
    }
    default:
      return false;
  }
}

// The start is covered and the end is not: key 10 with length 5 covers 10 but not 15. A stretched
// keyframe ignores its length and runs to the next key.
bool IKeyframeStore::Covers(int i, float frame) const {
  const CKeyframeBase* keyframe = keyframes[size_t(i)];
  if (!(keyframe->key <= frame)) return false;
  if (!keyframe->stretch) return frame < keyframe->key + keyframe->length;
  if (i + 1 == int(keyframes.size())) return true;  // a stretched last keyframe has no end
  return frame < keyframes[size_t(i) + 1]->key;
}

namespace {

// The end of keyframe i's covered range (see Covers).
float CoveredEnd(const std::vector<CKeyframeBase*>& keyframes, int i) {
  const CKeyframeBase* keyframe = keyframes[size_t(i)];
  if (!keyframe->stretch) return keyframe->key + keyframe->length;
  if (i + 1 == int(keyframes.size())) return keyframe->key;  // no end: never "exactly at length"
  return keyframes[size_t(i) + 1]->key;
}

// The covering keyframe's index, or -1; `low` receives where the halving
// stopped.
int SearchCovering(const IKeyframeStore& store, const std::vector<CKeyframeBase*>& keyframes, float frame,
                   int& low, bool (IKeyframeStore::*covers)(int, float) const) {
  // Callers use low only after a -1. It is then the last keyframe starting at or before frame, or
  // 0 when even the first starts later.
  const int count = int(keyframes.size());
  low = 0;
  int high = count;
  for (int mid = count / 2; mid != low; mid = (low + high) / 2) {
    if ((store.*covers)(mid, frame)) return mid;
    if (keyframes[size_t(mid)]->key > frame) {
      high = mid;
    } else {
      low = mid;
    }
  }
  return (store.*covers)(low, frame) ? low : -1;
}

}  // namespace

// Covered ranges leave out their end, so with length 100 a last keyframe from 80 to 100 would miss
// frame 100. The closing test gives it that frame.
int IKeyframeStore::GetKeyframeIndexAtFrame(float frame, float length) const {
  const int count = int(keyframes.size());
  if (count == 0) return -1;
  int low = 0;
  const int found = SearchCovering(*this, keyframes, frame, low, &IKeyframeStore::Covers);
  if (found >= 0) return found;
  // The end of the last keyframe belongs to it when the sequence ends there.
  if (frame == length && low == count - 1 && CoveredEnd(keyframes, low) == length) return low;
  return -1;
}

// In a gap current stays null: with ranges 10 to 20 and 30 to 40, frame 25 gives the second as
// next. Past the last range both are null.
void IKeyframeStore::GetKeyFramesAround(float frame, CKeyframeBase*& current, CKeyframeBase*& next) const {
  current = nullptr;
  next = nullptr;
  const int count = int(keyframes.size());
  if (count == 0) return;
  int low = 0;
  const int found = SearchCovering(*this, keyframes, frame, low, &IKeyframeStore::Covers);
  if (found >= 0) {
    current = keyframes[size_t(found)];
    if (found + 1 < count) next = keyframes[size_t(found) + 1];
    return;
  }
  if (keyframes[size_t(low)]->key > frame) {
    next = keyframes[size_t(low)];
  } else if (low + 1 < count) {
    next = keyframes[size_t(low) + 1];
  }
}
