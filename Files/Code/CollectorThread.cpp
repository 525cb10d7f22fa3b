// The collector thread: unreachable objects that a sweep detached (weak
// references cleared, slots released) are handed over in batches; the thread
// releases their members and memory and hands back, through the GC context,
// the string and array references (only the main thread changes reference
// counts) and the value cells (only the main thread owns the cell pool).
//
// Ordering: the main thread writes a batch and then raises the build counter
// (release); the thread reads it (acquire), works, and raises the clean
// counter (release); the main thread reads that (acquire) before it touches
// the context or the thread's free lists again.
#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "Files/Base/Console.h"
#include "Files/Code/CollectorInternal.h"
#include "Files/Code/CollectorPrefetch.h"
#include "Files/Code/GCArrayThing.h"
#include "Files/Code/QJMemory.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/RefString.h"
#include "Platform/Thread.h"
#include "Platform/Timing.h"

bool g_UseMultithreadedGC = true;
bool g_TargetMultithreadedGC = true;
int64_t g_GCThreadExecutionTime = 0;

std::atomic<uint32_t> g_ObjectGCbuildframe{0};
std::atomic<uint32_t> g_ObjectGCcleanframe{0};
std::atomic<bool> g_GCThreadHeld{false};

namespace {

QJObjectBase** g_pObjectsToGC = nullptr;
int g_ObjectsToGCSize = 0;
int g_ObjectsToGCCapacity = 0;
int g_ObjectsToGCSizeSnapshot = 0;
GCContext g_GCContext;
// A batch was handed to the thread and its release list is not processed yet.
bool g_batchOutstanding = false;
// Array holders the main thread freed while a batch was outstanding: that
// batch's release list may still drop references into their storage.
GCContext g_holdersAfterBatch;
// Objects detached by sweeps, waiting to go to the thread as the next batch:
// a sweep whose thread is still busy with the last batch does not wait for it
// (nor free on the main thread, unless objects wait here already), it leaves
// its objects here. Only the first
// g_waitingComplete belong to sweeps that ended; a sweep is always one batch.
QJObjectBase** g_pWaiting = nullptr;
int g_waitingCount = 0;
int g_waitingCapacity = 0;
int g_waitingComplete = 0;
// Array holders the main thread freed while objects were waiting: deleted
// after the batch that takes those objects, as for g_holdersAfterBatch.
GCContext g_holdersAfterWaiting;
CThread* g_pGCThread = nullptr;
std::atomic<int64_t> g_threadExecutionTime{0};
std::atomic<double (*)()> g_frameRateSource{nullptr};

constexpr int64_t kLongestFrame = 40000;
constexpr double kWaitMargin = 0.7;
constexpr double kWaitBlend = 0.02;

bool HasWork() {
  return g_ObjectGCcleanframe.load(std::memory_order_acquire) <
         g_ObjectGCbuildframe.load(std::memory_order_acquire);
}

int64_t FrameMicroseconds() {
  double (*source)() = g_frameRateSource.load();
  const int fps = source != nullptr ? static_cast<int>(source()) : 60;
  return 1000000 / (fps < 2 ? 1 : fps);
}

// One batch: the holders of the previous batch go first (the main thread
// has dropped the references into their storage since), then this batch.
void FreeBatch() {
  for (int i = g_GCContext.m_arraysCount - 1; i >= 0; --i) {
    GCArrayThing* holder = g_GCContext.m_arrays[i];
    if (holder == nullptr) {
      dbg_csol->Output("NULL array found in free list\n");
      continue;
    }
    if (holder->m_pArray == nullptr) {
      dbg_csol->Output("Array in free list is malformed\n");
      continue;
    }
    delete holder;
  }
  g_GCContext.m_arraysCount = 0;
  for (int i = 0; i < g_ObjectsToGCSizeSnapshot; ++i) {
    GC_PrefetchForFree(g_pObjectsToGC, g_ObjectsToGCSizeSnapshot, i);
    QJObjectBase::ThreadFree(g_pObjectsToGC[i], false, &g_GCContext, &g_GCThreadFreeLists);
  }
}

void GCThreadFunc(void* argument) {
  auto* thread = static_cast<CThread*>(argument);
  int64_t wait = -1;
  int64_t previous = -1;
  for (;;) {
    const int64_t now = Timing_Time();
    int64_t target = -1;
    const bool work = HasWork();
    // Read after the batch: a hold set before the hand-over is seen with it.
    if (work && g_GCThreadHeld.load() && thread->m_stopRequested.load() == 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      continue;
    }
    if (previous >= 0) {
      const int64_t frame = FrameMicroseconds();
      int64_t elapsed = work ? now - previous : frame;
      elapsed = std::min({elapsed, frame, kLongestFrame});
      target = now + elapsed;
    }
    if (work) {
      FreeBatch();
      g_ObjectGCcleanframe.fetch_add(1, std::memory_order_release);
    }
    if (target >= 0) {
      g_threadExecutionTime.store(Timing_Time() - now);
      if (wait < 0) {
        wait = 0;
      } else {
        const int64_t remaining = target - Timing_Time();
        if (static_cast<double>(wait) > static_cast<double>(remaining) * kWaitMargin) {
          wait = static_cast<int64_t>(static_cast<double>(remaining) * kWaitMargin);
        } else {
          wait += static_cast<int64_t>(static_cast<double>(remaining - wait) * kWaitBlend);
        }
        wait = std::max<int64_t>(wait, 0);
      }
    }
    // Sleep until the wait is over or a batch arrives; the check and the
    // sleep sit under the wake mutex, so a hand-over cannot slip between.
    thread->LockConditionMutex();
    if (thread->m_stopRequested.load() != 0) {
      thread->UnlockConditionMutex();
      return;
    }
    if (!HasWork() && wait > 0) {
      thread->SleepUntilWoken(static_cast<int>(std::min<int64_t>(wait, 1000000)));
    } else {
      thread->UnlockConditionMutex();
    }
    if (thread->m_stopRequested.load() != 0 && !HasWork()) return;
    previous = now;
  }
}

// A forked child (a test's death test, a spawned helper) has no collector
// thread: it must neither wait for it nor join it at exit.
void ForgetThreadInChild() {
  g_pGCThread = nullptr;
  g_ObjectGCcleanframe.store(g_ObjectGCbuildframe.load());
}

}  // namespace

