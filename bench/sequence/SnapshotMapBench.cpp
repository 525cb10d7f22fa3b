// The per-path lookups of a step: 200 playing elements, each with 20 keyed
// tracks, look up the entry of every key by its path (sequence, track,
// keyframe, key) as the walk has it on the sequence stack, in the sequence
// instance's map (whole paths compared, no copy of the path), against an
// absl::flat_hash_map keyed by the same paths as fixed arrays. Both find the
// same entries (checked before timing); lookups must not allocate (counted).
#include <absl/container/flat_hash_map.h>
#include <benchmark/benchmark.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "Files/Base/MemoryManager.h"
#include "Files/Sequence/Sequence.h"

namespace {

std::atomic<long> g_allocations{0};

}  // namespace

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

namespace {

const bool g_snapshotMemoryReady = (MemoryManager::Init(), true);

constexpr int kElements = 200;
constexpr int kTracks = 20;
constexpr int kDepth = 4;

using Path = std::array<QJObjectBase*, kDepth>;

struct PathHash {
  size_t operator()(const Path& path) const {
    CSeqStackSnapshot view;
    view.count = kDepth;
    view.items = const_cast<QJObjectBase**>(path.data());
    const size_t hash = CHashMapCalculateHash(view);
    view.items = nullptr;
    view.count = 0;
    return hash;
  }
};

// Object identities that are never dereferenced: one block of addresses
// per element (its sequence, tracks, keyframes and keys).
std::vector<std::vector<Path>> Paths() {
  static std::vector<char> identities(size_t(kElements) * (1 + 3 * kTracks) * 64);
  std::vector<std::vector<Path>> paths(kElements);
  char* next = identities.data();
  auto fresh = [&next] {
    next += 64;
    return reinterpret_cast<QJObjectBase*>(next);
  };
  for (auto& element : paths) {
    QJObjectBase* sequence = fresh();
    for (int t = 0; t < kTracks; ++t) element.push_back(Path{sequence, fresh(), fresh(), fresh()});
  }
  return paths;
}

struct Maps {
  std::vector<SnapshotMap<CSeqTrackAudioInfo>> ours;
  std::vector<absl::flat_hash_map<Path, CSeqTrackAudioInfo, PathHash>> theirs;
};

Maps Fill(const std::vector<std::vector<Path>>& paths) {
  Maps maps;
  maps.ours.resize(kElements);
  maps.theirs.resize(kElements);
  for (int e = 0; e < kElements; ++e) {
    for (int t = 0; t < kTracks; ++t) {
      const Path& path = paths[size_t(e)][size_t(t)];
      CSeqStack stack;
      for (QJObjectBase* item : path) stack.Push(item);
      const CSeqTrackAudioInfo info{-1, 1, e * kTracks + t};
      maps.ours[size_t(e)].emplace(CSeqStackSnapshot(stack), info);
      maps.theirs[size_t(e)].emplace(path, info);
    }
  }
  return maps;
}

// The walk's stack: the path's items pushed, the lookup, the items popped.
long OurStep(CSeqStack& stack, const Maps& maps, const std::vector<std::vector<Path>>& paths) {
  long sum = 0;
  for (int e = 0; e < kElements; ++e) {
    const auto& map = maps.ours[size_t(e)];
    for (const Path& path : paths[size_t(e)]) {
      for (QJObjectBase* item : path) stack.Push(item);
      auto found = map.find(SnapshotView{stack.count, stack.items});
      sum += found != map.end() ? found->second.emitterIndex : -1;
      for (int i = 0; i < kDepth; ++i) stack.Pop();
    }
  }
  return sum;
}

long TheirStep(CSeqStack& stack, const Maps& maps, const std::vector<std::vector<Path>>& paths) {
  long sum = 0;
  for (int e = 0; e < kElements; ++e) {
    const auto& map = maps.theirs[size_t(e)];
    for (const Path& path : paths[size_t(e)]) {
      for (QJObjectBase* item : path) stack.Push(item);
      Path key;
      for (int i = 0; i < kDepth; ++i) key[size_t(i)] = stack.items[i];
      auto found = map.find(key);
      sum += found != map.end() ? found->second.emitterIndex : -1;
      for (int i = 0; i < kDepth; ++i) stack.Pop();
    }
  }
  return sum;
}

void Lookups(benchmark::State& state,
             long (*step)(CSeqStack&, const Maps&, const std::vector<std::vector<Path>>&)) {
  const auto paths = Paths();
  const Maps maps = Fill(paths);
  CSeqStack stack;
  const long expected = long(kElements * kTracks) * long(kElements * kTracks - 1) / 2;
  if (OurStep(stack, maps, paths) != expected || TheirStep(stack, maps, paths) != expected) {
    std::fprintf(stderr, "the maps do not find every path\n");
    std::abort();
  }
  benchmark::DoNotOptimize(step(stack, maps, paths));  // warm-up
  const long before = g_allocations.load();
  for (auto _ : state) benchmark::DoNotOptimize(step(stack, maps, paths));
  state.counters["allocations"] = double(g_allocations.load() - before);
}

void SnapshotOurs(benchmark::State& state) { Lookups(state, OurStep); }
BENCHMARK(SnapshotOurs)->Name("snapshot_lookup/ours")->Unit(benchmark::kMicrosecond);

void SnapshotBaseline(benchmark::State& state) { Lookups(state, TheirStep); }
BENCHMARK(SnapshotBaseline)->Name("snapshot_lookup/baseline")->Unit(benchmark::kMicrosecond);

}  // namespace
