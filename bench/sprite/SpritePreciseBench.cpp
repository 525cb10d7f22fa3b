// Precise sprite-against-sprite tests on 64 x 64 masks, and instance boxes
// from sprites.
//
// "precise/baseline" is pygame's bitmask_overlap method written here: masks
// as one 64-bit word per row, the overlap found by ANDing each row of one
// mask with the shifted row of the other. "precise/unrotated" runs the same
// placements through CSprite::PreciseCollision; "precise/rotated" turns one
// sprite by 30 degrees (no word-wise shortcut exists then; reported only).
// Each iteration runs 1024 tests over 64 placements, about half of them hits.
//
// "scaled_box/baseline" is the plain scaled box in C++ over a struct in
// memory; "scaled_box/sprite"
// is CSprite::GetScaledBoundingBox without nine-slice, "scaled_box/nine_slice"
// with it (reported only).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "Files/Graphics/Bitmap32.h"
#include "Files/Sprite/NineSlice.h"
#include "Files/Sprite/Sprite.h"

namespace {

constexpr int kSize = 64;
constexpr int kTests = 1024;

// A ring of the given radii around the frame's centre: concentric rings miss
// each other, shifted ones cross.
bool InRing(int x, int y, float inner, float outer) {
  const float dx = float(x) - 31.5f, dy = float(y) - 31.5f;
  const float d = std::sqrt(dx * dx + dy * dy);
  return d >= inner && d <= outer;
}

std::unique_ptr<CSprite> RingSprite(float inner, float outer) {
  auto sprite = std::make_unique<CSprite>();
  auto* bitmap = new CBitmap32(kSize, kSize, 0);
  auto* pixels = reinterpret_cast<uint32_t*>(bitmap->GetData(nullptr));
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) pixels[y * kSize + x] = InRing(x, y, inner, outer) ? 0xFFFFFFFFu : 0u;
  sprite->i_bitmaps.push_back(bitmap);
  sprite->i_numFrames = 1;
  sprite->i_width = sprite->i_height = kSize;
  sprite->SetBoundingBoxMode(1);
  sprite->CreateMask();
  return sprite;
}

std::vector<uint64_t> RingWords(float inner, float outer) {
  std::vector<uint64_t> rows(kSize, 0);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x)
      if (InRing(x, y, inner, outer)) rows[size_t(y)] |= 1ull << (63 - x);
  return rows;
}

// b's top-left pixel at (xoff, yoff) of a's.
bool BitmaskOverlap(const std::vector<uint64_t>& a, const std::vector<uint64_t>& b, int xoff, int yoff) {
  if (xoff >= kSize || yoff >= kSize || xoff <= -kSize || yoff <= -kSize) return false;
  const int first = std::max(0, yoff), last = std::min(kSize, kSize + yoff);
  for (int y = first; y < last; ++y) {
    const uint64_t ra = a[size_t(y)], rb = b[size_t(y - yoff)];
    if ((xoff >= 0 ? (ra << xoff) & rb : ra & (rb << -xoff)) != 0) return true;
  }
  return false;
}

struct Offset {
  float x, y;
};

// 64 placements of the second ring around the first, whole pixels apart for
// the word masks; the sprites sit a fraction off, as moving instances do.
std::vector<Offset> Offsets() {
  std::vector<Offset> offsets;
  for (int i = 0; i < 64; ++i) offsets.push_back({float(i % 8 * 6 - 21), float(i / 8 * 6 - 21)});
  return offsets;
}

tagQJRECT BoxAt(float x, float y) { return {x, y, x + kSize, y + kSize}; }

void PreciseBaseline(benchmark::State& state) {
  const auto a = RingWords(28, 31), b = RingWords(14, 17);
  const auto offsets = Offsets();
  for (auto _ : state) {
    int hits = 0;
    for (int i = 0; i < kTests; ++i) {
      const Offset& o = offsets[size_t(i) % offsets.size()];
      hits += BitmaskOverlap(a, b, int(o.x) + 16, int(o.y) + 16);
    }
    benchmark::DoNotOptimize(hits);
  }
}
BENCHMARK(PreciseBaseline)->Name("precise/baseline");