bool GC_ThreadInUse() { return g_UseMultithreadedGC && g_pGCThread != nullptr; }

void GC_SetFrameRateSource(double (*framesPerSecond)()) { g_frameRateSource.store(framesPerSecond); }

bool IsGCThreadDone() {
  return g_ObjectGCcleanframe.load(std::memory_order_acquire) >=
         g_ObjectGCbuildframe.load(std::memory_order_acquire);
}

void WaitForGCThread() {
  while (!IsGCThreadDone()) std::this_thread::yield();
}

void AddObjectToGCFreeList(QJObjectBase* object) {
  if (g_waitingCount == g_waitingCapacity) {
    g_waitingCapacity = g_waitingCapacity == 0 ? 64 : g_waitingCapacity * 2;
    g_pWaiting = static_cast<QJObjectBase**>(
        QJRealloc(g_pWaiting, sizeof(QJObjectBase*) * static_cast<size_t>(g_waitingCapacity)));
  }
  g_pWaiting[g_waitingCount++] = object;
}

int GC_WaitingForThread() { return g_waitingCount; }

bool GC_EndedSweepWaiting() { return g_waitingComplete > 0; }

void GC_PassWaitingIfIdle() {
  if (!IsGCThreadDone()) return;
  if (g_batchOutstanding) ResetObjectGCList();
  if (g_waitingComplete == 0) return;
  // The batch list is empty once its batch is back: the two lists trade
  // places, and what a sweep under way added stays waiting.
  std::swap(g_pObjectsToGC, g_pWaiting);
  std::swap(g_ObjectsToGCCapacity, g_waitingCapacity);
  g_ObjectsToGCSize = g_waitingComplete;
  const int rest = g_waitingCount - g_waitingComplete;
  if (g_waitingCapacity < rest) {
    g_waitingCapacity = rest;
    g_pWaiting = static_cast<QJObjectBase**>(
        QJRealloc(g_pWaiting, sizeof(QJObjectBase*) * static_cast<size_t>(g_waitingCapacity)));
  }
  if (rest > 0) {
    std::memcpy(g_pWaiting, g_pObjectsToGC + g_waitingComplete,
                sizeof(QJObjectBase*) * static_cast<size_t>(rest));
  }
  g_waitingCount = rest;
  g_waitingComplete = 0;
  for (int i = 0; i < g_holdersAfterWaiting.m_arraysCount; ++i) {
    g_holdersAfterBatch.AddArrayToFree(g_holdersAfterWaiting.m_arrays[i]);
  }
  g_holdersAfterWaiting.m_arraysCount = 0;
  KickOffGCThread();
}

void GC_EndSweepBatch() {
  g_waitingComplete = g_waitingCount;
  GC_PassWaitingIfIdle();
}

void KickOffGCThread() {
  if (g_ObjectsToGCSize > 0 || g_GCContext.m_arraysCount > 0) {
    g_ObjectsToGCSizeSnapshot = g_ObjectsToGCSize;
    g_batchOutstanding = true;
    g_ObjectGCbuildframe.fetch_add(1, std::memory_order_release);
    if (g_pGCThread != nullptr) g_pGCThread->WakeUp();
  } else {
    g_GCThreadExecutionTime = 0;
  }
}

