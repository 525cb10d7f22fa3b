// State shared by the collector's files (barrier, driver, mark and sweep,
// thread hand-over). Nothing outside the collector includes it.
#pragma once

#include <atomic>
#include <cstdint>

#include "Files/Base/GCContext.h"
#include "Files/Code/Collector.h"
#include "Files/Code/CollectorMark.h"
#include "Files/Code/CollectorPacing.h"
#include "Files/Code/QJObjectBase.h"

void MarkAndSweepGen(int generation, int collectionNumber, bool full);

// The mark bitmap: one bit per slot, set for objects marked in this collection.
extern uint32_t* g_pGCMap;

// What an open collection (g_GCstate 1) is doing. Marking is sliced; once it
// ends, the sweep and the compaction with its promotion go on in later steps
// too, so no automatic step does more than about one slice of work.
enum GCPhase : int {
  GC_PHASE_MARK = 0,
  GC_PHASE_SWEEP = 1,
  GC_PHASE_COMPACT = 2,
};
extern int g_GCphase;
// Test switch: sweep, root-set merge and compaction run to their end in the
// step where marking ends (the collector's behaviour before they were sliced).
extern bool g_GCFinishInOneStep;

// Starts the sweep of the collection whose marking just ended; the freed
// objects go to the collector thread when toThread is set.
void GC_BeginSweep(int generation, int collectionNumber, bool toThread, int liveAtStart, int largestRootAge);
// Runs the sweep, merge, compaction and statistics of the open collection
// until they end (true; the collection is closed) or, once the step's share
// of work is done, the clock passes the deadline (false). A deadline below 0
// means no bound.
bool GC_ContinueFinish(GCStepWork* work, int64_t deadline, int64_t sliceStart);
// Estimated work (see CollectorPacing.h) the open collection has left after
// its marking, with marked the objects its marking finds.
int64_t GC_FinishWorkLeft(int64_t marked);
// Work each object made now adds to the open collection: a compaction,
// expected or under way, walks the objects made meanwhile too.
int64_t GC_FinishWorkPerObjectMade(int64_t marked);
// Whether the open collection has passed its marking.
inline bool GC_Finishing() { return g_GCstate == 1 && g_GCphase != GC_PHASE_MARK; }
// Objects made while the open collection runs were never part of it: they
// survive it and keep their generation.
inline bool GC_MadeDuringCollection(const QJObjectBase* object) {
  return g_GCstate == 1 && object->m_createCounter == QJObjectBase::ms_currentCounter;
}
// Generation object has after the promotion under way (its own outside one).
int GC_PromotedGeneration(const QJObjectBase* object);

// The mark queue.
// An entry with valueEntry set continues the marking of an array holder's
// elements from index next (see GC_QueueArrayRest).
struct GCRefEntry {
  QJObjectBase* object;
  uint8_t valueEntry;
  uint8_t ignoreGeneration;
  int32_t next;
};
extern GCRefEntry* g_pGCRefs;
extern int g_numGCRefs;
extern int g_maxGCRefs;
extern int g_consideringGCRef;
// Empties the queue, clearing the queued flag of unprocessed entries.
void ResetGCRefs();
// Clears the queue entry of an object freed outside the collector.
void GC_ForgetQueued(QJObjectBase* object);

// Whether a collection's unreachable objects go to the thread.
bool GC_ThreadInUse();
// Main-thread part of a hand-over: splices the thread's free lists, drops
// the references on the release list, returns the cells to the pool.
void ResetObjectGCList();
// Hands the waiting objects to the thread.
void KickOffGCThread();
// Appends a detached object to the objects waiting for the thread.
void AddObjectToGCFreeList(QJObjectBase* object);
// Objects detached by sweeps and not yet handed to the thread.
int GC_WaitingForThread();
// Whether the objects of a sweep that ended wait for the thread (it was
// still busy with the batch before).
bool GC_EndedSweepWaiting();
// A sweep that gave its objects to the thread ended: they go as the next
// batch, now when the thread is idle, else at a later step's
// GC_PassWaitingIfIdle.
void GC_EndSweepBatch();
// When the thread is idle, takes its last batch back and hands it the objects
// of the ended sweeps waiting; nothing while it is busy.
void GC_PassWaitingIfIdle();
// Test switch: while set, the thread starts no batch (it stays busy with the
// one handed over).
extern std::atomic<bool> g_GCThreadHeld;
// Frees the objects waiting for the thread on the main thread (the thread
// was stopped while a sweep filled its next batch).
void FreeWaitingObjectsNow();
// Frees detached objects at once on the main thread, releasing strings and
// arrays only after every member was released, so no release touches an
// array record freed in the same batch.
void FreeDetachedNow(QJObjectBase** objects, int count);
// The same, but the array holders go to holders instead of being deleted: an
// object freed later in the same sweep may still drop a reference to their
// arrays.
void FreeDetachedKeepingHolders(QJObjectBase** objects, int count, GCContext* holders);
// Waits for the thread's batch and takes its results back, and then the same
// for the objects of ended sweeps still waiting.
void FinishThreadBatch();

// Drops the references of a release list and returns its cells.
void ProcessReleaseList(GCContext* context);
// Deletes the array holders waiting in the context, or, while a batch handed
// to the thread is outstanding, once its release list has been processed.
void GC_DeleteHoldersAfterBatch(GCContext* holders);
// Deletes the array holders waiting in the context.
void DeleteContextArrays(GCContext* context);

extern std::atomic<uint32_t> g_ObjectGCbuildframe;
extern std::atomic<uint32_t> g_ObjectGCcleanframe;

void GC_CollectDynamicRoots(int generation);
