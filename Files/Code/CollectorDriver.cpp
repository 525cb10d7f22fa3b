// The per-step driver: which generation to collect, resuming a time-sliced
// collection, choosing the next target from the statistics; the full
// collections and resets of shutdown; the dynamic root sources.
#include <algorithm>
#include <vector>

#include "Files/Code/CollectorInternal.h"
#include "Files/Code/GCArrayThing.h"
#include "Files/Code/GCGeneration.h"
#include "Files/Code/GCObjectContainer.h"
#include "Files/Code/MethodValues.h"
#include "Files/Code/SharedPrototypes.h"
#include "Files/Code/StandardObjects.h"
#include "Files/Variable/GlobalVariables.h"

namespace {

constexpr int kObjectThreshold = 200;
constexpr int64_t kExecutionTimeThreshold = 500;
constexpr double kGrowthThreshold = 2.0;
constexpr double kEfficiencyThreshold = 4.0;
constexpr double kEfficiencyThresholdScale = 0.5;
constexpr float kEfficiencyUpScale = 1.1f;
constexpr double kTimeScaleThreshold = 2.0;

std::vector<GCDynamicRootSource>& DynamicRootSources() {
  static std::vector<GCDynamicRootSource> sources;
  return sources;
}

// The generation the next automatic collection covers, from the statistics
// of the collection of g that just finished.
int NextTarget(int g) {
  CGCGeneration& gen = g_GCGens[g];
  const int touched = gen.m_touched;
  const int freed = gen.m_freed;
  if (touched <= kObjectThreshold && gen.m_traversalTime <= kExecutionTimeThreshold) return 0;
  bool moveUp = false;
  const int referenceLive = gen.m_referenceTouched - gen.m_referenceFreed;
  if (referenceLive > 0) {
    moveUp = static_cast<double>(touched - freed) / referenceLive > kGrowthThreshold;
  } else if (g <= 2 && touched > 0) {
    const float efficiency = gen.m_referenceEfficiency;
    if (efficiency == 0.0f) return g + 1;
    if (efficiency > 0.0f) {
      const double ratio = static_cast<double>(freed) / touched;
      moveUp = ratio < kEfficiencyThreshold && ratio / efficiency < kEfficiencyThresholdScale;
      gen.m_referenceEfficiency = efficiency * kEfficiencyUpScale;
    }
  }
  if (moveUp) {
    if (g < 3) return g + 1;
    g_GCGens[3].m_referenceTouched = g_GCGens[3].m_touched;
    return 3;
  }
  if ((g == 1 || g == 2) && g_GCGens[g - 1].m_traversalTime > 0 &&
      static_cast<double>(gen.m_traversalTime) / static_cast<double>(g_GCGens[g - 1].m_traversalTime) >
          kTimeScaleThreshold) {
    return g + 1;
  }
  return 0;
}

// The driver's part once a collection of g has finished.
void CollectionFinished(int g) {
  g_LastGenCollected = g;
  g_GenToCollect = NextTarget(g);
  ++g_GCframe;
}

// A collection whose sweep or compaction is still spread over the coming steps
// ends here at once: full collections, resets and shutdown start from a
// finished one.
void FinishOpenCollection() {
  if (!GC_Finishing()) return;
  const int g = g_GCcollectinggen;
  MarkAndSweepGen(g, g_GCframe, true);
  CollectionFinished(g);
}

}  // namespace

void GC_AddDynamicRootSource(GCDynamicRootSource source) {
  auto& sources = DynamicRootSources();
  if (std::find(sources.begin(), sources.end(), source) == sources.end()) sources.push_back(source);
}

void GC_RemoveDynamicRootSource(GCDynamicRootSource source) {
  auto& sources = DynamicRootSources();
  sources.erase(std::remove(sources.begin(), sources.end(), source), sources.end());
}

void GC_CollectDynamicRoots(int generation) {
  CGCGeneration& gen = g_GCGens[generation];
  gen.ResetDynamicRoots();
  for (GCDynamicRootSource source : DynamicRootSources()) gen.AddDynamicRoot(source(), true);
  for (int i = 0; i < gen.m_dynamicCount; ++i) AddGCRefObj(gen.m_dynamicRoots[i], true);
}

void DoGenerationalGC(int g) {
  g_fDidGC = false;
  if (!g_fGarbageCollection || (!g_fDoGC && !g_fForceSingleGC)) return;
  const bool full = g >= 0 || g_fForceSingleGC;
  g_fForceSingleGC = false;
  if (full && GC_Finishing()) {
    // The request's own target ("gc_collect" sets it) outlives the finish.
    const int requested = g_GenToCollect;
    FinishOpenCollection();
    g_GenToCollect = requested;
    g_fDidGC = false;
  }
  if (full) {
    // A full request abandons a collection still marking.
    if (g_GCstate != 0) {
      ResetGCRefs();
      g_GCrangestart = g_GCrangeend = 0;
    }
    g_GCstate = 0;
  }
  if (!full && g_GCstate != 0) {
    g = g_GenToCollect;
  } else {
    if (g >= 0) {
      g_GenToCollect = g;
    } else {
      g = g_GenToCollect;
      if (g_UseGCCollectHint && g_GenToCollectHint >= 0) {
        g = std::max(g, std::min(g_GenToCollectHint, 2) + 1);
        g_GenToCollectHint = -1;
      }
      g_GenToCollect = g;
    }
    for (int i = 0; i < g; ++i) {
      CGCGeneration::RootSet* roots = g_GCGens[i].m_roots;
      if (roots->GetSize() > 16 && roots->GetCount() < roots->GetSize() / 16) roots->Shrink();
    }
  }
  MarkAndSweepGen(g, g_GCframe, full);
  if (g_GCstate == 2) {
    g_LastGenCollected = g_GenToCollect;
    ++g_GCframe;
    g_GCstate = 0;
    return;
  }
  if (g_GCstate == 1) return;
  CollectionFinished(g);
}

void DoFullGC() {
  if (!g_fGarbageCollection || g_fGCHeadless) return;
  const bool doGC = g_fDoGC;
  g_fDoGC = true;
  // A collection that ran dispose methods frees nothing; the next one frees
  // what is still unreachable, so the last collection of a run frees all.
  for (int pass = 0; pass < 4; ++pass) {
    DoGenerationalGC(4);
    if (g_fDidGC) break;
  }
  if (GC_ThreadInUse()) FinishThreadBatch();
  g_fDoGC = doGC;
}

void ResetGC() {
  if (!g_fGarbageCollection) return;
  FinishOpenCollection();
  if (GC_ThreadInUse()) FinishThreadBatch();
  g_GenToCollect = 0;
  g_GCframe = 0;
  for (CGCGeneration& generation : g_GCGens) generation.Reset();
  GC_PaceReset();
}

void FreeAllObjects() {
  if (!g_fGarbageCollection) return;
  FinishOpenCollection();
  if (GC_ThreadInUse()) FinishThreadBatch();
  if (g_pGlobal != nullptr) RemoveGCRoot(g_pGlobal);
  Variable_Global_Forget();
  g_pGCObjectContainer = nullptr;
  StandardObjects_Reset();
  SharedPrototypes_Reset();
  F_Method_ClearCache();
  MethodPrototype_Reset();
}
