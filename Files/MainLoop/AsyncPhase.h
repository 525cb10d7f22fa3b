// The asynchronous phase of the step: the method calls the debug overlay
// queued, then every finished asynchronous result delivered as the Other
// event of its subtype to the instances that have it (AsyncDelivery.h walks
// the queue).
#pragma once

struct RValue;

// The phase itself (the step's asyncEvents entry).
void HandleAsyncEvents();
// The Other event (7, subtype) for every instance of every object that has
// it, each as its own self and other; instances made during the pass, and
// marked, deactivated or destroyed ones, are passed over. Only subtypes 60
// to 64, 66 to 75 and 80 are delivered.
void HandleWebEvent(int subtype);
// Queues a call of method (copied) for the next phase, with global as self
// and other and one argument: the JSON text parsed, or 0 without one. The
// text was allocated with malloc and is freed here.
void AddAsyncMethod(const RValue* method, char* json);

// The sequence instances' asynchronous event; sequences fill it. Empty by
// default.
void AsyncPhase_SetSequenceEvents(void (*perform)(int subtype));
// Installs the phase as the step's asyncEvents entry (start-up).
void AsyncPhase_Install();
// Drops every queued method call (tests, exit).
void AsyncMethods_Clear();
