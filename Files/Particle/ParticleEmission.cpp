/*
 * Places new particles in a region and keeps the arrays that hold them. Particle_Emit turns the
 * requested number into a whole count, reserves room for it, then draws a point in the unit square
 * for each particle and maps it onto the region. Shape and distribution act on the unit square
 * alone, so position, size and the system's matrix enter only in the final mapping. Requests too
 * large for an array are refused before anything is changed.
 */
#include "Files/Particle/ParticleEmission.h"

#include <cmath>
#include <cstring>

#include "Files/Base/Console.h"
#include "Files/Base/MemoryManager.h"
#include "Files/Base/QJRandom.h"
#include "Files/Particle/ParticleSimulation.h"

namespace {

// Spare records added at each growth, so that a steady stream of small emissions does not resize
// the array every time.
constexpr int64_t kGrowthSlack = 100;
constexpr float kDensityPerPixel = 0.00003f;

void* GrowWithMemoryManager(void* block, size_t bytes) {
  return MemoryManager::ReAlloc(block, bytes, __FILE__, __LINE__, true);
}

// Never null: Particle_SetArrayAllocator puts the default back when given null, so the call in
// ParticleArray_Reserve needs no check.
ParticleArrayAllocator g_allocator = GrowWithMemoryManager;

// A uniform number in [0, 1) from the shared generator.
double UnitDraw() { return fQJRandom(1.0); }

// A value in [0, 1] gathered around the middle (inverse: around both ends),
// drawn by rejection from a bell curve over six standard deviations.
float Gaussian(bool inverse) {
  for (;;) {
    const double e = (UnitDraw() - 0.5) * 6.0;
    const double limit = UnitDraw();
    // Keeps e with probability exp(-e * e / 2): certain at 0, about 1 in 90 at either end.
    if (std::exp(-e * e / 2.0) <= limit) continue;
    if (!inverse) return static_cast<float>((e + 3.0) / 6.0);
    // Swaps the halves of the bell so that its middle lands on both ends: e = -0.6 gives 0.9 and e
    // = 0.6 gives 0.1, where the plain form gives 0.4 and 0.6.
    return static_cast<float>(e < 0 ? (e + 6.0) / 6.0 : e / 6.0);
  }
}

bool InsideShape(int shape, float u, float v) {
  switch (shape) {
    case kEmitterShapeEllipse:
      // The circle of radius 0.5 filling the unit square; stretching it to the region's width and
      // height makes the ellipse.
      return (u - 0.5f) * (u - 0.5f) + (v - 0.5f) * (v - 0.5f) <= 0.25f;
    case kEmitterShapeDiamond:
      return std::fabs(u - 0.5f) + std::fabs(v - 0.5f) <= 0.5f;
    default:
      return true;
  }
}

// The particle's place in the unit square, drawn until the shape takes it.
void DrawPlace(int shape, int distribution, float& u, float& v) {
  for (;;) {
    if (distribution == kEmitterDistributionGaussian) {
      u = Gaussian(false);
      v = Gaussian(false);
    } else if (distribution == kEmitterDistributionInvGaussian) {
      u = Gaussian(true);
      v = Gaussian(true);
      // One coordinate spread evenly: particles gather along the edges
      // rather than in the corners.
      if (shape != kEmitterShapeLine) {
        if (UnitDraw() < 0.5)
          u = static_cast<float>(UnitDraw());
        else
          v = static_cast<float>(UnitDraw());
      }
    } else {
      u = static_cast<float>(UnitDraw());
      v = static_cast<float>(UnitDraw());
    }
    // Equal coordinates put the point on the diagonal from the region's minimum corner to the
    // opposite one.
    if (shape == kEmitterShapeLine) v = u;
    if (InsideShape(shape, u, v)) return;
  }
}

// The whole number of particles an emission makes; false (logged) when the
// count cannot be held by an emitter's array.
bool EmissionCount(float n, int32_t live, int32_t& count) {
  count = 0;
  if (n < 0) {
    const float chances = -n;
    if (!(chances < 2147483648.0f)) {
      dbg_csol->Output("Particle emission of %g particles is out of range; nothing emitted\n", double(n));
      return false;
    }
    if (QJRandom(static_cast<int32_t>(chances)) != 0) return true;
    n = 1;
  }
  // Leaves room for the live particles, the growth slack and the one extra particle a fraction may
  // add, so the later int32 sums cannot overflow. NaN fails the comparison and is refused as well.
  const double limit = double(INT32_MAX) - double(live) - double(kGrowthSlack) - 1.0;
  if (!(double(n) < limit)) {
    dbg_csol->Output("Particle emission of %g particles is out of range; nothing emitted\n", double(n));
    return false;
  }
  count = static_cast<int32_t>(n);
  const float fraction = n - static_cast<float>(count);
  // For 2.3 the count is 2, and 3 in about three emissions of ten.
  if (fraction > 0 && UnitDraw() <= fraction) ++count;
  return true;
}

}  // namespace

