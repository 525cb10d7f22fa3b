// The collector's mark queue, for the Mark4GC overrides of collected objects:
// an override marks as the base does and, when that answers true, queues the
// objects it refers to beyond its members.
#pragma once

#include <cstdint>

class GCArrayThing;
class QJObjectBase;
struct RValue;

// Objects of a generation above this are not traced (5 outside marking).
extern int g_MaxGen;
// One shot: the next Mark4GC traces its object whatever its generation.
extern bool g_IgnoreGen;
// Objects marked in this collection.
extern int g_objectstouched;

// Queues object for marking unless it is queued, marked in this collection
// or (without ignoreGeneration) older than the collected generation. The
// holder is accepted for the callers' sake and not used.
void AddGCRefObj(QJObjectBase* object, bool ignoreGeneration, QJObjectBase* holder = nullptr,
                 bool unused = false);
// Queues the object a value refers to: an array's holder, or the object of
// an object or accessor value.
void AddGCRefRValue(const RValue* value, QJObjectBase* holder = nullptr);
// Queues the marking of holder's elements from index next on, so a large
// array is marked a chunk per queue entry rather than in one call.
void GC_QueueArrayRest(GCArrayThing* holder, int32_t next);
