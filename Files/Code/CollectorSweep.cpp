// The part of a collection after its marking: the sweep of the unmarked
// objects, the merge of the young root sets, the compaction and promotion of
// the survivors and the statistics. Each goes in slices that stop once the
// step's share of work is done and the clock is past the deadline, so a large
// heap spreads this work over several steps; the collection stays open
// (g_GCstate 1) until the last slice, and its slot range stays closed to new
// objects until then.
#include <algorithm>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Code/CollectorInternal.h"
#include "Files/Code/CollectorPrefetch.h"
#include "Files/Code/GCGeneration.h"
#include "Files/Code/QJMemory.h"
#include "Files/Code/SlotTable.h"
#include "Platform/Timing.h"

int g_GCphase = GC_PHASE_MARK;
bool g_GCFinishInOneStep = false;

namespace {

// Slots handled between two clock readings (a fully marked word counts once).
constexpr int kSlotsPerClockRead = 64;
// How far ahead of the sweep and the compaction walk an object's header
// (its first line) is asked for: both read it for nearly every object they
// pass.
constexpr int kSlotsAhead = 16;
// A sweep that frees on the main thread does so this many objects at a time,
// so the clock sees what the freeing costs.
constexpr int kFreeChunk = 32;
// An object freed here counts as this many slots between clock readings.
constexpr int64_t kFreeWeight = kGCCostFreeOnMain / kGCCostSweepSlot;

struct FinishState {
  int generation = 0;
  int collection = 0;
  bool toThread = false;
  int liveAtStart = 0;
  int largestRootAge = 0;
  // The collected range [rangeStart, rangeEnd) and the sweep's place in it.
  int rangeStart = 0;
  int rangeEnd = 0;
  int sweepSlot = 0;
  int met = 0;
  int survivors = 0;
  // Compaction over [low, high]: walk is the next slot to look at, cursor the
  // slot of the last object placed.
  bool compact = false;
  int low = 0;
  int high = -1;
  int walk = 0;
  int cursor = -1;
};

FinishState g_finish;

bool IsMarked(int slot) { return (g_pGCMap[slot >> 5] & (1u << (slot & 31))) != 0; }

// The clock is read every kSlotsPerClockRead slots once the step's share is
// done, and sooner while the slice frees on the main thread: an object freed
// there weighs kFreeWeight slots (its members and memory are read cold), and
// is charged to the share at that cost. Never passed without a deadline.
class SliceDeadline {
 public:
  SliceDeadline(int64_t deadline, GCStepWork* work) : m_deadline(deadline), m_work(work) {}
  // Before the next slot: whether the slice ends here.
  bool Passed() {
    ++m_sinceReading;
    return Due();
  }
  void Charge(int64_t work) { m_work->Charge(work); }
  bool Freed(int objects) {
    m_work->Charge(objects * kGCCostFreeOnMain);
    m_sinceReading += static_cast<int64_t>(objects) * kFreeWeight;
    return Due();
  }

 private:
  int64_t m_deadline;
  GCStepWork* m_work;
  int64_t m_sinceReading = 0;

  bool Due() {
    if (m_deadline < 0 || !m_work->Spent() || m_sinceReading < kSlotsPerClockRead) return false;
    m_sinceReading = 0;
    return Timing_Time() > m_deadline;
  }
};

// Array holders the sweep under way freed on the main thread: deleted when it
// ends, after every object it frees has dropped its references.
GCContext g_sweepHolders;

// Objects freed on the main thread at the end of a sweep slice.
class FreeNowList {
 public:
  FreeNowList() = default;
  FreeNowList(const FreeNowList&) = delete;
  FreeNowList& operator=(const FreeNowList&) = delete;
  ~FreeNowList() {
    Flush();
    QJFree(m_objects);
  }
  void Flush() {
    if (m_count > 0) FreeDetachedKeepingHolders(m_objects, m_count, &g_sweepHolders);
    m_count = 0;
  }
  int count() const { return m_count; }
  void Add(QJObjectBase* object) {
    if (m_count == m_capacity) {
      m_capacity = m_capacity == 0 ? 64 : m_capacity * 2;
      m_objects = static_cast<QJObjectBase**>(
          QJRealloc(m_objects, sizeof(QJObjectBase*) * static_cast<size_t>(m_capacity)));
    }
    m_objects[m_count++] = object;
  }

