// Requests through LoadSave's HTTP entry points against the loopback server,
// with the finished records captured by the asynchronous phase's walk.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "Files/AsyncEvent/AsyncDelivery.h"
#include "Files/AsyncEvent/HttpRequest.h"
#include "Files/Code/QJRValue.h"
#include "Files/Code/RefString.h"
#include "Files/DataStructures/DsMap.h"
#include "Files/DataStructures/DsPools.h"
#include "Files/DataStructures/DsService.h"
#include "Files/Http/HttpLoadSave.h"
#include "Files/Http/HttpRequestHandler.h"
#include "tests/common/http/LoopbackHttpServer.h"

namespace http_test {

// A finished record as the completion callback saw it.
struct Finished {
  int32_t id = -1;
  int success = -1;
  int32_t httpStatus = 0;
  std::string url;
  std::string data;  // the record's held bytes
  std::map<std::string, std::string> headers;
};

// Progress reports seen: (id, received).
struct Progress {
  int32_t id;
  int32_t received;
  int32_t contentLength;
};

inline std::vector<Finished> s_finished;
inline std::vector<Progress> s_progress;

inline double MapNumber(int map, const char* key) {
  const CDS_Map* found = GetDsMap(map);
  const QJRValue name(key);
  const MapStore* entry = found == nullptr ? nullptr : found->Find(&name);
  return entry == nullptr ? -99 : entry->m_value.val;
}

inline int Capture(HTTP_REQ_CONTEXT* record, void*, int*) {
  Finished seen;
  seen.id = record->m_ID;
  seen.success = record->m_RequestStatus;
  seen.httpStatus = record->m_HttpStatus;
  seen.url = record->m_pURL != nullptr ? record->m_pURL : "";
  seen.data.assign(reinterpret_cast<const char*>(record->m_pData), size_t(record->m_Received));
  if (const CDS_Map* map = GetDsMap(record->m_ResponseHeaders)) {
    for (MapStore* entry = map->FindFirst(); entry != nullptr; entry = map->FindNext(&entry->m_key))
      seen.headers[RValue_StringText(&entry->m_key)] = RValue_StringText(&entry->m_value);
  }
  s_finished.push_back(seen);
  return 0;
}

// Only progress maps are delivered: Capture answers no event.
inline void RecordProgress(int) {
  s_progress.push_back({int32_t(MapNumber(g_HTTP_AsyncLoad, "id")),
                        int32_t(MapNumber(g_HTTP_AsyncLoad, "sizeDownloaded")),
                        int32_t(MapNumber(g_HTTP_AsyncLoad, "contentLength"))});
}

class HttpHandlerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HttpRequests_Clear(true);
    s_finished.clear();
    s_progress.clear();
  }
  void TearDown() override {
    LoadSave::HTTP_Shutdown();
    HTTPRequestHandler::SetMaxBodyBytes(INT32_MAX);
    server_.Stop();
    DataStructures_Reset();
  }
  // Passes of the asynchronous walk until `count` records finished or the
  // limit passed.
  void RunUntil(size_t count, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (s_finished.size() < count && std::chrono::steady_clock::now() < end) {
      AsyncQueue_Deliver(RecordProgress);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  const Finished& Only() {
    RunUntil(1);
    EXPECT_EQ(s_finished.size(), 1u);
    if (s_finished.empty()) s_finished.emplace_back();
    return s_finished[0];
  }

  loopback::HttpServer server_;
};

}  // namespace http_test
