/*
 * Makes a record for an HTTP request, starts the transfer under the record's id, and later writes
 * the outcome into the records with that id. Results and progress can come from the handler's
 * worker thread, so the walks of the shared list here run under HTTP_AutoMutex. A finished record
 * keeps its header text raw until its poll callback parses it. Shutdown stops the handler first
 * and removes the records afterwards.
 */
#include "Files/Http/HttpLoadSave.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "Files/Http/HttpRequestHandler.h"

namespace {

int32_t s_connectTimeoutMs = kDefaultHttpTimeoutMs;

std::string Text(const char* text) { return text != nullptr ? text : ""; }

// A request's record. The worker may not build script values, so it leaves
// the response's header text here and the main thread parses it into the
// header map, in the asynchronous phase's pass just before delivery.
class HttpPendingRequest : public HTTP_REQ_CONTEXT {
 public:
  using HTTP_REQ_CONTEXT::HTTP_REQ_CONTEXT;
  std::string m_HeaderText;
  bool m_HeadersPending = false;
};

// The static_cast holds because only NewRecord installs this callback, and always on an
// HttpPendingRequest. The flag makes each finish lead to one parse; later polls return at once.
void ParseResponseHeaders(HTTP_REQ_CONTEXT* context) {
  auto* record = static_cast<HttpPendingRequest*>(context);
  if (!record->m_HeadersPending) return;
  record->m_HeadersPending = false;
  record->SetResponseHeaders(record->m_HeaderText.data());
  record->m_HeaderText.clear();
}

int32_t NewRecord(const char* url, HttpProcessCallback process, HttpCleanupCallback cleanup, void* userData) {
  // Held until m_ID has been copied out, so no other holder of the lock can delete the record
  // first. It must be released before the handler is called: a request that cannot start finishes
  // on the calling thread, and FinishHTTPRequest takes the lock itself.
  HTTP_AutoMutex lock;
  auto* record = new HttpPendingRequest(url, kHttpInitialDataBytes, process, cleanup, userData, false);
  record->m_pPoll = ParseResponseHeaders;
  return record->m_ID;
}

}  // namespace

namespace LoadSave {

int32_t HTTP_Get(const char* url, HttpProcessCallback process, HttpCleanupCallback cleanup, void* userData,
                 int32_t timeoutMs) {
  // The record has to exist before the transfer starts, because completion looks it up by id and a
  // result without a match is lost. It may already be finished when the id is returned.
  const int32_t id = NewRecord(url, process, cleanup, userData);
  HTTPRequestHandler::getInstance()->httpGet(Text(url), id, timeoutMs);
  return id;
}

int32_t HTTP_GetToFile(const char* url, const char* path, HttpProcessCallback process,
                       HttpCleanupCallback cleanup, void* userData, int32_t timeoutMs) {
  const int32_t id = NewRecord(url, process, cleanup, userData);
  HTTPRequestHandler::getInstance()->httpGetToFile(Text(url), HTTP_DownloadTemporary(Text(path), id), id,
                                                   timeoutMs);
  return id;
}

std::string HTTP_DownloadTemporary(const std::string& path, int32_t id) {
  // "a.zip" with id 7 gives "a.zip.7.download".
  return path + "." + std::to_string(id) + ".download";
}

int32_t HTTP_Post(const char* url, const char* postText, HttpProcessCallback process,
                  HttpCleanupCallback cleanup, void* userData, int32_t timeoutMs) {
  const int32_t id = NewRecord(url, process, cleanup, userData);
  HTTPRequestHandler::getInstance()->httpPost(Text(url), Text(postText), id, timeoutMs);
  return id;
}

int32_t HTTP_Request(const char* url, const char* method, const char* headerText, const void* body,
                     HttpProcessCallback process, HttpCleanupCallback cleanup, void* userData,
                     int32_t timeoutMs, int64_t bodyLength) {
  const int32_t id = NewRecord(url, process, cleanup, userData);
  std::optional<std::string> headers;
  if (headerText != nullptr) headers = headerText;
  std::optional<std::string> bytes;
  if (body != nullptr) {
    const auto* start = static_cast<const char*>(body);
    // The bytes are copied, so the caller's buffer is needed only during this call. For "abc", a
    // length of -1 sends 3 bytes; a length of 0 sends a body that is present but empty, unlike a
    // null body.
    bytes.emplace(start, bodyLength < 0 ? std::strlen(start) : static_cast<size_t>(bodyLength));
  }
  HTTPRequestHandler::getInstance()->httpRequest(Text(url), Text(method), headers, bytes, id, timeoutMs);
  return id;
}

int32_t HTTP_ConnectTimeout() { return s_connectTimeoutMs; }

void HTTP_SetConnectTimeout(int32_t milliseconds) { s_connectTimeoutMs = milliseconds; }

void HTTP_Shutdown() {
  // This joins the worker, so no transfer can report into a record while the list is taken apart.
  // It comes before the lock because the worker may be waiting for that lock to finish a transfer,
  // and joining it then would never end.
  HTTPRequestHandler::Shutdown();
  // Only the HTTP requests: dialogs and buffer loads keep their records,
  // which their owners (some on worker threads) still use.
  HTTP_AutoMutex lock;
  HTTP_REQ_CONTEXT* previous = nullptr;
  for (HTTP_REQ_CONTEXT* record = g_pHttpHead; record != nullptr;) {
    HTTP_REQ_CONTEXT* next = record->m_pNext;
    if (dynamic_cast<HttpPendingRequest*>(record) == nullptr) {
      // Moves on only past records that stay. With HTTP, dialog, HTTP in the list, the first is
      // unlinked with a null predecessor and the third with the dialog.
      previous = record;
    } else {
      HttpRequests_Unlink(record, previous);
      if (record->m_pCleanup != nullptr) record->m_pCleanup(record);
      delete record;
    }
    record = next;
  }
}

}  // namespace LoadSave