 private:
  QJObjectBase** m_objects = nullptr;
  int m_count = 0;
  int m_capacity = 0;
};

// Whether the sweep of a collection that gives its objects to the thread
// (toThread) does so now: while an earlier sweep's objects still wait behind
// the busy thread, it frees on the main thread instead.
bool SweepGivesToThread(bool toThread) { return toThread && GC_ThreadInUse() && !GC_EndedSweepWaiting(); }

// Estimated work of sweeping an unreachable object.
int64_t SweepFreeWork(bool toThread) {
  return SweepGivesToThread(toThread) ? kGCCostSweepFree : kGCCostSweepFree + kGCCostFreeOnMain;
}

// Frees one unmarked object of the collected generations.
void SweepObject(QJObjectBase* object, bool toThread, FreeNowList* now) {
  // Cleared as well, so nothing on the thread looks at the root sets.
  if ((object->m_flags & OBJECT_FLAG_IN_ROOT_SET) != 0) {
    RemoveGCRoot(object);
    object->m_flags &= ~OBJECT_FLAG_IN_ROOT_SET;
  }
  object->PreFree();
  g_slotObjects.releaseSlot(object->m_slot);
  object->m_slot = -1;
  // Instances leave engine lists in their destructor and objects with flat
  // members would drop string counts on the thread: both finish here.
  if (toThread && object->m_kind != OBJECT_KIND_INSTANCE && object->m_qjvars == nullptr) {
    AddObjectToGCFreeList(object);
  } else {
    now->Add(object);
  }
}

// Sweeps until the range is done (true) or the deadline passes.
bool SweepSlice(SliceDeadline* deadline) {
  FinishState& f = g_finish;
  CGCGeneration& gen = g_GCGens[f.generation];
  // What goes to the thread of the whole sweep is one batch, handed over
  // when it ends and the thread is idle: the thread deletes the array holders
  // of a batch before it frees the next, and an object of a later batch may
  // still refer to their arrays. While an earlier sweep's objects still wait
  // behind the busy thread, the slice frees on the main thread instead, its
  // cost counted against the deadline; once they are handed over, the rest
  // of the sweep goes to the thread again.
  const bool toThread = SweepGivesToThread(f.toThread);
  FreeNowList now;
  bool done = true;
  while (f.sweepSlot < f.rangeEnd && f.met < f.liveAtStart) {
    if (deadline->Passed()) {
      done = false;
      break;
    }
    if (now.count() == kFreeChunk) {
      now.Flush();
      if (deadline->Freed(kFreeChunk)) {
        done = false;
        break;
      }
    }
    const int slot = f.sweepSlot;
    deadline->Charge(kGCCostSweepSlot);
    if ((slot & 31) == 0 && slot + 32 <= f.rangeEnd && g_pGCMap[slot >> 5] == 0xFFFFFFFFu) {
      f.met += 32;
      f.survivors += 32;
      f.sweepSlot += 32;
      continue;
    }
    ++f.sweepSlot;
    if (slot + kSlotsAhead < f.rangeEnd && !IsMarked(slot + kSlotsAhead)) {
      if (QJObjectBase* ahead = g_slotObjects.at(slot + kSlotsAhead)) GC_PrefetchCollectorFields(ahead);
    }
    if (IsMarked(slot)) {
      ++f.met;
      ++f.survivors;
      continue;
    }
    QJObjectBase* object = g_slotObjects.at(slot);
    if (object == nullptr) continue;
    ++f.met;
    if (object->m_GCgen > f.generation) continue;
    if (object->m_slot != slot) {
      dbg_csol->Output("Entry in wrong slot - entry = %d, actual = %d\n", object->m_slot, slot);
      continue;
    }
    SweepObject(object, toThread, &now);
    deadline->Charge(kGCCostSweepFree);
    ++gen.m_freed;
  }
  deadline->Charge(now.count() * kGCCostFreeOnMain);
  now.Flush();
  if (!done) return false;
  if (f.toThread && GC_ThreadInUse()) {
    GC_EndSweepBatch();
  } else if (f.toThread) {
    FreeWaitingObjectsNow();
  }
  GC_DeleteHoldersAfterBatch(&g_sweepHolders);
  return true;
}

// The roots of each generation the collection promotes move up with it.
// Objects made while the collection was open keep their generation, and so
// their place in its root set.
void MergeRootSetsUp(int g) {
  std::vector<QJObjectBase*> kept;
  for (int k = g - 2; k >= 0; --k) {
    kept.clear();
    for (auto& element : *g_GCGens[k].m_roots) {
      if (GC_MadeDuringCollection(element.key)) {
        kept.push_back(element.key);
      } else {
        g_GCGens[k + 1].AddRoot(element.key);
      }
    }
    g_GCGens[k].ClearRoots();
    for (QJObjectBase* object : kept) g_GCGens[k].AddRoot(object);
  }
}

// After the sweep: merges the young root sets and decides on compaction. The
// promotion that goes with the merge happens during the compaction walk; until
// the walk reaches an object, GC_PromotedGeneration gives the barrier the
// generation the object is about to have.
void BeginCompaction() {
  FinishState& f = g_finish;
  const int g = f.generation;
  if (g > 1) MergeRootSetsUp(g);
  f.compact =
      g >= 2 || (f.survivors > 0 &&
                 f.rangeStart<f.rangeEnd&& static_cast<double>(f.rangeEnd - f.rangeStart) / f.survivors> 2.0);
  if (!f.compact) return;
  int low = 0x7FFFFFFF;
  int high = -1;
  for (int k = 0; k <= g; ++k) {
    low = std::min(low, static_cast<int>(g_GCGens[k].m_lowestSlot));
    high = std::max(high, static_cast<int>(g_GCGens[k].m_highestSlot));
    g_GCGens[k].m_lowestSlot = 0x7FFFFFFF;
    g_GCGens[k].m_highestSlot = -1;
  }
  high = std::min(high, g_slotObjects.capacity() - 1);
  f.low = low;
  f.high = high;
  f.walk = low;
  f.cursor = low - 1;
  // Objects made meanwhile stay out of the slots the walk fills.
  if (low <= high) {
    g_GCrangestart = low;
    g_GCrangeend = high + 1;
  } else {
    g_GCrangestart = g_GCrangeend = 0;
  }
}

// Highest slot of an object of the collected generations; during the walk
// only objects made since it began can lie above the walk's end.
int HighestCollectedSlot(int g) {
  int high = -1;
  for (int k = 0; k <= g; ++k) high = std::max(high, static_cast<int>(g_GCGens[k].m_highestSlot));
  return std::min(high, g_slotObjects.capacity() - 1);
}

// Compacts until the walk is done (true) or the deadline passes.
bool CompactSlice(SliceDeadline* deadline) {
  FinishState& f = g_finish;
  const int g = f.generation;
  for (;;) {
    while (f.walk <= f.high) {
      if (deadline->Passed()) return false;
      const int slot = f.walk++;
      deadline->Charge(kGCCostCompactSlot);
      if (QJObjectBase* ahead = g_slotObjects.at(slot + kSlotsAhead)) GC_PrefetchCollectorFields(ahead);
      QJObjectBase* object = g_slotObjects.at(slot);
      if (object == nullptr) continue;
      if (object->m_GCgen < g - 1 && !GC_MadeDuringCollection(object)) ++object->m_GCgen;
      int target = f.cursor + 1;
      while (target < slot && g_slotObjects.at(target) != nullptr) ++target;
      if (target < slot) {
        deadline->Charge(kGCCostCompactMove);
        g_slotObjects.moveSlot(slot, target);
        object->m_slot = target;
      }
      f.cursor = object->m_slot;
      g_GCGens[object->m_GCgen].UpdateRange(object->m_slot);
    }
    // Objects made while the walk was spread over steps were kept above it:
    // left there, every later collection's range would start above them and
    // the slot table would creep upwards without end. The walk takes them in
    // too, and the range stays closed above its new end.
    const int top = HighestCollectedSlot(g);
    if (top <= f.high) break;
    // What the walk placed lies at or below the cursor; the new objects
    // above raise the ranges again as the walk places them.
    for (int k = 0; k <= g; ++k) {
      g_GCGens[k].m_highestSlot = std::min(g_GCGens[k].m_highestSlot, static_cast<int32_t>(f.cursor));
    }
    f.high = top;
    g_GCrangeend = top + 1;
  }
  const int capacity = g_slotObjects.capacity();
  if (f.cursor < capacity) g_slotObjects.resetFreeRanges(std::max(f.cursor, 0), capacity - 1);
  return true;
}

void RecordStatistics(int g, int n, int largestRootAge, int64_t sliceStart) {
  CGCGeneration& gen = g_GCGens[g];
  if (gen.m_lastCollection == -1) {
    gen.m_referenceTouched = g_objectstouched;
    gen.m_referenceFreed = gen.m_freed;
    gen.m_referenceGeneration = g;
  } else if (gen.m_lastCollection + 1 < n) {
    gen.m_referenceGeneration = g;
    for (int k = g + 1; k < GC_NUM_GENERATIONS; ++k) {
      if (g_GCGens[k].m_lastCollection <= gen.m_lastCollection) continue;
      gen.m_referenceTouched = g_objectstouched;
      gen.m_referenceEfficiency = g_objectstouched > 0
                                      ? static_cast<float>(gen.m_freed) / static_cast<float>(g_objectstouched)
                                      : 4096.0f;
      gen.m_referenceRootAge = gen.m_rootAge;
      gen.m_referenceGeneration = k;
    }
  }
  gen.m_rootAge = largestRootAge;
  gen.m_lastCollection = n;
  gen.m_touched = g_objectstouched;
  gen.m_traversalTime += Timing_Time() - sliceStart;
}

// A compaction walk over slots, counted as if every one held an object to
// move: the estimate errs towards ending the collection early.
int64_t CompactionWork(int64_t slots) { return slots * (kGCCostCompactSlot + kGCCostCompactMove); }

// Whether the sweep of a range of the collection of g is expected to end in
// a compaction (BeginCompaction's rule). Some marked objects lie outside the
// range, so the survivors in it are known only when the sweep ends: a range
// near twice the marked objects counts as compacting already.
bool CompactionExpected(int g, int64_t range, int64_t marked) { return g >= 2 || 10 * range > 19 * marked; }

// CompactionExpected for the open collection while it marks or sweeps.
bool OpenCollectionCompacts(int64_t marked) {
  if (g_GCphase == GC_PHASE_MARK) {
    return CompactionExpected(g_GCcollectinggen, g_GCrangeend - g_GCrangestart, marked);
  }
  return CompactionExpected(g_finish.generation, g_finish.rangeEnd - g_finish.rangeStart, marked);
}

// A slice that ran out of time: the collection stays open.
bool SliceEnded(int64_t sliceStart) {
  g_GCGens[g_finish.generation].m_traversalTime += Timing_Time() - sliceStart;
  return false;
}

}  // namespace

