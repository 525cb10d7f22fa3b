/*
 * Keeps a singly linked list of heap records whose head, tail and id counter change under one
 * recursive mutex. Constructing a record links it in. Taking it out is a separate step that must
 * come before deletion, because the destructor frees what the record owns but leaves the list's
 * pointers alone. Header text becomes entries in the record's own map, under the map lock.
 */
#include "Files/AsyncEvent/HttpRequest.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "Files/Base/Console.h"
#include "Files/DataStructures/DsMutex.h"
#include "Files/DataStructures/DsService.h"
#include "Platform/Thread.h"

HTTP_REQ_CONTEXT* g_pHttpHead = nullptr;
Mutex* g_pHTTPMutex = nullptr;

namespace {
std::once_flag s_httpMutexOnce;
// Both under "HttpMutex". The tail spares posters a walk over a long queue.
int32_t s_nextHttpId = 0;
HTTP_REQ_CONTEXT* s_httpTail = nullptr;

void LinkRecord(HTTP_REQ_CONTEXT* record, bool append) {
  // An empty list has no tail to link from, so even an append goes through the front branch, which
  // then sets the tail too. Appending A and B, then putting C in front, gives C, A, B with B still
  // the tail.
  if (!append || g_pHttpHead == nullptr) {
    record->m_pNext = g_pHttpHead;
    g_pHttpHead = record;
    if (s_httpTail == nullptr) s_httpTail = record;
    return;
  }
  s_httpTail->m_pNext = record;
  s_httpTail = record;
}

char* SkipLineBreaks(char* text) {
  while (*text == '\r' || *text == '\n') ++text;
  return text;
}
}  // namespace

void HttpMutex_Create() {
  std::call_once(s_httpMutexOnce, [] { g_pHTTPMutex = new Mutex("HttpMutex"); });
}

HTTP_AutoMutex::HTTP_AutoMutex() {
  HttpMutex_Create();
  g_pHTTPMutex->Lock();
}

HTTP_AutoMutex::~HTTP_AutoMutex() { g_pHTTPMutex->Unlock(); }

int32_t HttpRequest_NextId() {
  HTTP_AutoMutex lock;
  return s_nextHttpId;
}

HTTP_REQ_CONTEXT::HTTP_REQ_CONTEXT(const char* url, int length, HttpProcessCallback process,
                                   HttpCleanupCallback cleanup, void* userData, bool append, bool headerMap)
    : m_pUserData(userData), m_pProcess(process), m_pCleanup(cleanup), m_Capacity(length) {
  HTTP_AutoMutex lock;
  if (length > 0) {
    m_pData = new uint8_t[size_t(length)];
    std::memset(m_pData, 0xFF, size_t(length));
  }
  if (url != nullptr) m_pURL = strdup(url);
  m_ID = s_nextHttpId++;
  if (headerMap) {
    DS_AutoMutex dsLock;
    m_ResponseHeaders = CreateDsMap(0);
  }
  LinkRecord(this, append);
}

HTTP_REQ_CONTEXT::~HTTP_REQ_CONTEXT() {
  HTTP_AutoMutex lock;
  delete[] m_pData;
  std::free(m_pURL);
  if (m_ResponseHeaders != -1) DestroyDsMap(m_ResponseHeaders);
}

void HTTP_REQ_CONTEXT::SetResponseHeaders(char* text) {
  if (text == nullptr) return;
  DS_AutoMutex lock;
  if (GetDsMap(m_ResponseHeaders) == nullptr) {
    dbg_csol->Output("Unable to find ResponseHeaders map\n");
    return;
  }
  for (char* line = SkipLineBreaks(text); *line != '\0';) {
    char* end = line + std::strcspn(line, "\r\n");
    // Found before the terminator overwrites the break that SkipLineBreaks has to step over. At
    // the end of the text, next stays on the final zero and the loop stops.
    char* next = *end == '\0' ? end : SkipLineBreaks(end);
    *end = '\0';
    if (char* colon = std::strstr(line, ": "); colon != nullptr) {
      *colon = '\0';
      // Skips the two separator characters; "K: a: b" gives key "K" and value "a: b".
      AddToDsMap(m_ResponseHeaders, line, colon + 2);
    }
    line = next;
  }
}

void HttpRequests_Unlink(HTTP_REQ_CONTEXT* record, HTTP_REQ_CONTEXT* previous) {
  HTTP_AutoMutex lock;
  if (previous == nullptr) {
    g_pHttpHead = record->m_pNext;
  } else {
    previous->m_pNext = record->m_pNext;
  }
  // Removing a sole record passes a null previous, so head and tail become null together.
  if (s_httpTail == record) s_httpTail = previous;
  record->m_pNext = nullptr;
}

void HttpRequests_Clear(bool restartIds) {
  HTTP_AutoMutex lock;
  while (g_pHttpHead != nullptr) {
    HTTP_REQ_CONTEXT* record = g_pHttpHead;
    g_pHttpHead = record->m_pNext;
    if (record->m_pCleanup != nullptr) record->m_pCleanup(record);
    delete record;
  }
  s_httpTail = nullptr;
  if (restartIds) s_nextHttpId = 0;
}
