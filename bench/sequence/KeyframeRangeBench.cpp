// The crossed-keyframe search of one step for 1000 playing instances, each
// with 3 stores of 64 keyframes, warmed up, against the same search written
// with std::upper_bound over plain key arrays. Both give the same indices
// (checked before timing); the store's search must not allocate (counted).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "Files/Base/MemoryManager.h"
#include "Files/Sequence/KeyframeStore.h"

namespace {

// Counts allocations of the whole program, since the operators below replace the global ones.
// Array new is included, as its default form calls the single-object one.
std::atomic<long> g_allocations{0};

}  // namespace

// The replaced operators pair malloc with free; gcc reads the inlined pair
// as a mismatch.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  // malloc may return null for size 0, which would look like a failure, so one byte is requested
  // instead.
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

namespace {

const bool g_rangeMemoryReady = (MemoryManager::Init(), true);

constexpr int kInstances = 1000;
constexpr int kStores = 3;
constexpr int kKeys = 64;
constexpr float kLength = 100;

// One instance's step, from last to now; wrapped is set when the step passed the end and now lies
// before last.
struct Head {
  float last;
  float now;
  bool wrapped;
};

// Heads moving 0.5 to 2 frames a step, looping over the sequence.
std::vector<Head> Heads() {
  std::vector<Head> heads;
  uint32_t state = 2024;
  for (int i = 0; i < kInstances; ++i) {
    state = state * 1664525u + 1013904223u;
    const float last = float(state >> 8) / float(1u << 24) * kLength;
    const float speed = 0.5f + float(i % 7) * 0.25f;
    // With last = 99.5 and a speed of 1.25 the sum 100.75 passes the end, so now becomes 0.75 and
    // the head counts as wrapped.
    const float now = last + speed < kLength ? last + speed : last + speed - kLength;
    heads.push_back({last, now, now < last});
  }
  return heads;
}

// Store s: keys 1.5 apart from a quarter frame per store, lengths 0 and 1.
float KeyOf(int s, int i) { return float(i) * 1.5f + float(s) * 0.25f; }
float LengthOf(int i) { return float(i % 2); }

// Keys are added in rising order. The last one starts at 94.5 to 95 depending on the store and
// ends one frame later, so the final frames before 100 hold no keyframe.
std::vector<CKeyFrameStore<CMessageEventKey>*> Stores() {
  std::vector<CKeyFrameStore<CMessageEventKey>*> stores;
  for (int s = 0; s < kStores; ++s) {
    auto* store = new CKeyFrameStore<CMessageEventKey>();
    for (int i = 0; i < kKeys; ++i)
      store->AddKeyframeCommon(KeyOf(s, i), LengthOf(i), false, false, new ChannelMap<CMessageEventKey>());
    stores.push_back(store);
  }
  return stores;
}

// Parallel arrays: ends[i] is keys[i] plus its length. Lengths of at most 1 with keys 1.5 apart
// keep the ends in rising order too, which PlainRange depends on.
struct PlainStore {
  std::vector<float> keys;
  std::vector<float> ends;
};

std::vector<PlainStore> PlainStores() {
  std::vector<PlainStore> stores(kStores);
  for (int s = 0; s < kStores; ++s) {
    for (int i = 0; i < kKeys; ++i) {
      stores[size_t(s)].keys.push_back(KeyOf(s, i));
      stores[size_t(s)].ends.push_back(KeyOf(s, i) + LengthOf(i));
    }
  }
  return stores;
}

// The same rules over sorted, distinct keys of keyframes that are not
// stretched.
bool PlainRange(const PlainStore& store, float from, float to, int& first, int& last, float direction,
                bool boundary, float length) {
  const std::vector<float>& keys = store.keys;
  if (keys.empty()) return false;
  const float lo = std::min(from, to);
  const float hi = std::max(from, to);
  // A forward step includes its start but not its end, a backward step the reverse, so a
  // zero-length key at 3 is found by 3 to 4 and not also by 2 to 3. With boundary set, the
  // sequence's own ends 0 and length are included either way.
  const bool lowInclusive = direction > 0 || (lo == 0 && boundary);
  const bool highInclusive = direction <= 0 || (hi == length && boundary);
  // True for a keyframe that is over before the range begins; one ending exactly at lo still
  // counts if the low side is inclusive.
  auto missesLow = [&](size_t i) { return store.ends[i] < lo || (store.ends[i] == lo && !lowInclusive); };
  if (keys.front() > hi || (keys.front() == hi && !highInclusive)) return false;
  // The last keyframe has the latest end, so if it misses the range, all do. This also keeps the
  // ++lower below within the array.
  if (missesLow(keys.size() - 1)) return false;
  // Finds the last key at or before lo, because that keyframe may still be running; the result is
  // -1 when every key lies after lo, hence the clamp. In store 0, a step from 2.6 to 4 first gives
  // index 1 (key 1.5), but that ended at 2.5, so lower becomes 2.
  int lower = int(std::upper_bound(keys.begin(), keys.end(), lo) - keys.begin()) - 1;
  lower = std::max(lower, 0);
  if (missesLow(size_t(lower))) ++lower;
  // A key exactly at hi is taken in only when the high side is inclusive.
  const auto bound = highInclusive ? std::upper_bound(keys.begin(), keys.end(), hi)
                                   : std::lower_bound(keys.begin(), keys.end(), hi);
  const int upper = std::max(int(bound - keys.begin()) - 1, 0);
  // The range fell into a gap: 2.6 to 2.9 in store 0 gives lower 2 and upper 1.
  if (upper < lower) return false;
  // Swapped for a backward step, so that first to last follows the direction of travel.
  first = from > to ? upper : lower;
  last = from > to ? lower : upper;
  return true;
}

// Loop mode 1 forward, as the event handlers call it.
bool PlainRanges(const PlainStore& store, const Head& head, int* first, int* last) {
  // Slot 0 holds the plain step or the part up to the end, slot 1 the part after the wrap. Unused
  // slots must read -1, since the callers sum and compare all four values even when nothing is
  // found.
  first[0] = first[1] = last[0] = last[1] = -1;
  if (head.last <= head.now && !head.wrapped)
    return PlainRange(store, head.last, head.now, first[0], last[0], 1, true, kLength);
  bool found = false;
  if (head.last != kLength)
    found = PlainRange(store, head.last, kLength, first[0], last[0], 1, true, kLength);
  // The |= does not short-circuit, so the second part is searched even if the first already found
  // something.
  found |= PlainRange(store, 0, head.now, first[1], last[1], 1, true, kLength);
  return found;
}

// Every result goes into the sum, so the compiler cannot drop a search whose answer would
// otherwise be unused.
long StoreStep(const std::vector<CKeyFrameStore<CMessageEventKey>*>& stores, const std::vector<Head>& heads) {
  long sum = 0;
  for (const Head& head : heads) {
    for (CKeyFrameStore<CMessageEventKey>* store : stores) {
      int first[2];
      int last[2];
      sum += store->GetKeyframeIndexRanges(1, 1, kLength, head.last, head.now, 1, first, last, true,
                                           head.wrapped);
      sum += first[0] + last[0] + first[1] + last[1];
    }
  }
  return sum;
}

long PlainStep(const std::vector<PlainStore>& stores, const std::vector<Head>& heads) {
  long sum = 0;
  for (const Head& head : heads) {
    for (const PlainStore& store : stores) {
      int first[2];
      int last[2];
      sum += PlainRanges(store, head, first, last);
      sum += first[0] + last[0] + first[1] + last[1];
    }
  }
  return sum;
}

// Every instance's answer from both searches, compared once.
void CheckSame(const std::vector<CKeyFrameStore<CMessageEventKey>*>& stores,
               const std::vector<PlainStore>& plain, const std::vector<Head>& heads) {
  for (const Head& head : heads) {
    for (int s = 0; s < kStores; ++s) {
      int a[2], b[2], c[2], d[2];
      const bool x = stores[size_t(s)]->GetKeyframeIndexRanges(1, 1, kLength, head.last, head.now, 1, a, b,
                                                               true, head.wrapped);
      const bool y = PlainRanges(plain[size_t(s)], head, c, d);
      // The slots are compared even when both searches return false, so the store too must leave
      // -1 in the ones it does not fill.
      if (x != y || a[0] != c[0] || a[1] != c[1] || b[0] != d[0] || b[1] != d[1]) {
        std::fprintf(stderr, "the searches differ at %f -> %f\n", double(head.last), double(head.now));
        std::abort();
      }
    }
  }
}

void RangesStore(benchmark::State& state) {
  const auto stores = Stores();
  const auto heads = Heads();
  CheckSame(stores, PlainStores(), heads);
  benchmark::DoNotOptimize(StoreStep(stores, heads));  // warm-up
  // Read after the warm-up, so allocations of the first pass are left out. The reported value is
  // the total over all iterations, not an average.
  const long before = g_allocations.load();
  for (auto _ : state) benchmark::DoNotOptimize(StoreStep(stores, heads));
  state.counters["allocations"] = double(g_allocations.load() - before);
}
BENCHMARK(RangesStore)->Name("keyframe_ranges/store")->Unit(benchmark::kMicrosecond);

void RangesBaseline(benchmark::State& state) {
  const auto stores = PlainStores();
  const auto heads = Heads();
  benchmark::DoNotOptimize(PlainStep(stores, heads));
  for (auto _ : state) benchmark::DoNotOptimize(PlainStep(stores, heads));
}
BENCHMARK(RangesBaseline)->Name("keyframe_ranges/baseline")->Unit(benchmark::kMicrosecond);

}  // namespace