void ProcessReleaseList(GCContext* context) {
  for (int i = context->m_releaseCount - 1; i >= 0; --i) {
    RValue* value = context->m_release[i];
    switch (value->Kind()) {
      case VALUE_STRING:
        FREE_RValue__Pre(value);
        break;
      case VALUE_ARRAY:
        if (g_fCopyOnWriteEnabled && value->pRefArray != nullptr) --value->pRefArray->m_refCount;
        break;
      default:
        dbg_csol->Output("Invalid rval found in decref list\n");
        break;
    }
    value->v64 = 0;
    value->flags = 0;
    value->kind = VALUE_UNSET;
    if (context->m_returnFlags[i] != 0) context->ReturnCell(value);
  }
  context->m_releaseCount = 0;
  context->GiveCellsToPool();
}

void DeleteContextArrays(GCContext* context) {
  for (int i = context->m_arraysCount - 1; i >= 0; --i) delete context->m_arrays[i];
  context->m_arraysCount = 0;
}

void ResetObjectGCList() {
  g_GCThreadFreeLists.SpliceIntoMain();
  ProcessReleaseList(&g_GCContext);
  g_batchOutstanding = false;
  DeleteContextArrays(&g_holdersAfterBatch);
  // Objects a sweep still under way added after the hand-over wait for the
  // next one.
  const int waiting = g_ObjectsToGCSize - g_ObjectsToGCSizeSnapshot;
  if (waiting > 0) {
    std::memmove(g_pObjectsToGC, g_pObjectsToGC + g_ObjectsToGCSizeSnapshot,
                 sizeof(QJObjectBase*) * static_cast<size_t>(waiting));
  }
  g_ObjectsToGCSize = std::max(waiting, 0);
  g_ObjectsToGCSizeSnapshot = 0;
  g_GCThreadExecutionTime = g_threadExecutionTime.load();
}

void FinishThreadBatch() {
  WaitForGCThread();
  ResetObjectGCList();
  if (g_waitingComplete == 0) return;
  GC_PassWaitingIfIdle();
  WaitForGCThread();
  ResetObjectGCList();
}

void GC_DeleteHoldersAfterBatch(GCContext* holders) {
  GCContext* later = g_waitingCount > 0   ? &g_holdersAfterWaiting
                     : g_batchOutstanding ? &g_holdersAfterBatch
                                          : nullptr;
  if (later == nullptr) {
    DeleteContextArrays(holders);
    return;
  }
  for (int i = 0; i < holders->m_arraysCount; ++i) later->AddArrayToFree(holders->m_arrays[i]);
  holders->m_arraysCount = 0;
}

void FreeWaitingObjectsNow() {
  FreeDetachedNow(g_pWaiting, g_waitingCount);
  g_waitingCount = 0;
  g_waitingComplete = 0;
  DeleteContextArrays(&g_holdersAfterWaiting);
}

void FreeDetachedKeepingHolders(QJObjectBase** objects, int count, GCContext* holders) {
  GCContext context;
  GCFreeLists lists;
  for (int i = 0; i < count; ++i) {
    GC_PrefetchForFree(objects, count, i);
    QJObjectBase::ThreadFree(objects[i], false, &context, &lists);
  }
  ProcessReleaseList(&context);
  for (int i = 0; i < context.m_arraysCount; ++i) holders->AddArrayToFree(context.m_arrays[i]);
  context.m_arraysCount = 0;
  lists.SpliceIntoMain();
  context.FreeStorage();
}

void FreeDetachedNow(QJObjectBase** objects, int count) {
  GCContext holders;
  FreeDetachedKeepingHolders(objects, count, &holders);
  DeleteContextArrays(&holders);
  holders.FreeStorage();
}

void StartGCThread() {
  if (g_pGCThread != nullptr) return;
  auto* thread = new CThread();
  thread->m_passSelf = 1;
  thread->m_pTermMutex = new Mutex("TermMutex");
  g_pGCThread = thread;
  if (!thread->Start(GCThreadFunc, thread, "GC Thread", CThread::ePriorityNormal)) {
    delete thread->m_pTermMutex;
    delete thread;
    g_pGCThread = nullptr;
    return;
  }
  // A thread still running during static destruction would race the memory
  // manager's teardown: a run that never reaches the shutdown joins it here.
  static bool s_registered = false;
  if (!s_registered) {
    s_registered = true;
    std::atexit(EndGCThread);
    pthread_atfork(nullptr, nullptr, ForgetThreadInChild);
  }
}

void EndGCThread() {
  CThread* thread = g_pGCThread;
  if (thread == nullptr) return;
  WaitForGCThread();
  thread->m_pTermMutex->Lock();
  thread->m_stopRequested.store(1);
  thread->m_pTermMutex->Unlock();
  thread->WakeUp();
  thread->WaitForExit();
  thread->CleanPlatformSpecificData();
  delete thread->m_pTermMutex;
  delete thread;
  g_pGCThread = nullptr;
  // What the last batch handed back, and the holders it left for a next pass.
  ResetObjectGCList();
  DeleteContextArrays(&g_GCContext);
  // Ended sweeps waiting for the thread free here; a sweep under way frees its
  // objects itself when it ends and finds the thread gone.
  if (g_waitingComplete > 0 && g_waitingComplete == g_waitingCount) FreeWaitingObjectsNow();
}
