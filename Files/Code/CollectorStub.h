// Write barrier and collection hint of the generational collector.
#pragma once

class QJObjectBase;

void DeterminePotentialRoot(QJObjectBase* holder, QJObjectBase* target);
void GCCollectHint(QJObjectBase* object);

// How many hints were given; lets the value tests see that a release reports
// the dropped object. Goes away with the stub.
int GCCollectHint_StubCallCount();
