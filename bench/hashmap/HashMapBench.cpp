// CHashMap against std::unordered_map (baseline) and abseil's flat_hash_map,
// for the key types the runner uses most: integer ids, texts (name maps) and
// object pointers (collector root sets).
#include <absl/container/flat_hash_map.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Files/Base/CHashMap.h"

namespace {

// Times lookups, insertion and insertion followed by removal on three hash maps fed with identical
// keys. Get picks the workload for a key type and size; it is built once from a fixed seed and
// cached, so the maps in a group see the same keys in the same order. Thin wrappers give the maps
// a common Insert, Has and Erase, which the benchmark templates call, and REGISTER_GROUP ties a
// template and a key type to the three wrappers.
constexpr int kLookups = 1 << 16;

// Keys present in the map, and a lookup sequence of which half misses.
template <typename Key>
struct Workload {
  std::vector<Key> present;
  std::vector<Key> lookups;
};

// Odd lookups repeat a present key and even ones draw a fresh random number. A fresh number can
// still hit by chance, but with 65536 keys among 2^32 values that is expected less than once in
// the whole sequence.
Workload<int> IntWorkload(int count) {
  std::mt19937 random(1);
  Workload<int> w;
  for (int i = 0; i < count; ++i) w.present.push_back(static_cast<int>(random()));
  for (int i = 0; i < kLookups; ++i) {
    w.lookups.push_back(i % 2 ? w.present[random() % count] : static_cast<int>(random()));
  }
  return w;
}

// Texts outlive every map (CHashMap keeps the pointers).
struct TextWorkload {
  std::vector<std::string> storage;
  Workload<const char*> w;
};

// Builds the texts for a size on first use and returns the cached set afterwards. The cache is
// static, so the characters outlive the maps that point to them, and std::unordered_map keeps
// references to its elements valid when it grows, so a set handed out earlier stays usable.
const TextWorkload& Texts(int count) {
  static std::unordered_map<int, TextWorkload> cache;
  auto [it, inserted] = cache.try_emplace(count);
  TextWorkload& t = it->second;
  if (inserted) {
    std::mt19937 random(2);
    for (int i = 0; i < count; ++i) t.storage.push_back("variable_" + std::to_string(random()));
    for (int i = 0; i < kLookups / 2; ++i) t.storage.push_back("missing_" + std::to_string(random()));
    // Pointers are taken only once the storage has stopped growing.
    for (int i = 0; i < count; ++i) t.w.present.push_back(t.storage[i].c_str());
    // The missing texts follow the present ones in storage. Only even lookups take one, so the
    // 32768 of them use up exactly the kLookups / 2 texts: for count 1024, indices 1024 to 33791.
    size_t missing = static_cast<size_t>(count);
    for (int i = 0; i < kLookups; ++i) {
      t.w.lookups.push_back(i % 2 ? t.w.present[random() % count] : t.storage[missing++].c_str());
    }
  }
  return t;
}

// Objects are 64-byte blocks, as the collector's objects are.
struct ObjectWorkload {
  std::vector<std::array<char, 64>> objects;
  Workload<QJObjectBase*> w;
};

// Makes twice as many blocks as keys and splits them at random into present and missing halves. No
// object is constructed in the blocks, so the pointers serve only as addresses. They lie a
// multiple of 64 bytes apart and therefore share their low six bits, a pattern the hash has to
// spread.
const ObjectWorkload& Objects(int count) {
  static std::unordered_map<int, ObjectWorkload> cache;
  auto [it, inserted] = cache.try_emplace(count);
  ObjectWorkload& o = it->second;
  if (inserted) {
    std::mt19937 random(4);
    o.objects.resize(static_cast<size_t>(count) * 2);
    auto at = [&](size_t i) { return reinterpret_cast<QJObjectBase*>(o.objects[i].data()); };
    std::vector<size_t> order(o.objects.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Shuffling keeps the insertion order from following the addresses. The first count entries
    // become the present keys and the rest are used only for misses, so the two groups can't
    // overlap.
    std::shuffle(order.begin(), order.end(), random);
    for (int i = 0; i < count; ++i) o.w.present.push_back(at(order[i]));
    for (int i = 0; i < kLookups; ++i) {
      o.w.lookups.push_back(i % 2 ? o.w.present[random() % count] : at(order[count + random() % count]));
    }
  }
  return o;
}

// --- the three maps behind one small interface -----------------------------

template <typename Key>
struct RunnerMap {
  CHashMap<Key, int, 3> map;
  void Insert(Key k, int v) { map.Insert(k, v); }
  bool Has(Key k) { return map.Find(k) != nullptr; }
  void Erase(Key k) { map.Delete(k); }
};

template <typename Key>
struct StdMap {
  std::unordered_map<Key, int> map;
  void Insert(Key k, int v) { map[k] = v; }
  bool Has(Key k) { return map.find(k) != map.end(); }
  void Erase(Key k) { map.erase(k); }
};
// Keyed by string_view so that texts are hashed and compared by their characters; a plain const
// char* key would go by address. The view is made from the pointer on each call, so measuring the
// text's length is part of the time, and the map doesn't own the characters.
template <>
struct StdMap<const char*> {
  std::unordered_map<std::string_view, int> map;
  void Insert(const char* k, int v) { map[k] = v; }
  bool Has(const char* k) { return map.find(k) != map.end(); }
  void Erase(const char* k) { map.erase(k); }
};

template <typename Key>
struct AbslMap {
  absl::flat_hash_map<Key, int> map;
  void Insert(Key k, int v) { map[k] = v; }
  bool Has(Key k) { return map.find(k) != map.end(); }
  void Erase(Key k) { map.erase(k); }
};
// Uses string_view for the same reason as StdMap, so both library maps do the same work per text.
template <>
struct AbslMap<const char*> {
  absl::flat_hash_map<std::string_view, int> map;
  void Insert(const char* k, int v) { map[k] = v; }
  bool Has(const char* k) { return map.find(k) != map.end(); }
  void Erase(const char* k) { map.erase(k); }
};

// Declared without a general body: a key type needs its own specialization below before a
// benchmark can use it.
template <typename Key>
const Workload<Key>& Get(int count);
template <>
const Workload<int>& Get<int>(int count) {
  static std::unordered_map<int, Workload<int>> cache;
  auto [it, inserted] = cache.try_emplace(count);
  if (inserted) it->second = IntWorkload(count);
  return it->second;
}
template <>
const Workload<const char*>& Get<const char*>(int count) {
  return Texts(count).w;
}
template <>
const Workload<QJObjectBase*>& Get<QJObjectBase*>(int count) {
  return Objects(count).w;
}

// --- benchmarks ------------------------------------------------------------

template <template <typename> class Map, typename Key>
void Lookup(benchmark::State& state) {
  // The workload and the filled map are ready before the loop starts, so only the lookups are
  // timed. Adding up the hits and passing on the sum keeps the compiler from dropping them.
  const auto& w = Get<Key>(static_cast<int>(state.range(0)));
  Map<Key> map;
  for (size_t i = 0; i < w.present.size(); ++i) map.Insert(w.present[i], static_cast<int>(i));
  for (auto _ : state) {
    int hits = 0;
    for (Key k : w.lookups) hits += map.Has(k);
    benchmark::DoNotOptimize(hits);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(w.lookups.size()));
}

template <template <typename> class Map, typename Key>
void InsertAll(benchmark::State& state) {
  const auto& w = Get<Key>(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    // A new map in each iteration, with no space reserved, so growth from empty and the final
    // destruction are both part of the time.
    Map<Key> map;
    for (size_t i = 0; i < w.present.size(); ++i) map.Insert(w.present[i], static_cast<int>(i));
    benchmark::DoNotOptimize(map);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(w.present.size()));
}

// Insert everything, then remove it again: growth plus deletion.
template <template <typename> class Map, typename Key>
void InsertErase(benchmark::State& state) {
  const auto& w = Get<Key>(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    Map<Key> map;
    for (size_t i = 0; i < w.present.size(); ++i) map.Insert(w.present[i], static_cast<int>(i));
    // Keys leave in the order they came in. Each counts as two items, one insertion and one
    // removal, so 1024 keys make 2048 items an iteration.
    for (Key k : w.present) map.Erase(k);
    benchmark::DoNotOptimize(map);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(w.present.size()) * 2);
}

// Registers one benchmark template for the three maps, at 1024 and 65536 keys. The group has to be
// a string literal, as it is joined to the suffix at compile time: "lookup_int" becomes
// "lookup_int/baseline".
#define REGISTER_GROUP(group, fn, Key)                                                \
  BENCHMARK(fn<StdMap, Key>)->Name(group "/baseline")->Arg(1 << 10)->Arg(1 << 16);    \
  BENCHMARK(fn<RunnerMap, Key>)->Name(group "/chashmap")->Arg(1 << 10)->Arg(1 << 16); \
  BENCHMARK(fn<AbslMap, Key>)->Name(group "/absl_flat_hash_map")->Arg(1 << 10)->Arg(1 << 16);

REGISTER_GROUP("lookup_int", Lookup, int)
REGISTER_GROUP("lookup_text", Lookup, const char*)
REGISTER_GROUP("lookup_object", Lookup, QJObjectBase*)
REGISTER_GROUP("insert_int", InsertAll, int)
REGISTER_GROUP("insert_text", InsertAll, const char*)
REGISTER_GROUP("insert_erase_int", InsertErase, int)
REGISTER_GROUP("insert_erase_object", InsertErase, QJObjectBase*)

}  // namespace
