// The collector's switches, the write barrier, the collection hint and the
// root-set bookkeeping every store of an object reference goes through.
#include <algorithm>

#include "Files/Code/CollectorInternal.h"
#include "Files/Code/GCGeneration.h"

bool g_fGarbageCollection = true;
bool g_fDoGC = true;
bool g_fGCHeadless = false;
bool g_fForceSingleGC = false;
bool g_UseGCCollectHint = true;
int g_GenToCollect = 0;
int g_GenToCollectHint = -1;
int g_LastGenCollected = 0;
int g_GCframe = 0;
bool g_fDidGC = false;
int g_NewObjGCgen = 0;
int g_GCstate = 0;
int g_GCcollectinggen = 0;
int g_GCrangestart = 0;
int g_GCrangeend = 0;

namespace {
// Marking conditions on the target of a store during an open collection.
bool NeedsMarkingNow(const QJObjectBase* target) {
  return g_GCstate == 1 && g_GCphase == GC_PHASE_MARK && target->m_slot >= g_GCrangestart &&
         target->m_slot < g_GCrangeend && target->m_markCounter < QJObjectBase::ms_currentCounter &&
         target->m_GCgen <= g_GCcollectinggen;
}

bool MarkedNow(const QJObjectBase* object) {
  return object->m_markCounter == QJObjectBase::ms_currentCounter;
}

// While a compaction promotes survivors over several steps, an object the
// walk has not reached yet already counts with the generation it will get,
// so a reference stored meanwhile lands in the root sets it needs afterwards.
int BarrierGeneration(const QJObjectBase* object) {
  return g_GCphase == GC_PHASE_COMPACT ? GC_PromotedGeneration(object) : object->m_GCgen;
}

// Before the compaction, a holder in the collected range may still be
// promoted when the collection ends, while an object made meanwhile keeps its
// generation: the holder counts with the higher generation at once, so the
// new object gets the root its next young collection needs. If the holder
// is not promoted after all (unreachable, or the collection is abandoned),
// the root only keeps the target a while longer.
int HolderGeneration(const QJObjectBase* holder) {
  const int generation = BarrierGeneration(holder);
  const bool mayBePromoted = g_GCstate == 1 && g_GCphase != GC_PHASE_COMPACT &&
                             holder->m_slot >= g_GCrangestart && holder->m_slot < g_GCrangeend &&
                             generation < g_GCcollectinggen - 1 && !GC_MadeDuringCollection(holder);
  return mayBePromoted ? generation + 1 : generation;
}

// An object made during the open collection keeps its generation and its
// root-set place when the collection's merge moves the young root sets up a
// generation, but a holder's entry in the set just above the object's
// generation moves up with the rest, and the next collection of that
// generation would not trace the holder. The holder is entered in the
// object's own set as well, which the merge moves into that place.
bool MergeMovesEntryAway(const QJObjectBase* target, int targetGen) {
  return g_GCstate == 1 && g_GCphase != GC_PHASE_COMPACT && targetGen + 1 <= g_GCcollectinggen - 2 &&
         GC_MadeDuringCollection(target);
}
}  // namespace

void DeterminePotentialRoot(QJObjectBase* holder, QJObjectBase* target) {
  if (!g_fGarbageCollection || holder == nullptr || target == nullptr) return;
  bool queued = false;
  // An object stored into one the collector has traced already, or into
  // one it does not trace, must still be found by this collection.
  if (NeedsMarkingNow(target) &&
      (MarkedNow(holder) || holder->m_slot < g_GCrangestart || holder->m_slot >= g_GCrangeend)) {
    AddGCRefObj(target, false, holder);
    queued = true;
  }
  const int holderGen = HolderGeneration(holder);
  const int targetGen = BarrierGeneration(target);
  if (holderGen <= targetGen) return;
  g_GCGens[targetGen].AddRoot(target);
  if (!queued && NeedsMarkingNow(target)) AddGCRefObj(target, false, holder);
  for (int k = targetGen + 1; k < holderGen; ++k) g_GCGens[k].AddRoot(holder);
  if (holderGen > targetGen + 1 && MergeMovesEntryAway(target, targetGen))
    g_GCGens[targetGen].AddRoot(holder);
}

void GCCollectHint(QJObjectBase* object) {
  if (object != nullptr) g_GenToCollectHint = std::max(g_GenToCollectHint, static_cast<int>(object->m_GCgen));
}

void RemoveGCRoot(QJObjectBase* object) {
  if (object == nullptr) return;
  // Every generation: after promotion an object can sit in a root set above
  // its old generation, and a freed object must leave them all.
  for (CGCGeneration& generation : g_GCGens) generation.RemoveRoot(object);
}

int GetNewObjGCGen() { return g_NewObjGCgen; }

void GC_SetLoadGeneration(bool loading) { g_NewObjGCgen = loading ? 4 : 0; }

void GC_NoteNewObject(QJObjectBase* object) {
  if (g_fGarbageCollection && object->m_GCgen >= 0 && object->m_GCgen < GC_NUM_GENERATIONS) {
    g_GCGens[object->m_GCgen].UpdateRange(object->m_slot);
  }
}

GCGenerationStats GC_GenerationStats(int generation) {
  const CGCGeneration& gen = g_GCGens[generation];
  return {gen.m_touched, gen.m_freed, gen.m_traversalTime};
}