void Particle_SetArrayAllocator(ParticleArrayAllocator allocator) {
  g_allocator = allocator != nullptr ? allocator : GrowWithMemoryManager;
}

bool ParticleArray_Reserve(DynamicArrayOfRParticle& array, int64_t count) {
  const int64_t needed = int64_t(array.live) + count;
  // Strictly greater, so a full array is never accepted: with 30 live and 20 wanted, a capacity of
  // 51 suffices, while 50 grows to 150.
  if (array.capacity > needed) return true;
  const int64_t capacity = needed + kGrowthSlack;
  if (count < 0 || capacity > INT32_MAX) {
    dbg_csol->Output("Particle array cannot grow to %lld records; nothing emitted\n",
                     static_cast<long long>(capacity));
    return false;
  }
  void* grown = g_allocator(array.particles, size_t(capacity) * sizeof(RParticle));
  if (grown == nullptr) {
    dbg_csol->Output("Particle array could not grow to %lld records; nothing emitted\n",
                     static_cast<long long>(capacity));
    return false;
  }
  // The block may have moved, so pointers to records taken before this call are no longer valid.
  array.particles = static_cast<RParticle*>(grown);
  array.capacity = static_cast<int32_t>(capacity);
  return true;
}

void ParticleArray_Free(DynamicArrayOfRParticle& array) {
  // Goes to the memory manager whichever allocator is set, so a replacement must hand out blocks
  // the manager can free.
  MemoryManager::Free(array.particles);
  array.particles = nullptr;
  array.capacity = 0;
  array.live = 0;
}

void Particle_Emit(RParticleSystem* system, SEmitter* into, int shape, int distribution, int type, float xmin,
                   float ymin, float w, float h, float number, bool relative) {
  float n = number;
  // A region of 200 by 100 with number 50 gives 20000 * 50 * 0.00003 = 30 particles.
  if (relative) n = w * h * n * kDensityPerPixel;
  int32_t count = 0;
  if (!EmissionCount(n, into->array.live, count) || count <= 0) return;
  if (!ParticleArray_Reserve(into->array, count)) return;

  float ox = xmin, oy = ymin, wx = w, wy = 0, hx = 0, hy = h;
  // The corner takes the system's position and the full matrix; the two edges are directions, so
  // they take no translation. Points are then corner + u * width edge + v * height edge, and a
  // rotated matrix tilts the whole region.
  if (system->globalSpace) {
    const float* m = system->matrix;
    const float px = xmin + system->x, py = ymin + system->y;
    ox = px * m[0] + py * m[4] + m[12];
    oy = px * m[1] + py * m[5] + m[13];
    wx = w * m[0];
    wy = w * m[1];
    hx = h * m[4];
    hy = h * m[5];
  }
  DynamicArrayOfRParticle& array = into->array;
  for (int32_t i = 0; i < count; ++i) {
    float u = 0, v = 0;
    DrawPlace(shape, distribution, u, v);
    RParticle* record = &array.particles[array.live];
    // The live count rises only when CreateParticle succeeds; otherwise the next turn reuses the
    // same record.
    if (CreateParticle(system, ox + u * wx + v * hx, oy + u * wy + v * hy, type, record)) ++array.live;
  }
}
