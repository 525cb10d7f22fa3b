// One collection of generations 0 to g: mark from the roots (time-sliced for
// automatic collections), call "dispose" on unreachable objects that have
// one, then hand over to the sweep, compaction and statistics, which go on in
// later steps when the slice runs out (CollectorSweep.cpp).
#include <algorithm>
#include <cstring>

#include "Files/Base/Console.h"
#include "Files/Code/CollectorInternal.h"
#include "Files/Code/CollectorPacing.h"
#include "Files/Code/CollectorPrefetch.h"
#include "Files/Code/GCArrayThing.h"
#include "Files/Code/GCGeneration.h"
#include "Files/Code/QJMemory.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/SlotTable.h"
#include "Files/Code/StandardObjects.h"
#include "Files/Variable/VariableNames.h"
#include "Platform/Timing.h"

int g_MaxGen = 5;
bool g_IgnoreGen = false;
int g_objectstouched = 0;
int64_t g_GC_opt_targetframeexectime = 100;

uint32_t* g_pGCMap = nullptr;
GCRefEntry* g_pGCRefs = nullptr;
int g_numGCRefs = 0;
int g_maxGCRefs = 0;
int g_consideringGCRef = 0;

namespace {

int g_GCMapSize = 0;
int g_disposeSlotID = -1;
constexpr int kGCRefChunkSize = 32;
float g_GCminrefstotest = 0.0f;
int g_GClastnumslotobjects = -1;
constexpr float kMinRefsToTestMul = 3.0f;
constexpr float kRefsToTestBlend = 0.02f;
// Objects the open collection is expected to mark (see ExpectedMarked).
int64_t g_expectedMarked = 0;

bool IsMarked(int slot) { return (g_pGCMap[slot >> 5] & (1u << (slot & 31))) != 0; }

// Keeps the bitmap one bit per slot; new words start clear.
void SizeBitmap(int slotCapacity) {
  const int words = (slotCapacity + 31) / 32;
  if (words == g_GCMapSize) return;
  g_pGCMap = static_cast<uint32_t*>(QJRealloc(g_pGCMap, sizeof(uint32_t) * static_cast<size_t>(words)));
  if (words > g_GCMapSize) {
    std::memset(g_pGCMap + g_GCMapSize, 0, sizeof(uint32_t) * static_cast<size_t>(words - g_GCMapSize));
  }
  g_GCMapSize = words;
}

void GrowGCRefs() {
  g_maxGCRefs = g_maxGCRefs == 0 ? 1 : g_maxGCRefs * 2;
  g_pGCRefs =
      static_cast<GCRefEntry*>(QJRealloc(g_pGCRefs, sizeof(GCRefEntry) * static_cast<size_t>(g_maxGCRefs)));
}

struct SliceClock {
  int64_t start;
  int64_t deadline;
};

SliceClock StartSlice() {
  const int64_t now = Timing_Time();
  return {now, now + g_GC_opt_targetframeexectime};
}

// What the last collection of generation g marked, or, before the first, every
// live object of the range: the pace's guess at this collection's marking.
int64_t ExpectedMarked(int g, int liveCount) {
  const CGCGeneration& gen = g_GCGens[g];
  if (gen.m_lastCollection >= 0) return gen.m_touched;
  return std::min(liveCount, g_GCrangeend - g_GCrangestart);
}

// Marking the open collection still has to do: the objects expected and not
// marked yet, or at least one per queue entry.
int64_t MarkWorkLeft() {
  if (g_GCphase != GC_PHASE_MARK) return 0;
  const int64_t pending = g_numGCRefs - g_consideringGCRef;
  return std::max(g_expectedMarked - g_objectstouched, pending) * (kGCCostMarkEntry + kGCCostQueued);
}

// The objects the open collection marks: expected while it marks, counted
// once its marking is over.
int64_t MarkedEstimate() { return g_GCphase == GC_PHASE_MARK ? g_expectedMarked : g_objectstouched; }

int64_t WorkLeft() { return MarkWorkLeft() + GC_FinishWorkLeft(MarkedEstimate()); }

// Start of a new collection: counter, range, roots of the generation.
void BeginCollection(int g, int* largestRootAge) {
  std::memset(g_pGCMap, 0, sizeof(uint32_t) * static_cast<size_t>(g_GCMapSize));
  ++QJObjectBase::ms_currentCounter;
  g_GCcollectinggen = g;
  g_GCGens[g].m_traversalTime = 0;
  int start = 0x7FFFFFFF;
  int end = -1;
  for (int k = 0; k <= g; ++k) {
    start = std::min(start, static_cast<int>(g_GCGens[k].m_lowestSlot));
    end = std::max(end, g_GCGens[k].m_highestSlot + 1);
  }
  if (start >= end) start = end = 0;
  g_GCrangestart = start;
  g_GCrangeend = end;
  ResetGCRefs();
  g_GCstate = 1;
  g_objectstouched = 0;
  g_MaxGen = g;
  g_consideringGCRef = 0;
  *largestRootAge = 0;
  for (auto& element : *g_GCGens[g].m_roots) {
    QJObjectBase* root = element.key;
    if (root->m_GCgen == g) {
      *largestRootAge = std::max(*largestRootAge,
                                 static_cast<int>(QJObjectBase::ms_currentCounter - root->m_createCounter));
    }
    AddGCRefObj(root, true);
  }
}

// Entries between two stages of the prefetch pipeline in MarkQueue.
constexpr int kPrefetchStage = 16;

QJObjectBase* QueuedAt(int index) { return index < g_numGCRefs ? g_pGCRefs[index].object : nullptr; }

// Each stage reads what the one before brought in: the header's first line
// four stages ahead of the entry being marked, then the member map, its
// element array and the cells. Entries only hold objects alive now, so every
// read is valid.
// Inlined by force (see CollectorPrefetch.h).
[[gnu::always_inline]] inline void PrefetchQueueAhead(int index) {
  if (QJObjectBase* object = QueuedAt(index + 4 * kPrefetchStage)) GC_PrefetchCollectorFields(object);
  if (QJObjectBase* object = QueuedAt(index + 3 * kPrefetchStage)) GC_PrefetchMap(object);
  if (QJObjectBase* object = QueuedAt(index + 2 * kPrefetchStage)) GC_PrefetchElements(object);
  if (QJObjectBase* object = QueuedAt(index + kPrefetchStage)) GC_PrefetchCells(object);
}

// Marks from the queue; false when the slice ran out before the queue did.
// The slice ends once the step's share is done, the minimum reached and the
// clock past the deadline. The minimum counts objects looked at: an entry
// counts once plus once for each object it queued, so an array chunk that
// reads a thousand element headers weighs what it costs against the minimum
// and between clock readings; the share is charged the same way.
bool MarkQueue(bool full, int minimum, GCStepWork* work, const SliceClock& clock, int g, int slotCount) {
  int processed = 0;
  int nextReading = kGCRefChunkSize;
  while (g_consideringGCRef < g_numGCRefs) {
    const int index = g_consideringGCRef++;
    PrefetchQueueAhead(index);
    const GCRefEntry entry = g_pGCRefs[index];
    const int queuedBefore = g_numGCRefs;
    if (entry.object != nullptr) {
      // Cleared first: marking an array holder may queue it again for the
      // rest of its elements.
      entry.object->m_flags &= ~OBJECT_FLAG_IN_MARK_QUEUE;
      if (entry.valueEntry != 0) {
        static_cast<GCArrayThing*>(entry.object)->MarkElementsFrom(entry.next);
      } else {
        if (entry.ignoreGeneration != 0) g_IgnoreGen = true;
        entry.object->Mark4GC(g_pGCMap, slotCount);
        g_IgnoreGen = false;
      }
    }
    const int queued = g_numGCRefs - queuedBefore;
    processed += 1 + queued;
    work->Charge(kGCCostMarkEntry + queued * kGCCostQueued);
    if (full || processed < minimum || !work->Spent() || processed < nextReading) continue;
    nextReading = processed + kGCRefChunkSize;
    const int64_t now = Timing_Time();
    if (now > clock.deadline) {
      g_GCGens[g].m_traversalTime += now - clock.start;
      return false;
    }
  }
  return true;
}

// Calls "dispose" on unreachable objects that have one; true when any ran.
bool DisposePass(int g) {
  if (g_disposeSlotID == -1) g_disposeSlotID = Code_Variable_Find_Slot_From_Local_Name("@@Dispose@@");
  if (g_disposeSlotID < 0) return false;
  bool called = false;
  for (int slot = g_GCrangestart; slot < g_GCrangeend; ++slot) {
    if (IsMarked(slot)) continue;
    QJObjectBase* object = g_slotObjects.at(slot);
    if (object == nullptr || object->m_GCgen > g || (object->m_flags & OBJECT_FLAG_DISPOSED) != 0) continue;
    QJObjectBase* dispose = object->GetDispose();
    if (dispose == nullptr) continue;
    object->m_flags |= OBJECT_FLAG_DISPOSED;
    RValue callable;
    RValue_SetObject(&callable, dispose);
    RValue result;
    RValue_SetUndefined(&result);
    Call_RValue(object, result, callable, 0, nullptr);
    FREE_RValue(&result);
    called = true;
  }
  return called;
}

}  // namespace

