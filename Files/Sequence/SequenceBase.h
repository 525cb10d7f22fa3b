// The base of every collected object of the sequence subsystem (sequences,
// tracks, keyframes, animation curves, channels and points) and its change
// tracking. One global counter moves forward by one per stamp; each object
// keeps the stamp of its last change (changeIndex) and the counter value at
// which it last brought that stamp up to date (lastCheckedIndex). Caches
// built from sequence data ask their sources IsDirty(stamp of the build), and
// while the counter has not moved the answer costs one comparison.
// Main thread only, except ThreadFree on the collector's freeing thread.
#pragma once

#include <cstdint>

#include "Files/Code/QJObjectBase.h"

// Object kinds of the sequence classes (m_kind).
enum : int32_t {
  OBJECT_KIND_SEQUENCE = 8,
  OBJECT_KIND_SEQUENCE_INSTANCE = 9,
  OBJECT_KIND_SEQUENCE_TRACK = 10,
  OBJECT_KIND_ANIMCURVE = 11,
  OBJECT_KIND_ANIMCURVE_CHANNEL = 12,
  OBJECT_KIND_ANIMCURVE_POINT = 13,
  OBJECT_KIND_KEYFRAME_STORE = 14,
  OBJECT_KIND_KEYFRAME = 15,
  OBJECT_KIND_TRACK_KEY = 16,
  OBJECT_KIND_TRACK_EVAL_NODE = 18,
};

// The change counter: the next stamp to hand out. 64 bits, so it cannot run
// over in any realistic run (a 32-bit counter would break every comparison
// after 2^31 stamps). Starts at 1.
extern int64_t g_CurrSeqObjChangeIndex;
// The next track id; starts at 0, never reused.
extern int32_t g_CurrTrackID;

int64_t GetCurrSeqObjChangeIndex();
// The counter's current value; the counter then moves on by one.
int64_t GetNextSeqObjChangeIndex();
int32_t GetTrackID();
// Back to the start-up values (a game restart, and tests).
void SequenceBase_ResetCounters();

// Only subclasses are made: a kind-0 object would be recycled by the
// collector as a plain struct after its own Free deleted it.
class CSequenceBaseClass : public QJObjectBase {
 protected:
  // Takes a slot in the object table (main thread) and a stamp; kind 0
  // until the subclass sets its own.
  CSequenceBaseClass();

 public:
  // Gives the slot back when the object still holds one (deleted directly
  // while the collector is off).
  ~CSequenceBaseClass() override;

  void Free(bool keepMap) override;
  void ThreadFree(bool keepMap, GCContext* context) override;

  // Raises changeIndex to the newest stamp among what this object depends
  // on. Nothing in the base.
  virtual void UpdateDirtiness();
  // Whether the object changed after `since`; runs UpdateDirtiness at most
  // once per counter value.
  virtual bool IsDirty(int64_t since);
  // Takes a new stamp: changeIndex becomes greater than every stamp before.
  virtual void SignalChange();

  int64_t changeIndex = 0;
  int64_t lastCheckedIndex = 0;
};

// The path of sequence objects being visited: a growable stack of object
// pointers owned by the stack.
class CSeqStack {
 public:
  CSeqStack() = default;
  ~CSeqStack();
  CSeqStack(const CSeqStack&) = delete;
  CSeqStack& operator=(const CSeqStack&) = delete;

  // Doubles the capacity (from 1) when full, then appends.
  void Push(QJObjectBase* item);
  // Drops the top item; nothing when empty.
  void Pop();

  int32_t count = 0;
  int32_t capacity = 0;
  QJObjectBase** items = nullptr;
};
extern CSeqStack g_SeqStack;

// A copy of the stack's items at one moment: the key of per-path maps. Only
// meaningful while the objects it names live.
class CSeqStackSnapshot {
 public:
  CSeqStackSnapshot() = default;
  explicit CSeqStackSnapshot(const CSeqStack& stack);
  CSeqStackSnapshot(const CSeqStackSnapshot& other);
  CSeqStackSnapshot& operator=(const CSeqStackSnapshot& other);
  ~CSeqStackSnapshot();

  int32_t count = 0;
  QJObjectBase** items = nullptr;
};

// The hash map's key operations for snapshots: 0 for an empty snapshot; equal
// when the same objects stand in the same order.
uint32_t CHashMapCalculateHash(const CSeqStackSnapshot& key);
bool CHashMapCompareKeys(const CSeqStackSnapshot& a, const CSeqStackSnapshot& b);
