// json_encode and json_decode of a 1e5-entry ds_map whose values alternate
// between numbers, texts and nested ds_lists, against json-c printing and
// parsing the same text: the floor every conversion sits on.
#include <benchmark/benchmark.h>
#include <json.h>

#include <cstdio>
#include <string>

#include "Files/Code/QJMemory.h"
#include "Files/Code/QJRValue.h"
#include "Files/DataStructures/DsPools.h"
#include "Files/Json/JsonDataStructures.h"
#include "tests/Files/Code/ObjectSweepForTest.h"

namespace {

constexpr int kEntries = 100000;

const std::string& MapText() {
  // Built once, on the first call. DataStructures_Init runs here as well, so a benchmark must call
  // MapText() before it decodes into a ds_map; both ds_map benchmarks do so in their first line.
  static const std::string text = [] {
    EnsureTestObjectContainer();
    DataStructures_Init();
    std::string out = "{";
    char entry[96];
    for (int i = 0; i < kEntries; ++i) {
      // The first three entries are "k0":0.5, "k1":"text 1" and "k2":[2,"x",[1.5]]. Over 100000
      // entries that makes 33334 numbers, 33333 texts and 33333 lists, each list holding another
      // one.
      switch (i % 3) {
        case 0:
          std::snprintf(entry, sizeof entry, "%s\"k%d\":%d.5", i == 0 ? "" : ",", i, i);
          break;
        case 1:
          std::snprintf(entry, sizeof entry, "%s\"k%d\":\"text %d\"", i == 0 ? "" : ",", i, i);
          break;
        default:
          std::snprintf(entry, sizeof entry, "%s\"k%d\":[%d,\"x\",[1.5]]", i == 0 ? "" : ",", i, i);
          break;
      }
      out += entry;
    }
    out += "}";
    return out;
  }();
  return text;
}

void EncodeBaseline(benchmark::State& state) {
  json_object* tree = json_tokener_parse(MapText().c_str());
  for (auto _ : state) {
    const char* text = json_object_to_json_string_ext(tree, JSON_C_TO_STRING_PLAIN);
    benchmark::DoNotOptimize(text);  // printed again on every call
  }
  json_object_put(tree);
}
BENCHMARK(EncodeBaseline)->Name("json_encode/baseline")->Unit(benchmark::kMillisecond);

void EncodeDsMap(benchmark::State& state) {
  const QJRValue text(MapText().c_str());
  // Decoded once, outside the timing. The map is known by its id and has to stay alive until the
  // loop is done, as each encode reads it again.
  const int map = JsonDecodeToDsMap(&text);
  for (auto _ : state) {
    // This text is the encoded output and hides the outer one, which is the source; it is freed on
    // every round.
    char* text = JsonEncodeDsMap(map, false);
    benchmark::DoNotOptimize(text);
    QJFree(text);
  }
  DsPools_DestroyMap(map);
}
BENCHMARK(EncodeDsMap)->Name("json_encode/ds_map")->Unit(benchmark::kMillisecond);

void DecodeBaseline(benchmark::State& state) {
  for (auto _ : state) {
    json_object* tree = json_tokener_parse(MapText().c_str());
    benchmark::DoNotOptimize(tree);
    json_object_put(tree);
  }
}
BENCHMARK(DecodeBaseline)->Name("json_decode/baseline")->Unit(benchmark::kMillisecond);

void DecodeDsMap(benchmark::State& state) {
  const QJRValue text(MapText().c_str());
  for (auto _ : state) {
    const int map = JsonDecodeToDsMap(&text);
    benchmark::DoNotOptimize(map);
    // Destroying the map is timed, as json_object_put is in DecodeBaseline, so both sides pay for
    // building and releasing. It also keeps maps from piling up over the iterations.
    DsPools_DestroyMap(map);
  }
}
BENCHMARK(DecodeDsMap)->Name("json_decode/ds_map")->Unit(benchmark::kMillisecond);

}  // namespace
