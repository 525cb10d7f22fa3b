// Cleans up after tests, benchmarks and fuzz targets with a full collection
// that keeps the test container (the engine's global objects) and what it
// reaches.
#pragma once

#include "Files/Base/Setting.h"
#include "Files/Code/Collector.h"
#include "Files/Code/CollectorInternal.h"
#include "Files/Code/GCGeneration.h"
#include "Files/Code/GCObjectContainer.h"
#include "Files/Code/MethodValues.h"
#include "Files/Code/QJObjectBase.h"
#include "Files/Code/SlotTable.h"
#include "Files/Code/StandardObjects.h"

inline QJObjectBase* TestObjectContainerRoot() { return g_pGCObjectContainer; }

// The container every test run keeps engine objects in (prototypes, cached
// methods, static objects), made once as the game data loader does. In the
// game the global object (a root) holds it; here every collection traces it
// as a dynamic root.
//
// The game makes the standard object prototype and the method prototype
// before the container, and the global object keeps them (through its
// prototype). Here the container stands in for the global object, so it holds
// them too: a suite that made them without a container (an error raised, an
// instance created) must not leave a cached prototype to the next sweep.
inline GCObjectContainer* EnsureTestObjectContainer() {
  if (g_pGCObjectContainer == nullptr) g_pGCObjectContainer = new GCObjectContainer();
  GC_AddDynamicRootSource(TestObjectContainerRoot);
  AddGlobalObject(Create_StandardBuiltInObjectPrototype());
  AddGlobalObject(GetMethodPrototype());
  return g_pGCObjectContainer;
}

// A full collection with the test container as the only root besides the
// root sets: what the container holds, and what hangs off it, stays.
inline int SweepUnreachableForTest() {
  EnsureTestObjectContainer();
  g_slotObjects.EnsureStarted();
  // Every slot in the collected range, whatever generation ranges the tests
  // left behind.
  g_GCGens[0].UpdateRange(0);
  g_GCGens[0].UpdateRange(g_slotObjects.capacity() - 1);
  const int before = g_slotObjects.liveCount();
  Setting<bool> collect(g_fGarbageCollection, true);
  Setting<bool> enabled(g_fDoGC, true);
  Setting<bool> headless(g_fGCHeadless, false);
  DoGenerationalGC(4);
  DoGenerationalGC(4);  // objects whose dispose ran in the first
  WaitForGCThread();
  return before - g_slotObjects.liveCount();
}