void GC_BeginSweep(int generation, int collectionNumber, bool toThread, int liveAtStart, int largestRootAge) {
  FinishState& f = g_finish;
  f = FinishState{};
  f.generation = generation;
  f.collection = collectionNumber;
  f.toThread = toThread;
  f.liveAtStart = liveAtStart;
  f.largestRootAge = largestRootAge;
  f.rangeStart = g_GCrangestart;
  f.rangeEnd = g_GCrangeend;
  f.sweepSlot = g_GCrangestart;
  g_GCGens[generation].m_freed = 0;
  g_GCphase = GC_PHASE_SWEEP;
}

bool GC_ContinueFinish(GCStepWork* work, int64_t deadlineTime, int64_t sliceStart) {
  FinishState& f = g_finish;
  SliceDeadline deadline(deadlineTime, work);
  if (g_GCphase == GC_PHASE_SWEEP) {
    if (!SweepSlice(&deadline)) return SliceEnded(sliceStart);
    BeginCompaction();
    g_GCphase = GC_PHASE_COMPACT;
  }
  if (f.compact && !CompactSlice(&deadline)) return SliceEnded(sliceStart);
  RecordStatistics(f.generation, f.collection, f.largestRootAge, sliceStart);
  g_GCphase = GC_PHASE_MARK;
  g_GCrangestart = g_GCrangeend = 0;
  g_GCstate = 0;
  g_fDidGC = true;
  return true;
}