namespace {

// The result fields of one record, all but its data.
void MarkFinished(HTTP_REQ_CONTEXT* record, bool success, int32_t status, const char* headerText,
                  const char* finalUrl) {
  record->m_State = HTTP_STATE_FINISHED;
  record->m_RequestStatus = success ? 1 : 0;
  record->m_HttpStatus = status;
  // Only this record type has room for header text; for another type it is dropped.
  if (auto* request = dynamic_cast<HttpPendingRequest*>(record); request != nullptr) {
    request->m_HeaderText = Text(headerText);
    request->m_HeadersPending = true;
  }
  // Null keeps the URL the record had. The new one is copied with strdup to match the free.
  if (finalUrl != nullptr) {
    std::free(record->m_pURL);
    record->m_pURL = strdup(finalUrl);
  }
}

void CopyData(HTTP_REQ_CONTEXT* record, const uint8_t* data, int32_t length) {
  if (data == nullptr || length < 0) return;
  // A block that is large enough is reused, so a short error text fits the initial one. Old
  // contents are not carried over, as the whole body is written anew.
  if (record->m_Capacity < length) {
    delete[] record->m_pData;
    record->m_pData = new uint8_t[size_t(length)];
    record->m_Capacity = length;
  }
  if (length > 0) std::memcpy(record->m_pData, data, size_t(length));
  record->m_Received = length;
}

}  // namespace

void FinishHTTPRequest(const uint8_t* data, bool success, int32_t status, const char* headerText, int32_t id,
                       int32_t length, const char* finalUrl) {
  HTTP_AutoMutex lock;
  for (HTTP_REQ_CONTEXT* record = g_pHttpHead; record != nullptr; record = record->m_pNext) {
    if (record->m_ID != id) continue;
    MarkFinished(record, success, status, headerText, finalUrl);
    CopyData(record, data, length);
  }
}

void FinishHTTPRequest(HttpBody body, bool success, int32_t status, const char* headerText, int32_t id,
                       const char* finalUrl) {
  HTTP_AutoMutex lock;
  const int32_t length = body.length;
  // Copies come from the block, so the first record takes it last.
  HTTP_REQ_CONTEXT* taker = nullptr;
  for (HTTP_REQ_CONTEXT* record = g_pHttpHead; record != nullptr; record = record->m_pNext) {
    if (record->m_ID != id) continue;
    MarkFinished(record, success, status, headerText, finalUrl);
    // If there is no block, no record becomes the taker and each match goes to CopyData, which
    // leaves its data alone on null.
    if (taker == nullptr && body.bytes != nullptr) {
      taker = record;
      continue;
    }
    CopyData(record, body.bytes.get(), length);
  }
  if (taker == nullptr) return;
  // Ownership moves without a copy: the record's old block is freed, then release() keeps `body`
  // from freeing the new one.
  delete[] taker->m_pData;
  taker->m_pData = body.bytes.release();
  taker->m_Capacity = body.capacity;
  taker->m_Received = length;
}

void ReceivedHTTPBytes(int32_t id, int64_t contentLength, int64_t count) {
  HTTP_AutoMutex lock;
  for (HTTP_REQ_CONTEXT* record = g_pHttpHead; record != nullptr; record = record->m_pNext) {
    if (record->m_ID != id) continue;
    // Progress must not reopen a finished record or add to its final byte count.
    if (record->m_State == HTTP_STATE_FINISHED) return;
    record->m_State = HTTP_STATE_IN_PROGRESS;
    record->m_ContentLength = static_cast<int32_t>(std::clamp<int64_t>(contentLength, -1, INT32_MAX));
    // Added in 64 bits and capped: 2147483000 + 1000 stays at 2147483647 instead of overflowing.
    record->m_Received =
        static_cast<int32_t>(std::min<int64_t>(int64_t(record->m_Received) + count, INT32_MAX));
    return;
  }
}
