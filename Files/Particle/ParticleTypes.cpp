/*
 * Stores particle types in a slot table and lets callers edit them by handle. The vector in
 * TypeSlots owns the records, while g_particleTypes exposes its address and size to the inline
 * ParticleType_Get, through which the setters here reach their record. Creating a type or
 * destroying all of them can move or release the storage, so both publish the view again. Setters
 * write plain fields and touch no particles; a change shows when a type is next read.
 */
#include "Files/Particle/ParticleTypes.h"

#include <vector>

ParticleTypeSlots g_particleTypes;

namespace {

// Holds owning raw pointers, so entries must be deleted before they are dropped. A null entry is a
// free handle.
std::vector<RParticleType*>& TypeSlots() {
  static std::vector<RParticleType*> slots;
  return slots;
}

bool g_builtinEffectTypesMade = false;

// Copies the vector's current address and length. Skipped after a growth, it would leave
// ParticleType_Get reading freed memory or rejecting the newest handle.
void PublishTypes() {
  g_particleTypes.items = TypeSlots().data();
  g_particleTypes.count = static_cast<int32_t>(TypeSlots().size());
}

}  // namespace

int ParticleType_Create() {
  std::vector<RParticleType*>& slots = TypeSlots();
  // With slots {A, null, C} the search stops at 1 and reuses it; only a full table grows. A handle
  // kept after its type was destroyed can therefore come to name a different type.
  int handle = 0;
  while (handle < int(slots.size()) && slots[size_t(handle)] != nullptr) ++handle;
  if (handle == int(slots.size())) slots.push_back(nullptr);
  slots[size_t(handle)] = new RParticleType();
  PublishTypes();
  return handle;
}

void ParticleType_Clear(int handle) {
  RParticleType* type = ParticleType_Get(handle);
  if (type == nullptr) return;
  // The whole record is overwritten with defaults, so the blend flag has to be saved and put back
  // around the assignment.
  const bool additive = type->additive;
  *type = RParticleType();
  type->additive = additive;
}

void ParticleType_Destroy(int handle) {
  RParticleType* type = ParticleType_Get(handle);
  if (type == nullptr) return;
  delete type;
  // The slot is emptied but not removed, as erasing it would shift the later types onto other
  // handles. The view needs no publishing, since neither address nor length changes.
  TypeSlots()[size_t(handle)] = nullptr;
}

void ParticleType_DestroyAll() {
  // Empty slots need no test, because deleting a null pointer does nothing.
  for (RParticleType* type : TypeSlots()) delete type;
  TypeSlots().clear();
  TypeSlots().shrink_to_fit();
  // Without this the view would keep the old count and point into released storage.
  PublishTypes();
  g_builtinEffectTypesMade = false;
}

bool ParticleType_Exists(int handle) { return ParticleType_Get(handle) != nullptr; }

int ParticleType_Number() { return g_particleTypes.count; }

// Handles can have gaps, so the three results differ: slots {A, null, C, null} give 2 used,
// highest 2 and 4 slots.
int CountParticleTypes(int& highest, int& slots) {
  int used = 0;
  highest = -1;
  for (int i = 0; i < g_particleTypes.count; ++i) {
    if (g_particleTypes.items[i] == nullptr) continue;
    ++used;
    highest = i;
  }
  slots = g_particleTypes.count;
  return used;
}

bool ParticleType_BuiltinEffectTypesMade() { return g_builtinEffectTypesMade; }
void ParticleType_SetBuiltinEffectTypesMade(bool made) { g_builtinEffectTypesMade = made; }

void ParticleType_Shape(int handle, int shape) {
  if (RParticleType* type = ParticleType_Get(handle)) {
    type->shape = shape;
    // A sprite takes precedence over the shape when drawn, so it has to be cleared for the new
    // shape to show.
    type->sprite = -1;
  }
}

// The shape is left as it was and serves again if the sprite is missing. The frame is left too, so
// this and ParticleType_Subimage can be called in either order.
void ParticleType_Sprite(int handle, int sprite, bool animate, bool stretch, bool random) {
  if (RParticleType* type = ParticleType_Get(handle)) {
    type->sprite = sprite;
    type->animate = animate;
    type->stretch = stretch;
    type->random = random;
  }
}

void ParticleType_Subimage(int handle, int frame) {
  if (RParticleType* type = ParticleType_Get(handle)) type->frame = frame;
}

void ParticleType_Size_X(int handle, float min, float max, float incr, float wiggle) {
  if (RParticleType* type = ParticleType_Get(handle)) {
    type->size_xmin = min;
    type->size_xmax = max;
    type->size_xincr = incr;
    type->size_xwiggle = wiggle;
  }
}

void ParticleType_Size_Y(int handle, float min, float max, float incr, float wiggle) {
  if (RParticleType* type = ParticleType_Get(handle)) {
    type->size_ymin = min;
    type->size_ymax = max;
    type->size_yincr = incr;
    type->size_ywiggle = wiggle;
  }
}

// Gives both axes the same range, growth and wiggle; to make them differ, call the single-axis
// setters after this one, as it overwrites both.
void ParticleType_Size(int handle, float min, float max, float incr, float wiggle) {
  ParticleType_Size_X(handle, min, max, incr, wiggle);
  ParticleType_Size_Y(handle, min, max, incr, wiggle);
}

void ParticleType_Scale(int handle, float xscale, float yscale) {
  if (RParticleType* type = ParticleType_Get(handle)) {
    type->xscale = xscale;
    type->yscale = yscale;
  }
}

