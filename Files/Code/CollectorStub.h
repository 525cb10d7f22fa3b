// Write barrier, collection hint and the collector state other modules read.
#pragma once

class QJObjectBase;

void DeterminePotentialRoot(QJObjectBase* holder, QJObjectBase* target);
void GCCollectHint(QJObjectBase* object);

// How many hints were given; lets the value tests see that a release reports
// the dropped object. Goes away with the stub.
int GCCollectHint_StubCallCount();

// Collection on or off ("-headless" turns it off); the context stack is only
// kept while it is on.
extern bool g_fGarbageCollection;
// The generation a new object starts in (0 while the game runs).
int GC_NewObjectGeneration();
// Widens the slot range of a generation to cover slot.
void GC_UpdateGenerationRange(int generation, int slot);
// The slot range [start, end) of the collection in progress, both 0 when none.
void GC_GetCollectionRange(int* start, int* end);
// Stands in for a collection in progress over [start, end) so that slot
// allocation can be tested. Goes away with the stub.
void GC_StubSetCollectionRange(int start, int end);
