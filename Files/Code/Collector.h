// The generational collector as the rest of the runner sees it: the write
// barrier every holder of an object reference calls after a store, the hint
// raised when a reference is dropped, the per-step driver, the switches the
// gc_* built-ins set, the shutdown routines and the collector thread.
#pragma once

#include <cstdint>

class QJObjectBase;

// The collector exists; when false nothing collects and the barrier does
// nothing (the context stack is only kept while it is on).
extern bool g_fGarbageCollection;
// Automatic collection ("-headless" and gc_enable(false) clear it).
extern bool g_fDoGC;
// Headless runs never collect, not even at shutdown.
extern bool g_fGCHeadless;
// One full collection at the end of this step, even with g_fDoGC clear.
extern bool g_fForceSingleGC;
extern bool g_UseGCCollectHint;
extern int g_GenToCollect;
extern int g_GenToCollectHint;
extern int g_LastGenCollected;
extern int g_GCframe;
extern bool g_fDidGC;
extern int g_NewObjGCgen;
// 0 idle, 1 marking, 2 abandoned after dispose calls.
extern int g_GCstate;
extern int g_GCcollectinggen;
extern int g_GCrangestart;
extern int g_GCrangeend;
// Marking time per automatic slice, microseconds (0 or more).
extern int64_t g_GC_opt_targetframeexectime;

// Write barrier: call after storing a reference to target into holder.
void DeterminePotentialRoot(QJObjectBase* holder, QJObjectBase* target);
// A value that referred to object was overwritten or released.
void GCCollectHint(QJObjectBase* object);
// True while the sweep under way is about to free object (the collection's
// marking did not reach it): weak references treat it as gone already, so
// nothing can reach it again before its slice comes.
bool GC_IsBeingSwept(const QJObjectBase* object);
// Takes object out of the root sets of generations 0 to its own.
void RemoveGCRoot(QJObjectBase* object);
int GetNewObjGCGen();
// New objects go to generation 4 while the game data loads.
void GC_SetLoadGeneration(bool loading);
// Widens the slot range of the object's generation to its slot.
void GC_NoteNewObject(QJObjectBase* object);

// The per-step driver: -1 the automatic, time-sliced choice; 0 to 4 a full
// collection of that generation.
void DoGenerationalGC(int generation);
// A full collection of every generation (not in headless runs).
void DoFullGC();
// Drops the permanent roots (global object, container, prototypes) so the
// last collection frees everything.
void FreeAllObjects();
// Waits for the thread's batch and resets the generations and counters.
void ResetGC();

// Engine objects that are roots of every collection while they exist (the
// layer manager's, camera manager's and debugger's script instances): each
// source answers its object or null.
using GCDynamicRootSource = QJObjectBase* (*)();
void GC_AddDynamicRootSource(GCDynamicRootSource source);
void GC_RemoveDynamicRootSource(GCDynamicRootSource source);

// The collector thread ("GC Thread"): frees the members and memory of
// unreachable objects in the spare time of later frames.
void StartGCThread();
// Stops and joins the thread, finishing its batch first.
void EndGCThread();
bool IsGCThreadDone();
void WaitForGCThread();
// The thread in use now, and the wish that takes effect at the next hand-over
// (the "MultithreadGCOn" / "MultithreadGCOff" debug events).
extern bool g_UseMultithreadedGC;
extern bool g_TargetMultithreadedGC;
// Microseconds of the thread's last pass (0 when nothing was handed over).
extern int64_t g_GCThreadExecutionTime;
// Frames per second the thread paces itself by (the game timer installs it).
void GC_SetFrameRateSource(double (*framesPerSecond)());

// The generation statistics the gc_get_stats built-in reports.
struct GCGenerationStats {
  int touched;
  int freed;
  int64_t traversalTime;
};
GCGenerationStats GC_GenerationStats(int generation);