void AddGCRefObj(QJObjectBase* object, bool ignoreGeneration, QJObjectBase*, bool) {
  if (object == nullptr || (object->m_flags & OBJECT_FLAG_IN_MARK_QUEUE) != 0 ||
      object->m_markCounter == QJObjectBase::ms_currentCounter ||
      (!ignoreGeneration && object->m_GCgen > g_MaxGen)) {
    return;
  }
  object->m_flags |= OBJECT_FLAG_IN_MARK_QUEUE;
  if (g_numGCRefs == g_maxGCRefs) GrowGCRefs();
  g_pGCRefs[g_numGCRefs++] = {object, 0, static_cast<uint8_t>(ignoreGeneration ? 1 : 0), 0};
}

void GC_QueueArrayRest(GCArrayThing* holder, int32_t next) {
  // Flagged as queued, so a holder deleted meanwhile leaves the queue.
  holder->m_flags |= OBJECT_FLAG_IN_MARK_QUEUE;
  if (g_numGCRefs == g_maxGCRefs) GrowGCRefs();
  g_pGCRefs[g_numGCRefs++] = {holder, 1, 0, next};
}

void AddGCRefRValue(const RValue* value, QJObjectBase* holder) {
  const uint32_t kind = value->Kind();
  if (kind == VALUE_ARRAY) {
    if (value->pRefArray != nullptr) AddGCRefObj(value->pRefArray->m_pOwner, false, holder);
  } else if (kind == VALUE_OBJECT || kind == VALUE_ACCESSOR) {
    AddGCRefObj(value->pObj, false, holder);
  }
}

