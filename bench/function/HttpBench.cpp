// 100 concurrent "http_get" of 64 KB bodies from the loopback server, from
// the first call to the last subtype-62 event, against a plain curl multi
// loop fetching the same URLs on the calling thread. Both wait for the same
// server (one connection per request). The "http_get" rows also count the
// main thread's time inside the asynchronous phase per pass (a pass a
// millisecond, as a busy frame loop would run them): that is what the
// requests cost a frame while they run, progress maps included.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "Files/AsyncEvent/AsyncDelivery.h"
#include "Files/AsyncEvent/HttpRequest.h"
#include "Files/Base/MemoryManager.h"
#include "Files/Code/QJRValue.h"
#include "Files/DataStructures/DsMap.h"
#include "Files/DataStructures/DsPools.h"
#include "Files/DataStructures/DsService.h"
#include "Files/Function/File/FileHandlers.h"
#include "Files/Function/File/HttpBuiltins.h"
#include "tests/common/http/LoopbackHttpServer.h"

namespace {

const bool g_memoryReady = (MemoryManager::Init(), true);

constexpr int kRequests = 100;
constexpr size_t kBodyBytes = 64 * 1024;

loopback::HttpServer& Server() {
  static loopback::HttpServer* server = [] {
    auto* made = new loopback::HttpServer();
    loopback::Reply reply;
    reply.body.assign(kBodyBytes, 'b');
    made->Route("/body", reply);
    return made;
  }();
  return *server;
}

std::vector<std::string> Urls() {
  std::vector<std::string> urls;
  for (int i = 0; i < kRequests; ++i) urls.push_back(Server().Url("/body?n=" + std::to_string(i)));
  return urls;
}

size_t Keep(char* bytes, size_t size, size_t count, void* user) {
  static_cast<std::string*>(user)->append(bytes, size * count);
  return size * count;
}

void HttpGetBaseline(benchmark::State& state) {
  const std::vector<std::string> urls = Urls();
  curl_global_init(CURL_GLOBAL_DEFAULT);
  CURLM* multi = curl_multi_init();
  for (auto _ : state) {
    std::vector<std::string> bodies(kRequests);
    std::vector<CURL*> handles;
    for (int i = 0; i < kRequests; ++i) {
      CURL* easy = curl_easy_init();
      curl_easy_setopt(easy, CURLOPT_URL, urls[size_t(i)].c_str());
      curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, Keep);
      curl_easy_setopt(easy, CURLOPT_WRITEDATA, &bodies[size_t(i)]);
      curl_multi_add_handle(multi, easy);
      handles.push_back(easy);
    }
    int running = 1;
    while (running > 0) {
      curl_multi_perform(multi, &running);
      if (running > 0) curl_multi_poll(multi, nullptr, 0, 100, nullptr);
    }
    for (CURL* easy : handles) {
      curl_multi_remove_handle(multi, easy);
      curl_easy_cleanup(easy);
    }
    if (bodies.back().size() != kBodyBytes) state.SkipWithError("short body");
  }
  curl_multi_cleanup(multi);
}
BENCHMARK(HttpGetBaseline)->Name("http_get_100x64k/baseline")->UseRealTime()->Unit(benchmark::kMillisecond);

int g_finished = 0;
void CountFinished(int) {
  // Progress maps carry "status" 1; a finished request's is 0 or -1.
  const CDS_Map* map = GetDsMap(g_HTTP_AsyncLoad);
  const QJRValue status("status");
  const MapStore* entry = map == nullptr ? nullptr : map->Find(&status);
  if (entry != nullptr && entry->m_value.val != 1) ++g_finished;
}

void HttpGetBuiltin(benchmark::State& state) {
  const std::vector<std::string> urls = Urls();
  DataStructures_Init();
  double passes = 0;
  double passSeconds = 0;
  for (auto _ : state) {
    g_finished = 0;
    for (const std::string& url : urls) {
      QJRValue argument(url.c_str());
      QJRValue result;
      F_HttpGet(result, nullptr, nullptr, 1, &argument);
    }
    while (g_finished < kRequests) {
      const auto start = std::chrono::steady_clock::now();
      AsyncQueue_Deliver(CountFinished);
      passSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      ++passes;
      std::this_thread::sleep_for(std::chrono::microseconds(1000));
    }
  }
  state.counters["main_us_per_pass"] = passes > 0 ? passSeconds / passes * 1e6 : 0;
  state.counters["passes_per_batch"] = passes / double(state.iterations());
  HttpBuiltins_Shutdown();
  DataStructures_Reset();
}
BENCHMARK(HttpGetBuiltin)->Name("http_get_100x64k/http_get")->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
