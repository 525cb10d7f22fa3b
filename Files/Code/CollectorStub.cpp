// Replaced when the collector lands: until then nothing is collected, the
// write barrier records nothing and no collection is ever in progress.
#include "Files/Code/CollectorStub.h"

namespace {
int g_hintCalls = 0;
int g_rangeStart = 0;
int g_rangeEnd = 0;
}  // namespace

bool g_fGarbageCollection = true;

void DeterminePotentialRoot(QJObjectBase*, QJObjectBase*) {}

void GCCollectHint(QJObjectBase*) { ++g_hintCalls; }

int GCCollectHint_StubCallCount() { return g_hintCalls; }

int GC_NewObjectGeneration() { return 0; }

void GC_UpdateGenerationRange(int, int) {}

void GC_GetCollectionRange(int* start, int* end) {
  *start = g_rangeStart;
  *end = g_rangeEnd;
}

void GC_StubSetCollectionRange(int start, int end) {
  g_rangeStart = start;
  g_rangeEnd = end;
}
