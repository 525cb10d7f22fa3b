// One step of the room's sequences: 200 elements, each playing a looping
// sequence of 10 group tracks whose position and scale sub-tracks give 4
// channels (8 linear keyframes each), so every node is re-evaluated each
// step: the head moves, the 4 cached channel values are looked up, the
// local matrix is built and multiplied onto the element's. The baseline
// does the same work on flat arrays: per channel std::upper_bound over
// (frame, value) points and a lerp, and glm 4 x 4 products for the local
// and world matrices. Both walk the same values (checked before timing); a
// step must not allocate (counted).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <glm/glm.hpp>
#include <new>
#include <vector>

#include "Files/Base/GameTimer.h"
#include "Files/Base/MemoryManager.h"
#include "Files/Code/Collector.h"
#include "Files/Instance/Room.h"
#include "Files/Room/LayerManager.h"
#include "Files/Room/LayerRecords.h"
#include "Files/Sequence/ParameterTrack.h"
#include "Files/Sequence/Sequence.h"
#include "Files/Sequence/SequenceManager.h"
#include "Files/Sequence/TrackEval.h"
#include "Files/SequenceRoom/SequenceRoom.h"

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

const bool g_stepMemoryReady = (MemoryManager::Init(), true);

constexpr int kElements = 200;
constexpr int kTracks = 10;
constexpr int kChannels = 4;  // position x, y; scale x, y
constexpr int kKeyframes = 8;
constexpr float kLength = 60;

// Channel c's value at keyframe k.
float KeyValue(int c, int k) { return c < 2 ? float(k * 7 + c * 3) : 1.0f + 0.1f * float((k + c) % 5); }
float KeyFrame(int k) { return float(k) * kLength / kKeyframes; }

CSequenceRealTrack* ValueTrack(int role, int firstChannel) {
  auto* track = new CSequenceRealTrack();
  track->builtinName = role;
  track->interpolation = TRACK_INTERPOLATION_LINEAR;
  for (int k = 0; k < kKeyframes; ++k) {
    auto* map = new ChannelMap<CRealTrackKey>();
    for (int c = 0; c < 2; ++c) {
      auto* key = new CRealTrackKey();
      key->channel = c;
      key->value = KeyValue(firstChannel + c, k);
      map->Insert(c, key);
    }
    track->keyframeStore->AddKeyframe(KeyFrame(k), 1, false, false, map);
  }
  return track;
}

CSequence* MakeSequence() {
  CSequence* sequence = g_SequenceManager.GetNewSequence();
  sequence->length = kLength;
  sequence->loopmode = 1;
  for (int t = 0; t < kTracks; ++t) {
    auto* group = new CSequenceGroupTrack();
    group->AddTrack(ValueTrack(TRACK_ROLE_POSITION, 0));
    group->AddTrack(ValueTrack(TRACK_ROLE_SCALE, 2));
    sequence->AddTrack(group);
  }
  return sequence;
}

struct Room {
  Room() {
    g_fGarbageCollection = false;
    g_GameTimer.SetFrameRate(60);
    CLayerManager::Init();
    SequenceRoom_Init();
    CLayer* layer = CLayerManager::AddLayer(&room, 100, "l");
    CSequence* sequence = MakeSequence();
    for (int e = 0; e < kElements; ++e) {
      CLayerSequenceElement* element = CLayerManager::GetNewSequenceElement();
      element->m_sequenceIndex = sequence->id;
      element->m_x = float(e);
      element->m_y = float(e % 7);
      element->m_headPosition = float(e % 13);
      CLayerManager::AddNewElement(&room, layer, element, true);
      elements.push_back(element);
    }
  }
  CRoom room;
  std::vector<CLayerSequenceElement*> elements;
};

// The world x of every node, summed.
double SumOfNodes(const Room& room) {
  double sum = 0;
  for (const CLayerSequenceElement* element : room.elements) {
    CSequenceInstance* instance = g_SequenceManager.GetInstanceFromID(element->m_instanceIndex);
    for (const TrackEvalNode* node = instance->activeTracks; node != nullptr; node = node->next) {
      qjMatrix world;
      qjMatrix placement;
      qjMatrix::SetIdentity(&placement);
      placement.m[12] = element->m_x;
      placement.m[13] = element->m_y;
      qjMatrix::Multiply(&world, &node->values.matrix, &placement);
      sum += world.m[12] + world.m[0];
    }
  }
  return sum;
}

