// "buffer_save_async" of 64 MiB, from the call to the delivered event,
// against one fwrite of the same bytes to a file in the same folder.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Files/AsyncEvent/AsyncDelivery.h"
#include "Files/AsyncEvent/HttpRequest.h"
#include "Files/Buffer/BufferTable.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/BufferAsync/AsyncSaveLoad.h"
#include "Files/DataStructures/DsPools.h"
#include "Files/IO/LoadSave.h"

namespace {

// 64 * 2^20 = 67108864 bytes, which still fits an int.
constexpr int kBytes = 64 << 20;

// The static's initialiser runs once, on the first call, so either benchmark can run alone or
// first and the setup is not repeated.
const std::string& SaveFolder() {
  static const std::string folder = [] {
    // A writable array, since mkdtemp replaces the X's in place; if it fails, /tmp itself is used.
    char pattern[] = "/tmp/bench_buffer_async_XXXXXX";
    const std::string made = mkdtemp(pattern) != nullptr ? pattern : "/tmp";
    LoadSave::SetBundleDirectory(made);
    LoadSave::SetSaveDirectory(made + "/save");
    DataStructures_Init();
    HttpMutex_Create();
    return made;
  }();
  return folder;
}

void SaveBaseline(benchmark::State& state) {
  const std::string path = SaveFolder() + "/baseline.bin";
  const std::vector<unsigned char> bytes(kBytes, 0);
  for (auto _ : state) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    benchmark::DoNotOptimize(std::fwrite(bytes.data(), 1, bytes.size(), file));
    // Closing is timed too, because it flushes what stdio still holds. Nothing forces the bytes to
    // disk.
    std::fclose(file);
  }
}
BENCHMARK(SaveBaseline)->Name("buffer_save_async/baseline")->Unit(benchmark::kMillisecond);

int g_deliveredEvents = 0;
void CountEvent(int) { ++g_deliveredEvents; }

void SaveAsyncUntilDelivered(benchmark::State& state) {
  // Called for its setup alone, before the buffer is created.
  SaveFolder();
  const int buffer = CreateBuffer(kBytes, eBuffer_Format_Fixed, 1);
  // Nothing is written to the buffer, so its used size is set by hand.
  GetIBuffer(buffer)->SetUsedSize(kBytes);
  for (auto _ : state) {
    BufferSaveAsync(buffer, "bench.bin", 0, -1, nullptr, 0, nullptr, false, nullptr);
    // Delivered within the same iteration, so the next save starts only after this returns.
    AsyncQueue_Deliver(CountEvent);
  }
  benchmark::DoNotOptimize(g_deliveredEvents);
  // One buffer serves all the iterations, so it is freed after the last delivery.
  FreeIBuffer(buffer);
}
BENCHMARK(SaveAsyncUntilDelivered)->Name("buffer_save_async/until_delivered")->Unit(benchmark::kMillisecond);

}  // namespace
