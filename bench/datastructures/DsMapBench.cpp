// Adding and then finding 1e5 string keys in a ds_map (the default 256
// buckets, and 65,536 buckets as a script may ask for) against
// std::unordered_map (the baseline) and abseil's flat_hash_map doing the
// same adds and finds of the same texts. A ds_map never grows: with 256
// buckets every chain holds about 400 entries, which is the price of the
// fixed iteration order scripts see.
#include <absl/container/flat_hash_map.h>
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "Files/Code/QJRValue.h"
#include "Files/Code/RefString.h"
#include "Files/DataStructures/DsMap.h"

namespace {

constexpr int kKeys = 100000;

const std::vector<std::string>& KeyTexts() {
  static const std::vector<std::string> texts = [] {
    std::mt19937 random(5);
    std::vector<std::string> out;
    for (int i = 0; i < kKeys; ++i)
      out.push_back("key_" + std::to_string(random()) + "_" + std::to_string(i));
    return out;
  }();
  return texts;
}

// The same texts as string values, made once so the maps time their own work.
const std::vector<QJRValue>& KeyValues() {
  static const std::vector<QJRValue> values = [] {
    std::vector<QJRValue> out;
    for (const std::string& text : KeyTexts()) out.emplace_back(text.c_str());
    return out;
  }();
  return values;
}

template <typename Map>
void PlainMapAddFind(benchmark::State& state) {
  const std::vector<std::string>& texts = KeyTexts();
  for (auto _ : state) {
    Map map;
    for (int i = 0; i < kKeys; ++i) map.emplace(texts[i], static_cast<double>(i));
    double sum = 0;
    for (const std::string& text : texts) sum += map.find(text)->second;
    benchmark::DoNotOptimize(sum);
  }
}

template <int Buckets>
void DsMapAddFind(benchmark::State& state) {
  const std::vector<QJRValue>& keys = KeyValues();
  for (auto _ : state) {
    CDS_Map map(Buckets);
    for (int i = 0; i < kKeys; ++i) {
      const QJRValue value(static_cast<double>(i));
      map.Add(&keys[i], &value);
    }
    double sum = 0;
    for (const QJRValue& key : keys) sum += map.Find(&key)->m_value.val;
    benchmark::DoNotOptimize(sum);
  }
}

}  // namespace

BENCHMARK(PlainMapAddFind<std::unordered_map<std::string, double>>)
    ->Name("map_add_find/baseline")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(PlainMapAddFind<absl::flat_hash_map<std::string, double>>)
    ->Name("map_add_find/absl_flat_hash_map")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(DsMapAddFind<kDsMapDefaultBuckets>)
    ->Name("map_add_find/ds_map_256_buckets")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(DsMapAddFind<65536>)->Name("map_add_find/ds_map_65536_buckets")->Unit(benchmark::kMillisecond);
