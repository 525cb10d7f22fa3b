// Posting an asynchronous event from any thread: a finished record carrying
// a ds_map (and optionally a buffer) that the next asynchronous phase
// delivers as the Other event of the subtype, with the map as async_load.
// Records keep the order in which they were posted.
#pragma once

class DsEventMapShape;
class HTTP_REQ_CONTEXT;

// The user data of a posted event.
struct AsyncEventRecord {
  int map;  // ds_map index; -1 once handed to the delivery
  int subtype;
  int buffer;                        // buffer index the event owns, -1 for none
  DsEventMapShape* shape = nullptr;  // the map's maker, when a shape made it
};

// The map (built with CreateDsMap) and the buffer belong to the event from
// now on: the map is destroyed and the buffer freed after delivery.
void CreateAsynEventWithDSMap(int map, int subtype);
void CreateAsynEventWithDSMapAndBuffer(int map, int buffer, int subtype);
// One event per map, in the maps' order, all of one subtype and without
// buffers, linked under a single hold of the list's lock (a frame's worth of
// audio events, say).
void CreateAsynEventsWithDSMaps(const int* maps, int count, int subtype);
// The same for maps the shape made (shape.Create): each goes back to the
// shape after its event instead of being destroyed outright.
void CreateAsynEventsWithShapedMaps(const int* maps, int count, int subtype, DsEventMapShape& shape);
// A finished record with the caller's own process callback and no clean-up,
// at the front of the list.
void CreateCompletedHTTPRequest(int (*process)(HTTP_REQ_CONTEXT*, void*, int*), void* userData);

// The process callback of posted events: hands the map over to the delivery
// (which destroys it) and answers the subtype.
int PB_DSMap(HTTP_REQ_CONTEXT* context, void* userData, int* mapIndex);
// The clean-up callback of posted events: frees the buffer, destroys a map
// that was never handed over, and deletes the event record.
void PB_DSMapCleanup(HTTP_REQ_CONTEXT* context);
