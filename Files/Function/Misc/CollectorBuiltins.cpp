/*
 * Lets scripts steer and inspect the garbage collector through global variables it shares with
 * them. No handler collects anything itself: gc_collect only leaves a request, and the switch and
 * the time budget are plain globals that later calls read back. gc_get_stats mixes two moments,
 * the figures of the last collection and a count of the objects alive now.
 */
#include "Files/Function/Misc/CollectorBuiltins.h"

#include "Files/Code/ArgReaders.h"
#include "Files/Code/Collector.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/SlotTable.h"
#include "Files/Code/StandardObjects.h"
#include "Files/Function/Common/BuiltinArguments.h"
#include "Files/Function/Common/BuiltinResult.h"

void F_GCCollect(RValue& result, CInstance*, CInstance*, int, RValue*) {
  // Collected by the collector run at the end of this step, even when
  // automatic collection is off.
  g_fForceSingleGC = true;
  g_GenToCollect = 3;
  // Whatever the result held is released before its kind is overwritten, otherwise that reference
  // would be lost.
  FREE_RValue(&result);
  RValue_SetUndefined(&result);
}

void F_GCEnable(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  g_fDoGC = QJGetBool(arguments, 0);
  FREE_RValue(&result);
  RValue_SetUndefined(&result);
}

void F_GCIsEnabled(RValue& result, CInstance*, CInstance*, int, RValue*) {
  SetRealResult(result, g_fDoGC ? 1.0 : 0.0);
}

void F_GCTargetFrameTime(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  const int64_t microseconds = QJGetInt64(arguments, 0);
  // Negative budgets are stored as 0: -5 becomes 0, while 2000 stays 2000.
  g_GC_opt_targetframeexectime = microseconds > 0 ? microseconds : 0;
  FREE_RValue(&result);
  RValue_SetUndefined(&result);
}

void F_GCGetTargetFrameTime(RValue& result, CInstance*, CInstance*, int, RValue*) {
  FREE_RValue(&result);
  // The value is written straight into the 64-bit field, so it does not pass through a double and
  // lose precision.
  result.v64 = g_GC_opt_targetframeexectime;
  result.flags = 0;
  result.kind = VALUE_INT64;
}

// The live objects are counted before the result struct and its array are created, so these two
// are not in the counts.
void F_GCGetStats(RValue& result, CInstance* self, CInstance* other, int, RValue*) {
  double perGeneration[5] = {};
  const int live = g_slotObjects.liveCount();
  int seen = 0;
  // Empty slots are skipped and the scan stops once every live object has been seen: three objects
  // in slots 0, 4 and 9 end it after slot 9, whatever the capacity.
  for (int slot = 0; slot < g_slotObjects.capacity() && seen < live; ++slot) {
    const QJObjectBase* object = g_slotObjects.at(slot);
    if (object == nullptr) continue;
    ++seen;
    // An object with a generation outside 0 to 4 still counts as seen but enters no bucket, so the
    // buckets may add up to less than the live count.
    if (object->m_GCgen >= 0 && object->m_GCgen <= 4) perGeneration[object->m_GCgen] += 1.0;
  }
  GCGenerationStats last{0, 0, 0};
  if (g_fDidGC && g_LastGenCollected >= 0 && g_LastGenCollected <= 4)
    last = GC_GenerationStats(g_LastGenCollected);

  FREE_RValue(&result);
  RValue_SetUndefined(&result);
  JS_StandardBuiltInObjectConstructor(result, self, other, 0, nullptr);
  QJObjectBase* stats = result.pObj;
  stats->Add("objects_touched", static_cast<double>(last.touched), MEMBER_DEFAULT);
  stats->Add("objects_collected", static_cast<double>(last.freed), MEMBER_DEFAULT);
  stats->Add("traversal_time", static_cast<double>(last.traversalTime), MEMBER_DEFAULT);
  stats->Add("collection_time", static_cast<double>(g_GCThreadExecutionTime), MEMBER_DEFAULT);
  stats->Add("gc_frame", static_cast<double>(g_GCframe), MEMBER_DEFAULT);
  stats->Add("generation_collected", static_cast<double>(g_LastGenCollected), MEMBER_DEFAULT);
  stats->Add("num_generations", 5.0, MEMBER_DEFAULT);
  RValue counts;
  counts.kind = VALUE_ARRAY;
  counts.flags = 0;
  counts.pRefArray = ARRAY_RefAlloc(5);
  for (int g = 0; g < 5; ++g) RValue_SetReal(&counts.pRefArray->m_Array[g], perGeneration[g]);
  stats->Add("num_objects_in_generation", counts, MEMBER_DEFAULT);
  // Drops the local hold on the array, and must come after Add has been given it.
  FREE_RValue(&counts);
}

void AddCollectorFunctions() {
  Function_Add("gc_collect", F_GCCollect, 0, true);
  Function_Add("gc_enable", F_GCEnable, 1, true);
  Function_Add("gc_is_enabled", F_GCIsEnabled, 0, true);
  Function_Add("gc_get_stats", F_GCGetStats, 0, true);
  Function_Add("gc_target_frame_time", F_GCTargetFrameTime, 1, true);
  Function_Add("gc_get_target_frame_time", F_GCGetTargetFrameTime, 1, true);
}