// The baseline's data: per channel the (frame, value) points, and per
// element its head.
struct Flat {
  std::vector<float> frames;             // kKeyframes
  std::vector<float> values[kChannels];  // kKeyframes each
  std::vector<float> heads;              // kElements
  std::vector<glm::mat4> placements;     // kElements
  std::vector<glm::mat4> worlds;         // kElements x kTracks
};

Flat MakeFlat(const Room& room) {
  Flat flat;
  for (int k = 0; k < kKeyframes; ++k) flat.frames.push_back(KeyFrame(k));
  for (int c = 0; c < kChannels; ++c)
    for (int k = 0; k < kKeyframes; ++k) flat.values[c].push_back(KeyValue(c, k));
  for (const CLayerSequenceElement* element : room.elements) {
    flat.heads.push_back(g_SequenceManager.GetInstanceFromID(element->m_instanceIndex)->headPosition);
    glm::mat4 placement(1.0f);
    placement[3][0] = element->m_x;
    placement[3][1] = element->m_y;
    flat.placements.push_back(placement);
  }
  flat.worlds.resize(size_t(kElements) * kTracks);
  return flat;
}

float Lookup(const Flat& flat, int c, float head) {
  auto after = std::upper_bound(flat.frames.begin(), flat.frames.end(), head);
  if (after == flat.frames.begin()) return flat.values[c].front();
  if (after == flat.frames.end()) return flat.values[c].back();
  const size_t i = size_t(after - flat.frames.begin());
  const float t = (head - flat.frames[i - 1]) / (flat.frames[i] - flat.frames[i - 1]);
  return flat.values[c][i - 1] + t * (flat.values[c][i] - flat.values[c][i - 1]);
}

double BaselineStep(Flat& flat) {
  double sum = 0;
  for (int e = 0; e < kElements; ++e) {
    float& head = flat.heads[size_t(e)];
    head = std::fmod(head + 0.5f, kLength);
    for (int t = 0; t < kTracks; ++t) {
      glm::mat4 scale(1.0f);
      scale[0][0] = Lookup(flat, 2, head);
      scale[1][1] = Lookup(flat, 3, head);
      glm::mat4 move(1.0f);
      move[3][0] = Lookup(flat, 0, head);
      move[3][1] = Lookup(flat, 1, head);
      const glm::mat4 local = move * scale;
      glm::mat4& world = flat.worlds[size_t(e) * kTracks + size_t(t)];
      world = flat.placements[size_t(e)] * local;
      sum += world[3][0] + world[0][0];
    }
  }
  return sum;
}

void Ours(benchmark::State& state) {
  Room room;
  UpdateInstancesForRoom(&room.room);  // set-up, nodes made
  Flat flat = MakeFlat(room);
  // Both sides walk the same values: one step each, then compare.
  UpdateInstancesForRoom(&room.room);
  const double ours = SumOfNodes(room);
  const double theirs = BaselineStep(flat);
  if (std::fabs(ours - theirs) > 1e-3 * std::fabs(theirs)) {
    std::fprintf(stderr, "the step and the baseline disagree: %f against %f\n", ours, theirs);
    std::abort();
  }
  const long before = g_allocations.load();
  for (auto _ : state) UpdateInstancesForRoom(&room.room);
  state.counters["allocations"] = double(g_allocations.load() - before);
  g_SequenceManager.Clean();
  CLayerManager::CleanRoomLayers(&room.room);
}
BENCHMARK(Ours)->Name("sequence_step/ours")->Unit(benchmark::kMicrosecond);

void Baseline(benchmark::State& state) {
  Room room;
  UpdateInstancesForRoom(&room.room);
  Flat flat = MakeFlat(room);
  BaselineStep(flat);  // warm-up
  for (auto _ : state) benchmark::DoNotOptimize(BaselineStep(flat));
  g_SequenceManager.Clean();
  CLayerManager::CleanRoomLayers(&room.room);
}
BENCHMARK(Baseline)->Name("sequence_step/baseline")->Unit(benchmark::kMicrosecond);

}  // namespace
