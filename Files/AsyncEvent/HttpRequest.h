// The pending-request list every asynchronous result travels through. An
// HTTP request or a dialog keeps its state in a record until it completes;
// every other producer (audio, video, gamepads, networking, file and image
// loads) posts a record that is finished at once (AsyncPost.h). Producers on
// any thread only link records in; the asynchronous phase of the step walks
// the list on the main thread (AsyncDelivery.h).
#pragma once

#include <cstdint>

class HTTP_REQ_CONTEXT;
class Mutex;

// Stores the index of the event's map through mapIndex (or leaves -1) and
// answers the event subtype (below 60: no event).
using HttpProcessCallback = int (*)(HTTP_REQ_CONTEXT* context, void* userData, int* mapIndex);
// Frees what the user data owns; after the event.
using HttpCleanupCallback = void (*)(HTTP_REQ_CONTEXT* context);
// On every pass over the list while the record is active.
using HttpPollCallback = void (*)(HTTP_REQ_CONTEXT* context);

enum : int32_t {
  HTTP_STATE_WAITING = 1,
  HTTP_STATE_IN_PROGRESS = 3,  // a progress event each pass
  HTTP_STATE_FINISHED = 7,     // delivered once at the next pass, then destroyed
};

class HTTP_REQ_CONTEXT {
 public:
  // Builds the record and links it into the list: at the tail when `append`
  // and the list is not empty, else at the front. A length above 0 gives a
  // data block of that many 0xFF bytes. The URL is copied (null stays null).
  // The id is the next of a process-wide counter, so ids never repeat.
  // Without `headerMap` no header map is made (m_ResponseHeaders stays -1):
  // a posted event never has headers, and an empty map of 256 buckets was
  // most of what posting one cost.
  HTTP_REQ_CONTEXT(const char* url, int length, HttpProcessCallback process, HttpCleanupCallback cleanup,
                   void* userData, bool append, bool headerMap = true);
  // Frees the data and the URL and destroys the header map. The record must
  // already be out of the list.
  virtual ~HTTP_REQ_CONTEXT();
  HTTP_REQ_CONTEXT(const HTTP_REQ_CONTEXT&) = delete;
  HTTP_REQ_CONTEXT& operator=(const HTTP_REQ_CONTEXT&) = delete;

  // Fills the header map from raw header text: lines split at runs of
  // carriage returns and line feeds, each line with ": " split at the first
  // one into a key and a value; other lines skipped. The text is cut up in
  // place. Nothing for null.
  void SetResponseHeaders(char* text);

  HTTP_REQ_CONTEXT* m_pNext = nullptr;
  uint8_t* m_pData = nullptr;  // the response body
  void* m_pUserData = nullptr;
  char* m_pURL = nullptr;
  HttpProcessCallback m_pProcess = nullptr;
  HttpCleanupCallback m_pCleanup = nullptr;
  HttpPollCallback m_pPoll = nullptr;
  bool m_Active = true;
  int32_t m_State = HTTP_STATE_WAITING;
  int32_t m_ID = 0;
  uint8_t m_RequestStatus = 0;  // set by the HTTP client when the request ends
  int32_t m_HttpStatus = 200;
  int32_t m_ResponseHeaders = -1;  // ds_map index
  int32_t m_Capacity = 0;
  int32_t m_Received = 0;
  int32_t m_ContentLength = -1;
};

// The list's head; changed only under "HttpMutex", and only through the
// constructor and HttpRequests_Unlink (they keep the tail).
extern HTTP_REQ_CONTEXT* g_pHttpHead;
// "HttpMutex" (recursive): guards the list and every record's state and
// position. Order: "HttpMutex" before "DsMutex". The asynchronous phase holds
// it while events run, so game code inside an event may post.
extern Mutex* g_pHTTPMutex;
// The id the next record takes.
int32_t HttpRequest_NextId();

// Creates "HttpMutex" once. Start-up calls it before any thread can post; a
// once flag keeps a first use from another thread safe all the same.
void HttpMutex_Create();

// Holds "HttpMutex" for one scope.
class HTTP_AutoMutex {
 public:
  HTTP_AutoMutex();
  ~HTTP_AutoMutex();
  HTTP_AutoMutex(const HTTP_AutoMutex&) = delete;
  HTTP_AutoMutex& operator=(const HTTP_AutoMutex&) = delete;
};

// Takes a record out of the list; previous is the record before it (null at
// the head).
void HttpRequests_Unlink(HTTP_REQ_CONTEXT* record, HTTP_REQ_CONTEXT* previous);
// Destroys every record still listed without delivering it (exit, tests);
// the id counter restarts only with `restartIds` (tests).
void HttpRequests_Clear(bool restartIds);
