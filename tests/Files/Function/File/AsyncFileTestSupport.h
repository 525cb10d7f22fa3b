// The file group's fixture with the asynchronous pass, the job manager and
// the data structures running, recording every asynchronous event posted.
#pragma once

#include <chrono>
#include <thread>
#include <vector>

#include "Files/AsyncEvent/AsyncDelivery.h"
#include "Files/AsyncEvent/HttpRequest.h"
#include "Files/Buffer/BufferTable.h"
#include "Files/BufferAsync/AsyncSaveLoad.h"
#include "Files/DataStructures/DsMap.h"
#include "Files/DataStructures/DsPools.h"
#include "Files/DataStructures/DsService.h"
#include "Files/Run/JobManager.h"
#include "tests/Files/Function/Common/EventMapSupport.h"
#include "tests/Files/Function/File/FileTestSupport.h"

class AsyncFileBuiltins : public FileBuiltins {
 protected:
  struct Event {
    int subtype;
    double id, status;
  };
  static inline std::vector<Event> s_events;

  static void Record(int subtype) {
    s_events.push_back(
        {subtype, EventMapNumber(g_HTTP_AsyncLoad, "id"), EventMapNumber(g_HTTP_AsyncLoad, "status")});
  }

  void SetUp() override {
    FileBuiltins::SetUp();
    BufferTable_Reset();
    HttpRequests_Clear(true);
    DataStructures_Reset();
    DataStructures_Init();
    BufferAsync_Reset();
    CreateJobManager();
    g_pJobMan->Init(2);
    s_events.clear();
  }
  void TearDown() override {
    DestroyJobManager();
    BufferAsync_Reset();
    HttpRequests_Clear(true);
    DataStructures_Reset();
    BufferTable_Reset();
    FileBuiltins::TearDown();
  }
  // Steps until `count` events arrived (or a minute passed): the
  // asynchronous phase, then the frame's main-thread jobs. The limit only
  // ends a wait that would never end; a loaded machine running the sanitizer
  // suites side by side takes seconds over a save that takes milliseconds.
  void RunUntil(size_t count) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (s_events.size() < count && std::chrono::steady_clock::now() < end) {
      AsyncQueue_Deliver(Record);
      g_pJobMan->Process(100000);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // A few more passes show that nothing else follows.
    for (int i = 0; i < 5; ++i) {
      AsyncQueue_Deliver(Record);
      g_pJobMan->Process(1000);
    }
  }
};
