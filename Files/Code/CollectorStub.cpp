// Replaced when the collector lands: until then nothing is collected.
#include "Files/Code/CollectorStub.h"

namespace {
int g_hintCalls = 0;
}

void DeterminePotentialRoot(QJObjectBase*, QJObjectBase*) {}

void GCCollectHint(QJObjectBase*) { ++g_hintCalls; }

int GCCollectHint_StubCallCount() { return g_hintCalls; }
