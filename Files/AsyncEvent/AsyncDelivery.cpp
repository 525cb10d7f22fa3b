/*
 * Walks the list of pending requests and turns finished and progressing records into calls of the
 * deliver callback, with the event's map index in g_HTTP_AsyncLoad while the callback runs. Two
 * scope objects own the clearing up, so it also happens when a callback throws. s_loadShape, set
 * from within a process callback, decides how a finished record's map is released.
 */
#include "Files/AsyncEvent/AsyncDelivery.h"

#include "Files/AsyncEvent/HttpRequest.h"
#include "Files/DataStructures/DsEventMaps.h"
#include "Files/DataStructures/DsService.h"

namespace {

constexpr int kFirstDeliveredSubtype = 60;
constexpr int kHttpSubtype = 62;

// The shape the finished record's map came from, if any (main thread, under
// "HttpMutex").
DsEventMapShape* s_loadShape = nullptr;

void DestroyAsyncLoad() {
  if (g_HTTP_AsyncLoad >= 0) {
    if (s_loadShape != nullptr) {
      s_loadShape->Destroy(g_HTTP_AsyncLoad);
    } else {
      DestroyDsMap(g_HTTP_AsyncLoad);
    }
  }
  // Both are reset together so that no later event can release this map again or inherit its
  // shape.
  g_HTTP_AsyncLoad = -1;
  s_loadShape = nullptr;
}

// Ends a taken-out record whichever way its event is left.
class FinishedRecord {
 public:
  explicit FinishedRecord(HTTP_REQ_CONTEXT* record) : m_record(record) {}
  ~FinishedRecord() {
    // The map goes first, then the clean-up callback, which still reads the record, and the record
    // itself last.
    DestroyAsyncLoad();
    if (m_record->m_pCleanup != nullptr) m_record->m_pCleanup(m_record);
    delete m_record;
  }
  FinishedRecord(const FinishedRecord&) = delete;
  FinishedRecord& operator=(const FinishedRecord&) = delete;

 private:
  HTTP_REQ_CONTEXT* m_record;
};

class ProgressMap {
 public:
  explicit ProgressMap(HTTP_REQ_CONTEXT* record) {
    HttpCreateUpdateMap(record, record->m_pUserData, &g_HTTP_AsyncLoad);
  }
  ~ProgressMap() {
    if (g_HTTP_AsyncLoad >= 0) DestroyDsMap(g_HTTP_AsyncLoad);
    g_HTTP_AsyncLoad = -1;
  }
  ProgressMap(const ProgressMap&) = delete;
  ProgressMap& operator=(const ProgressMap&) = delete;
};

void DeliverFinished(HTTP_REQ_CONTEXT* record, AsyncEventDelivery deliver) {
  FinishedRecord finish(record);
  // Cleared first because a process callback may set neither; a leftover value would then be
  // released as this record's map.
  g_HTTP_AsyncLoad = -1;
  s_loadShape = nullptr;
  if (record->m_pProcess == nullptr) return;
  const int subtype = record->m_pProcess(record, record->m_pUserData, &g_HTTP_AsyncLoad);
  // A lower subtype raises no event, but finish still releases the map and the record.
  if (subtype >= kFirstDeliveredSubtype) deliver(subtype);
}

// True when a finished record was delivered (the walk then starts again).
bool DeliverPass(AsyncEventDelivery deliver) {
  HTTP_REQ_CONTEXT* previous = nullptr;
  for (HTTP_REQ_CONTEXT* record = g_pHttpHead; record != nullptr;) {
    HTTP_REQ_CONTEXT* next = record->m_pNext;
    if (record->m_Active) {
      if (record->m_pPoll != nullptr) record->m_pPoll(record);
      if (record->m_State == HTTP_STATE_FINISHED) {
        // Unlinked before its event runs, so a walk started from inside the event can't meet the
        // record again.
        HttpRequests_Unlink(record, previous);
        DeliverFinished(record, deliver);
        // The event may have posted records, so the saved neighbours can't be relied on and the
        // walk restarts from the head.
        return true;
      }
      if (record->m_State == HTTP_STATE_IN_PROGRESS && record->m_pProcess != nullptr) {
        ProgressMap progress(record);
        deliver(kHttpSubtype);
      }
    }
    previous = record;
    record = next;
  }
  return false;
}

}  // namespace

void AsyncQueue_MapFromShape(DsEventMapShape* shape) { s_loadShape = shape; }

void AsyncQueue_Deliver(AsyncEventDelivery deliver) {
  HTTP_AutoMutex lock;
  while (DeliverPass(deliver)) {
  }
}

int HttpCreateUpdateMap(HTTP_REQ_CONTEXT* context, void*, int* mapIndex) {
  *mapIndex = CreateDsMap(5, "id", double(context->m_ID), nullptr, "status", 1.0, nullptr, "url", 0.0,
                          context->m_pURL, "contentLength", double(context->m_ContentLength), nullptr,
                          "sizeDownloaded", double(context->m_Received), nullptr);
  return kHttpSubtype;
}