void ParticleType_Life(int handle, int min, int max) {
  if (RParticleType* type = ParticleType_Get(handle)) {
    type->life_min = min;
    type->life_max = max;
  }
}

// The number keeps its sign, because a negative one is a chance: -4 means one particle with
// probability 1/4. The step type is stored as a bare handle without a lookup, so it may name a
// type that is created later.
void ParticleType_Step(int handle, int number, int stepType) {
  if (RParticleType* type = ParticleType_Get(handle)) {
    type->step_number = number;
    type->step_type = stepType;
  }
}

// Follows the same sign rule as ParticleType_Step, applied to what a dying particle leaves behind.
void ParticleType_Death(int handle, int number, int deathType) {
  if (RParticleType* type = ParticleType_Get(handle)) {
    type->death_number = number;
    type->death_type = deathType;
  }
}

void ParticleType_Speed(int handle, float min, float max, float incr, float wiggle) {
  if (RParticleType* type = ParticleType_Get(handle)) {
    type->speed_min = min;
    type->speed_max = max;
    type->speed_incr = incr;
    type->speed_wiggle = wiggle;
  }
}

void ParticleType_Direction(int handle, float min, float max, float incr, float wiggle) {
  if (RParticleType* type = ParticleType_Get(handle)) {
    type->dir_min = min;
    type->dir_max = max;
    type->dir_incr = incr;
    type->dir_wiggle = wiggle;
  }
}

void ParticleType_Orientation(int handle, float min, float max, float incr, float wiggle, bool relative) {
  if (RParticleType* type = ParticleType_Get(handle)) {
    type->ang_min = min;
    type->ang_max = max;
    type->ang_incr = incr;
    type->ang_wiggle = wiggle;
    type->ang_relative = relative;
  }
}

void ParticleType_Gravity(int handle, float amount, float direction) {
  if (RParticleType* type = ParticleType_Get(handle)) {
    type->grav_amount = amount;
    type->grav_dir = direction;
  }
}

namespace {

// Fills all six entries, as the two range modes need three min, max pairs: entries 0 and 1 for the
// first channel, 2 and 3 for the second, 4 and 5 for the third. A red range of 10 to 20 puts 10 in
// colour[0] and 20 in colour[1].
void SetColours(int handle, int32_t mode, uint32_t c0, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                uint32_t c5) {
  RParticleType* type = ParticleType_Get(handle);
  if (type == nullptr) return;
  type->colourMode = mode;
  const uint32_t values[6] = {c0, c1, c2, c3, c4, c5};
  for (int i = 0; i < 6; ++i) type->colour[i] = values[i];
}

}  // namespace

// Each mode keeps the parameters it does not use as they were.
void ParticleType_Color1(int handle, uint32_t colour) {
  RParticleType* type = ParticleType_Get(handle);
  if (type == nullptr) return;
  type->colourMode = kParticleColourOne;
  type->colour[0] = colour;
}

void ParticleType_Color2(int handle, uint32_t colour1, uint32_t colour2) {
  RParticleType* type = ParticleType_Get(handle);
  if (type == nullptr) return;
  type->colourMode = kParticleColourTwo;
  type->colour[0] = colour1;
  type->colour[1] = colour2;
}

void ParticleType_Color3(int handle, uint32_t colour1, uint32_t colour2, uint32_t colour3) {
  RParticleType* type = ParticleType_Get(handle);
  if (type == nullptr) return;
  type->colourMode = kParticleColourThree;
  type->colour[0] = colour1;
  type->colour[1] = colour2;
  type->colour[2] = colour3;
}

void ParticleType_Color_RGB(int handle, uint32_t rmin, uint32_t rmax, uint32_t gmin, uint32_t gmax,
                            uint32_t bmin, uint32_t bmax) {
  SetColours(handle, kParticleColourRGB, rmin, rmax, gmin, gmax, bmin, bmax);
}

void ParticleType_Color_HSV(int handle, uint32_t hmin, uint32_t hmax, uint32_t smin, uint32_t smax,
                            uint32_t vmin, uint32_t vmax) {
  SetColours(handle, kParticleColourHSV, hmin, hmax, smin, smax, vmin, vmax);
}

// Uses the same two entries as ParticleType_Color2; only the mode tells a fixed random blend from
// a change over the particle's life.
void ParticleType_Color_Mix(int handle, uint32_t colour1, uint32_t colour2) {
  RParticleType* type = ParticleType_Get(handle);
  if (type == nullptr) return;
  type->colourMode = kParticleColourMix;
  type->colour[0] = colour1;
  type->colour[1] = colour2;
}

void ParticleType_Alpha1(int handle, float alpha) { ParticleType_Alpha3(handle, alpha, alpha, alpha); }

// The middle value is worked out here once, so a fade from 1 to 0 is stored as 1, 0.5, 0 and the
// type always holds three alphas.
void ParticleType_Alpha2(int handle, float start, float end) {
  ParticleType_Alpha3(handle, start, (start + end) * 0.5f, end);
}

void ParticleType_Alpha3(int handle, float alpha1, float alpha2, float alpha3) {
  if (RParticleType* type = ParticleType_Get(handle)) {
    type->alpha1 = alpha1;
    type->alpha2 = alpha2;
    type->alpha3 = alpha3;
  }
}

// This choice outlasts ParticleType_Clear, so a type being reused keeps its blending until it is
// set here again.
void ParticleType_Blend(int handle, bool additive) {
  if (RParticleType* type = ParticleType_Get(handle)) type->additive = additive;
}
