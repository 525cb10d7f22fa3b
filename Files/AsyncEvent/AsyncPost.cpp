#include "Files/AsyncEvent/AsyncPost.h"

#include "Files/AsyncEvent/HttpRequest.h"
#include "Files/Buffer/BufferTable.h"
#include "Files/DataStructures/DsService.h"

namespace {
// The caller holds "HttpMutex": built and finished under it, so the phase
// never sees the record waiting.
void PostEventRecordLocked(AsyncEventRecord* record) {
  auto* context = new HTTP_REQ_CONTEXT(nullptr, 0, PB_DSMap, PB_DSMapCleanup, record, true, false);
  context->m_State = HTTP_STATE_FINISHED;
}

void PostEventRecord(AsyncEventRecord* record) {
  HTTP_AutoMutex lock;
  PostEventRecordLocked(record);
}
}  // namespace

void CreateAsynEventWithDSMap(int map, int subtype) {
  PostEventRecord(new AsyncEventRecord{map, subtype, -1});
}

void CreateAsynEventWithDSMapAndBuffer(int map, int buffer, int subtype) {
  PostEventRecord(new AsyncEventRecord{map, subtype, buffer});
}

void CreateAsynEventsWithDSMaps(const int* maps, int count, int subtype) {
  HTTP_AutoMutex lock;
  for (int i = 0; i < count; ++i) PostEventRecordLocked(new AsyncEventRecord{maps[i], subtype, -1});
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
  return record->subtype;
}

void PB_DSMapCleanup(HTTP_REQ_CONTEXT* context) {
  auto* record = static_cast<AsyncEventRecord*>(context->m_pUserData);
  if (record == nullptr) return;
  if (record->map >= 0) DestroyDsMap(record->map);
  if (record->buffer >= 0 && record->buffer < BufferManager_GetBufferCount()) FreeIBuffer(record->buffer);
  delete record;
  context->m_pUserData = nullptr;
}
