// Delivering 1000 finished records posted by four threads. The walk starts
// again at the head after every delivered record, so records an event posts
// are delivered in the same phase; the baseline drains the same list in one
// pass with the same per-record work (process, map destroyed, clean-up,
// record deleted). Sixteen requests still waiting sit at the head. The
// ratio is the price of the restarts. Posting happens outside the timed part.
#include <benchmark/benchmark.h>

#include <thread>
#include <vector>

#include "Files/AsyncEvent/AsyncDelivery.h"
#include "Files/AsyncEvent/AsyncPost.h"
#include "Files/AsyncEvent/HttpRequest.h"
#include "Files/Base/MemoryManager.h"
#include "Files/DataStructures/DsService.h"

namespace {

const bool g_memoryReady = (MemoryManager::Init(), true);

constexpr int kThreads = 4;
constexpr int kRecords = 1000;
int64_t g_delivered = 0;

void Count(int subtype) { g_delivered += subtype; }

void PostFromThreads() {
  std::vector<std::thread> posters;
  for (int t = 0; t < kThreads; ++t) {
    posters.emplace_back([t] {
      for (int i = 0; i < kRecords / kThreads; ++i)
        CreateAsynEventWithDSMap(CreateDsMap(2, "thread", double(t), nullptr, "seq", double(i), nullptr), 70);
    });
  }
  for (std::thread& poster : posters) poster.join();
}

// Requests still waiting for their answers sit at the head of the list, as
// HTTP requests do; each restart walks past them again.
constexpr int kWaitingRequests = 16;
int NoEvent(HTTP_REQ_CONTEXT*, void*, int*) { return 0; }
void AddWaitingRequests() {
  for (int i = 0; i < kWaitingRequests; ++i)
    new HTTP_REQ_CONTEXT("http://example.invalid/", 0, NoEvent, nullptr, nullptr, false);
}

// One pass over the list with the same work per finished record.
void DrainOnce(AsyncEventDelivery deliver) {
  HTTP_AutoMutex lock;
  HTTP_REQ_CONTEXT* previous = nullptr;
  for (HTTP_REQ_CONTEXT* record = g_pHttpHead; record != nullptr;) {
    HTTP_REQ_CONTEXT* next = record->m_pNext;
    if (record->m_State != HTTP_STATE_FINISHED) {
      previous = record;
      record = next;
      continue;
    }
    HttpRequests_Unlink(record, previous);
    g_HTTP_AsyncLoad = -1;
    const int subtype = record->m_pProcess(record, record->m_pUserData, &g_HTTP_AsyncLoad);
    if (subtype >= 60) deliver(subtype);
    if (g_HTTP_AsyncLoad >= 0) DestroyDsMap(g_HTTP_AsyncLoad);
    g_HTTP_AsyncLoad = -1;
    if (record->m_pCleanup != nullptr) record->m_pCleanup(record);
    delete record;
    record = next;
  }
}

void RestartFromHead() { AsyncQueue_Deliver(Count); }
void SinglePass() { DrainOnce(Count); }

// Posts 1000 records from four threads (untimed), then times one drain.
template <void (*Drain)()>
void Deliver(benchmark::State& state) {
  HttpMutex_Create();
  AddWaitingRequests();
  for (auto _ : state) {
    state.PauseTiming();
    PostFromThreads();
    state.ResumeTiming();
    Drain();
  }
  HttpRequests_Clear(false);
  benchmark::DoNotOptimize(g_delivered);
}
BENCHMARK(Deliver<RestartFromHead>)->Name("deliver_1k/restart_from_head")->Unit(benchmark::kMicrosecond);
BENCHMARK(Deliver<SinglePass>)->Name("deliver_1k/baseline")->Unit(benchmark::kMicrosecond);

}  // namespace