void PreciseSprites(benchmark::State& state, float angle) {
  const auto a = RingSprite(28, 31), b = RingSprite(14, 17);
  const auto offsets = Offsets();
  const float ax = 100.25f, ay = 50.25f;
  const tagQJRECT boxA = BoxAt(ax, ay);
  for (auto _ : state) {
    int hits = 0;
    for (int i = 0; i < kTests; ++i) {
      const Offset& o = offsets[size_t(i) % offsets.size()];
      const float bx = ax + o.x + 16, by = ay + o.y + 16;
      const tagQJRECT boxB = BoxAt(bx, by);
      hits += a->PreciseCollision(0, &boxA, ax, ay, 1, 1, angle, b.get(), 0, &boxB, bx, by, 1, 1, 0);
    }
    benchmark::DoNotOptimize(hits);
  }
}
BENCHMARK_CAPTURE(PreciseSprites, unrotated, 0.0f)->Name("precise/unrotated");
BENCHMARK_CAPTURE(PreciseSprites, rotated, 30.0f)->Name("precise/rotated");

struct PlainSprite {
  float left, top, right, bottom;
  int xorigin, yorigin;
};

// The mode flag the sprite reads, here a plain global of the benchmark.
bool g_plainInclusiveEdges = false;

// 1000 scales, each read from memory as the instance code reads an
// instance's: no chain from one call's scale to the next, which would time
// the loop rather than the box.
std::vector<float> Scales() {
  std::vector<float> scales;
  for (int i = 0; i < 1000; ++i) scales.push_back(1.5f + 0.001f * float(i) - (i % 7 == 0 ? 3.0f : 0.0f));
  return scales;
}

void ScaledBoxBaseline(benchmark::State& state) {
  PlainSprite s = {2, 3, 61, 60, 32, 32};
  // Read from memory, as the sprite's fields and the mode flag are (else the
  // compiler sees the flag never set and drops the edge's subtraction).
  benchmark::DoNotOptimize(&s);
  benchmark::DoNotOptimize(&g_plainInclusiveEdges);
  const std::vector<float> scales = Scales();
  const float yscale = -0.75f;
  for (auto _ : state) {
    for (const float xscale : scales) {
      const float sx = std::fabs(xscale), sy = std::fabs(yscale);
      float nx = (s.left - float(s.xorigin)) * sx, fx = (s.right + 1 - float(s.xorigin)) * sx;
      float ny = (s.top - float(s.yorigin)) * sy, fy = (s.bottom + 1 - float(s.yorigin)) * sy;
      if (xscale < 0) nx = -nx, fx = -fx;
      if (yscale < 0) ny = -ny, fy = -fy;
      const float e = g_plainInclusiveEdges ? 1.0f : 0.0f;
      tagQJRECT box = {std::min(nx, fx), std::min(ny, fy), std::max(nx, fx) - e, std::max(ny, fy) - e};
      benchmark::DoNotOptimize(box);
    }
  }
}
BENCHMARK(ScaledBoxBaseline)->Name("scaled_box/baseline");

void ScaledBoxSprite(benchmark::State& state, bool nineSlice) {
  CSprite sprite;
  sprite.i_width = sprite.i_height = kSize;
  sprite.i_bbox = {2, 3, 61, 60};
  sprite.i_xorigin = sprite.i_yorigin = 32;
  if (nineSlice) {
    auto* slices = new CNineSliceData();
    slices->m_left = slices->m_right = slices->m_top = slices->m_bottom = 8;
    slices->m_enabled = true;
    sprite.Set_NineSliceData(slices);
  }
  const std::vector<float> scales = Scales();
  for (auto _ : state) {
    for (const float xscale : scales) {
      tagQJRECT box = sprite.GetScaledBoundingBox(xscale, -0.75f);
      benchmark::DoNotOptimize(box);
    }
  }
}
BENCHMARK_CAPTURE(ScaledBoxSprite, plain, false)->Name("scaled_box/sprite");
BENCHMARK_CAPTURE(ScaledBoxSprite, nine_slice, true)->Name("scaled_box/nine_slice");

}  // namespace
