// State shared by the collector's files (barrier, driver, mark and sweep,
// thread hand-over). Nothing outside the collector includes it.
#pragma once

#include <atomic>
#include <cstdint>

#include "Files/Base/GCContext.h"
#include "Files/Code/Collector.h"
#include "Files/Code/CollectorMark.h"
#include "Files/Code/QJObjectBase.h"

void MarkAndSweepGen(int generation, int collectionNumber, bool full);

// The mark queue.
struct GCRefEntry {
  QJObjectBase* object;
  uint8_t valueEntry;
  uint8_t ignoreGeneration;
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
// Appends a detached object to the thread's next batch.
void AddObjectToGCFreeList(QJObjectBase* object);
// Frees detached objects at once on the main thread, releasing strings and
// arrays only after every member was released, so no release touches an
// array record freed in the same batch.
void FreeDetachedNow(QJObjectBase** objects, int count);
// Waits for the thread's batch and takes its results back.
void FinishThreadBatch();

// Drops the references of a release list and returns its cells.
void ProcessReleaseList(GCContext* context);
// Deletes the array holders waiting in the context.
void DeleteContextArrays(GCContext* context);

extern std::atomic<uint32_t> g_ObjectGCbuildframe;
extern std::atomic<uint32_t> g_ObjectGCcleanframe;

void GC_CollectDynamicRoots(int generation);
