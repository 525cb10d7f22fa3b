// How much of an open collection an automatic step does. A collection's
// marking, sweep and compaction are counted in one unit, an estimate of the
// main thread's nanoseconds, and each step gets a share of the work left in
// proportion to the objects made since the step before, so the collection
// ends after about as many new objects as it is expected to mark and every
// step of a steadily allocating program does about the same work.
// A step does its share and then goes on until the slice's clock runs out,
// as marking always has; full collections have no bound.
#pragma once

#include <cstdint>

// Estimated cost of each kind of work, in nanoseconds (release build, the
// collector benchmark's graph of structs). Only their ratios steer the pace:
// a step's share is a fraction of the collection's estimated whole.
constexpr int64_t kGCCostMarkEntry = 88;    // marking a queued object
constexpr int64_t kGCCostQueued = 33;       // queuing an object (its header read)
constexpr int64_t kGCCostSweepSlot = 20;    // the sweep looking at a slot
constexpr int64_t kGCCostSweepFree = 40;    // detaching an unreachable object
constexpr int64_t kGCCostFreeOnMain = 320;  // freeing one on the main thread
constexpr int64_t kGCCostCompactSlot = 20;  // the compaction walk passing a slot
constexpr int64_t kGCCostCompactMove = 18;  // moving a survivor down

// The share of one step: work is charged as it is done.
class GCStepWork {
 public:
  // No share at all: the slice's clock alone decides.
  GCStepWork() = default;
  explicit GCStepWork(int64_t budget) : m_budget(budget) {}
  // A step that runs to the end of the collection.
  static GCStepWork Unbounded() { return GCStepWork(-1); }
  void Charge(int64_t work) { m_spent += work; }
  // Whether the share is done; never for an unbounded step.
  bool Spent() const { return m_budget >= 0 && m_spent >= m_budget; }
  int64_t budget() const { return m_budget; }
  int64_t spent() const { return m_spent; }

 private:
  int64_t m_budget = 0;
  int64_t m_spent = 0;
};

// Objects made since the last step ended (never below 0: objects freed
// outside the collector do not count against it).
int GC_PaceObjectsMade(int liveCount);
// A new collection: its estimated work and the objects it is expected to
// mark, which set how many objects may be made before it ends.
void GC_PaceBegin(int64_t work, int64_t expectedMarked);
// This step's share of the open collection, from its estimated work left,
// the work each new object adds to it (a compaction walks the objects made
// meanwhile too) and the objects made since the last step.
int64_t GC_PaceShare(int64_t workLeft, int64_t workPerObjectMade, int made);
// The step ended: what it did not spend of its share (or spent beyond it)
// carries over to the next while the collection stays open.
void GC_PaceStepEnd(const GCStepWork& work, int liveCount);
// Work the last automatic step did on its collection (estimated, as above).
int64_t GC_PaceLastStepWork();
// Forgets the open collection's pace and the last step's live count.
void GC_PaceReset();