int64_t GC_FinishWorkLeft(int64_t marked) {
  const FinishState& f = g_finish;
  if (g_GCstate != 1) return 0;
  if (g_GCphase == GC_PHASE_MARK) {
    // Every live object of the range not marked is freed (objects made
    // meanwhile count too: an overestimate).
    const int64_t range = g_GCrangeend - g_GCrangestart;
    const int64_t live = std::min<int64_t>(range, g_slotObjects.liveCount());
    const int64_t freed = std::max<int64_t>(live - marked, 0);
    return range * kGCCostSweepSlot + freed * SweepFreeWork(GC_ThreadInUse()) +
           (OpenCollectionCompacts(marked) ? CompactionWork(range) : 0);
  }
  if (g_GCphase == GC_PHASE_SWEEP) {
    // The objects the sweep has still to meet that are not survivors.
    const int64_t left = f.rangeEnd - f.sweepSlot;
    const int64_t survivorsLeft = std::max<int64_t>(marked - f.survivors, 0);
    const int64_t freed = std::clamp<int64_t>(f.liveAtStart - f.met - survivorsLeft, 0, left);
    return left * kGCCostSweepSlot + freed * SweepFreeWork(f.toThread) +
           (OpenCollectionCompacts(marked) ? CompactionWork(f.rangeEnd - f.rangeStart) : 0);
  }
  if (!f.compact) return 0;
  // Objects made since the walk began lie above its end; it takes them in.
  return CompactionWork(
      std::max<int64_t>(std::max(f.high, HighestCollectedSlot(f.generation)) - f.walk + 1, 0));
}

int64_t GC_FinishWorkPerObjectMade(int64_t marked) {
  // Once the walk is under way they count in the work left.
  if (g_GCstate != 1 || g_GCphase == GC_PHASE_COMPACT) return 0;
  return OpenCollectionCompacts(marked) ? CompactionWork(1) : 0;
}

int GC_PromotedGeneration(const QJObjectBase* object) {
  const int generation = object->m_GCgen;
  const FinishState& f = g_finish;
  if (g_GCstate != 1 || g_GCphase != GC_PHASE_COMPACT || !f.compact) return generation;
  const bool ahead = object->m_slot >= f.walk && object->m_slot <= f.high;
  return ahead && generation < f.generation - 1 && !GC_MadeDuringCollection(object) ? generation + 1
                                                                                    : generation;
}

bool GC_IsBeingSwept(const QJObjectBase* object) {
  const FinishState& f = g_finish;
  return object != nullptr && g_GCstate == 1 && g_GCphase == GC_PHASE_SWEEP &&
         object->m_slot >= f.sweepSlot && object->m_slot < f.rangeEnd &&
         object->m_markCounter != QJObjectBase::ms_currentCounter && object->m_GCgen <= f.generation;
}
