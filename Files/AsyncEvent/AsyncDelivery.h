// The walk of the pending-request list in the asynchronous phase. It runs on
// the main thread under "HttpMutex", so producers wait until it ends and
// game code inside an event may post (the mutex is recursive). The frame
// holds the buffer mutex around the step, so the order is: buffer mutex,
// "HttpMutex", "DsMutex".
#pragma once

#include "Files/DataStructures/DsPools.h"  // g_HTTP_AsyncLoad

class DsEventMapShape;
class HTTP_REQ_CONTEXT;

// Delivers the Other event of a subtype to the room (HandleWebEvent).
using AsyncEventDelivery = void (*)(int subtype);

// One pass over the list, from its head:
//  - inactive records are passed over; active ones get their poll callback;
//  - a finished record is taken out, its process callback gives the subtype
//    and the map (async_load), subtypes of 60 and above are delivered, the
//    map is destroyed, the clean-up runs, the record is destroyed, and the
//    walk starts again at the head, so records posted by the events of this
//    pass are delivered in it too;
//  - a record in progress with a process callback gets a progress event
//    (62) with a fresh map of its figures, and stays.
// A script error leaving an event still destroys the record and its map.
void AsyncQueue_Deliver(AsyncEventDelivery deliver);

// Called by a process callback whose map a DsEventMapShape made: the
// delivery then hands the map back to that shape (which destroys it or keeps
// it for reuse) where it would destroy it, at the same point.
void AsyncQueue_MapFromShape(DsEventMapShape* shape);

// A process callback for progress reports: a new map with "id", "status" 1,
// "url", "contentLength" and "sizeDownloaded"; answers 62.
int HttpCreateUpdateMap(HTTP_REQ_CONTEXT* context, void* userData, int* mapIndex);