void ResetGCRefs() {
  for (int i = g_consideringGCRef; i < g_numGCRefs; ++i) {
    if (g_pGCRefs[i].object != nullptr) g_pGCRefs[i].object->m_flags &= ~OBJECT_FLAG_IN_MARK_QUEUE;
  }
  g_numGCRefs = 0;
  g_consideringGCRef = 0;
}

void GC_ForgetQueued(QJObjectBase* object) {
  for (int i = g_consideringGCRef; i < g_numGCRefs; ++i) {
    if (g_pGCRefs[i].object == object) g_pGCRefs[i].object = nullptr;
  }
}

namespace {

// One call of MarkAndSweepGen; work receives the step's share once it is set.
void RunSlice(int g, int n, bool full, GCStepWork* work) {
  // Garbage of earlier sweeps goes to the thread as soon as it is idle.
  if (GC_ThreadInUse()) GC_PassWaitingIfIdle();
  const int slotCount = g_slotObjects.capacity();
  const int liveCount = g_slotObjects.liveCount();
  const int made = GC_PaceObjectsMade(liveCount);
  SizeBitmap(slotCount);
  int largestRootAge = 0;
  SliceClock clock{};
  if (g_GCstate == 0) {
    if (g < 0 || g >= GC_NUM_GENERATIONS) {
      std::memset(g_pGCMap, 0, sizeof(uint32_t) * static_cast<size_t>(g_GCMapSize));
      return;
    }
    clock = StartSlice();
    BeginCollection(g, &largestRootAge);
    g_expectedMarked = ExpectedMarked(g, liveCount);
    GC_PaceBegin(WorkLeft(), g_expectedMarked);
  } else {
    g = g_GCcollectinggen;
    clock = StartSlice();
  }
  const int64_t marked = MarkedEstimate();
  *work = full ? GCStepWork::Unbounded()
               : GCStepWork(GC_PaceShare(WorkLeft(), GC_FinishWorkPerObjectMade(marked), made));

  int minimum = 0;
  if (g_GClastnumslotobjects != -1) {
    g_GCminrefstotest = (1.0f - kRefsToTestBlend) * g_GCminrefstotest +
                        static_cast<float>(std::max(liveCount - g_GClastnumslotobjects, 0)) *
                            kMinRefsToTestMul * kRefsToTestBlend;
    minimum = static_cast<int>(g_GCminrefstotest);
  }
  g_GClastnumslotobjects = liveCount;

  if (g_GCphase != GC_PHASE_MARK) {
    GC_ContinueFinish(work, full ? -1 : clock.deadline, clock.start);
    return;
  }
  GC_CollectDynamicRoots(g);
  if (!MarkQueue(full, minimum, work, clock, g, slotCount)) return;
  g_consideringGCRef = g_numGCRefs;

  // Hand-over: the previous batch must be back before this sweep gives the
  // thread a new one. While the thread is still busy with it, this sweep's
  // objects wait, detached, for the next hand-over: waiting for the thread
  // would leave the collection open, and freeing them here would put the
  // thread's work on the steps. Only while an earlier sweep's objects wait
  // as well does the sweep free on the main thread, a bounded share per
  // step (CollectorSweep.cpp), so a thread that keeps falling behind leaves
  // no pile of garbage.
  if (!GC_ThreadInUse()) {
    if (g_TargetMultithreadedGC) g_UseMultithreadedGC = true;
  } else if (!full && !IsGCThreadDone()) {
    // A switch of the thread takes effect at the hand-over: that one waits.
    if (!g_TargetMultithreadedGC) return;
  } else if (full || !g_TargetMultithreadedGC) {
    FinishThreadBatch();
    g_UseMultithreadedGC = g_TargetMultithreadedGC;
  } else {
    GC_PassWaitingIfIdle();
  }

  g_MaxGen = 5;
  if (DisposePass(g)) {
    g_GCstate = 2;
    g_GCrangestart = g_GCrangeend = 0;
    return;
  }

  GC_BeginSweep(g, n, GC_ThreadInUse() && !full, liveCount, largestRootAge);
  if (g_GCFinishInOneStep) *work = GCStepWork::Unbounded();
  GC_ContinueFinish(work, full || g_GCFinishInOneStep ? -1 : clock.deadline, clock.start);
}

}  // namespace

void MarkAndSweepGen(int g, int n, bool full) {
  if (!g_fGarbageCollection) {
    g_fDidGC = true;
    return;
  }
  g_slotObjects.EnsureStarted();
  GCStepWork work;
  RunSlice(g, n, full, &work);
  GC_PaceStepEnd(work, g_slotObjects.liveCount());
}
