#include "Files/AsyncEvent/AsyncPost.h"

#include "Files/AsyncEvent/AsyncDelivery.h"
#include "Files/AsyncEvent/HttpRequest.h"
#include "Files/Buffer/BufferTable.h"
#include "Files/DataStructures/DsEventMaps.h"
#include "Files/DataStructures/DsService.h"

namespace {
void ReleaseEventRecord(AsyncEventRecord* record);
void PostedEventCleanup(HTTP_REQ_CONTEXT* context);

// A posted event's list record with its event record inside. Made, delivered
// and destroyed under "HttpMutex" (posting, the delivery's walk and the
// clearing of the list all hold it), which also guards the blocks kept for
// reuse: a frame that posts an event per ended voice allocates nothing once
// warm.
class PostedEvent final : public HTTP_REQ_CONTEXT {
 public:
  explicit PostedEvent(const AsyncEventRecord& event)
      : HTTP_REQ_CONTEXT(nullptr, 0, PB_DSMap, PostedEventCleanup, &m_event, true, false), m_event(event) {}

  static void* operator new(size_t bytes) {
    if (s_keptCount > 0) return s_kept[--s_keptCount];
    return ::operator new(bytes);
  }
  static void operator delete(void* block) {
    if (s_keptCount < kKept) {
      s_kept[s_keptCount++] = block;
      return;
    }
    ::operator delete(block);
  }

 private:
  static constexpr int kKept = 256;
  static inline void* s_kept[kKept] = {};
  static inline int s_keptCount = 0;

  AsyncEventRecord m_event;
};

void ReleaseEventRecord(AsyncEventRecord* record) {
  if (record->map >= 0) {
    if (record->shape != nullptr) {
      record->shape->Destroy(record->map);
    } else {
      DestroyDsMap(record->map);
    }
  }
  if (record->buffer >= 0 && record->buffer < BufferManager_GetBufferCount()) FreeIBuffer(record->buffer);
}

// As PB_DSMapCleanup for a record inside its PostedEvent (not deleted apart).
void PostedEventCleanup(HTTP_REQ_CONTEXT* context) {
  auto* record = static_cast<AsyncEventRecord*>(context->m_pUserData);
  if (record == nullptr) return;
  ReleaseEventRecord(record);
  context->m_pUserData = nullptr;
}

// The caller holds "HttpMutex": built and finished under it, so the phase
// never sees the record waiting.
void PostEventRecordLocked(const AsyncEventRecord& event) {
  auto* context = new PostedEvent(event);
  context->m_State = HTTP_STATE_FINISHED;
}

void PostEventRecord(const AsyncEventRecord& event) {
  HTTP_AutoMutex lock;
  PostEventRecordLocked(event);
}
}  // namespace

void CreateAsynEventWithDSMap(int map, int subtype) { PostEventRecord(AsyncEventRecord{map, subtype, -1}); }

void CreateAsynEventWithDSMapAndBuffer(int map, int buffer, int subtype) {
  PostEventRecord(AsyncEventRecord{map, subtype, buffer});
}

void CreateAsynEventsWithDSMaps(const int* maps, int count, int subtype) {
  HTTP_AutoMutex lock;
  for (int i = 0; i < count; ++i) PostEventRecordLocked(AsyncEventRecord{maps[i], subtype, -1});
}

void CreateAsynEventsWithShapedMaps(const int* maps, int count, int subtype, DsEventMapShape& shape) {
  HTTP_AutoMutex lock;
  for (int i = 0; i < count; ++i) PostEventRecordLocked(AsyncEventRecord{maps[i], subtype, -1, &shape});
}

void CreateCompletedHTTPRequest(int (*process)(HTTP_REQ_CONTEXT*, void*, int*), void* userData) {
  HTTP_AutoMutex lock;
  auto* context = new HTTP_REQ_CONTEXT(nullptr, 0, process, nullptr, userData, false);
  context->m_State = HTTP_STATE_FINISHED;
}

int PB_DSMap(HTTP_REQ_CONTEXT*, void* userData, int* mapIndex) {
  auto* record = static_cast<AsyncEventRecord*>(userData);
  *mapIndex = record->map;
  // The delivery destroys the map. Destroying it again in the clean-up could
  // hit a map another thread has since made in the freed slot.
  record->map = -1;
  if (record->shape != nullptr) AsyncQueue_MapFromShape(record->shape);
  return record->subtype;
}

void PB_DSMapCleanup(HTTP_REQ_CONTEXT* context) {
  auto* record = static_cast<AsyncEventRecord*>(context->m_pUserData);
  if (record == nullptr) return;
  ReleaseEventRecord(record);
  delete record;
  context->m_pUserData = nullptr;
}
