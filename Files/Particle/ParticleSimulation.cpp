#include "Files/Particle/ParticleSimulation.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Base/GameTimer.h"
#include "Files/Base/QJRandom.h"
#include "Files/Code/ScriptError.h"
#include "Files/Particle/ParticleAssets.h"
#include "Files/Particle/ParticleEmission.h"
#include "Files/Particle/ParticleEmitter.h"
#include "Files/Particle/ParticleMath.h"
#include "Files/Particle/ParticleTypes.h"
#include "Files/Sprite/SkeletonSprite.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteTable.h"
#include "Files/Step/Step.h"
#include "Files/Support/Colour.h"
#include "Files/Support/NumberCasts.h"

namespace {

using particle_math::Atan2Degrees;
using particle_math::MergeColours;
using particle_math::SinCosDegrees;

constexpr float kRadiansToDegrees = 57.295776f;

double Uniform() { return fQJRandom(1.0); }

// min + (max - min) * r when the range is positive, else min (no draw).
float Pick(float min, float max) {
  const float width = max - min;
  if (!(width > 0)) return min;
  return static_cast<float>(min + width * Uniform());
}

float PickParameter(uint32_t min, uint32_t max) {
  return Pick(static_cast<float>(static_cast<int32_t>(min)), static_cast<float>(static_cast<int32_t>(max)));
}

// The colour a particle starts with; modes 3 to 5 draw it once.
uint32_t InitialColour(const RParticle* p) {
  const uint32_t* c = p->colourParams;
  switch (p->colourMode) {
    case kParticleColourRGB: {
      const int red = SaturatingTruncToInt32(PickParameter(c[0], c[1]));
      const int green = SaturatingTruncToInt32(PickParameter(c[2], c[3]));
      const int blue = SaturatingTruncToInt32(PickParameter(c[4], c[5]));
      TRGB rgb = Color_RGB(red, green, blue);
      return Color_RGBToColor(rgb);
    }
    case kParticleColourHSV: {
      const float hue = float(SaturatingTruncToInt32(PickParameter(c[0], c[1])));
      const float saturation = float(SaturatingTruncToInt32(PickParameter(c[2], c[3])));
      const float value = float(SaturatingTruncToInt32(PickParameter(c[4], c[5])));
      THSV hsv = Color_HSV(hue, saturation, value);
      return Color_HSVToColor(hsv);
    }
    case kParticleColourMix:
      return Color_Merge(c[0], c[1], static_cast<float>(Uniform()));
    case kParticleColourOne:
    case kParticleColourTwo:
    case kParticleColourThree:
      return c[0];
    default:
      return p->colour;
  }
}

// A triangle wave in [-1, 1] over `period` steps (a multiple of 4), at a
// phase below the period.
template <uint64_t period>
float WiggleAt(uint64_t phase) {
  const float p = static_cast<float>(phase) / static_cast<float>(period / 4);
  return (p > 2 ? 4 - p : p) - 1;
}

// The phase of a particle's wiggle: its age plus a multiple of its seed
// (neither is ever negative).
template <uint64_t period>
uint64_t WigglePhase(int32_t age, int32_t seed, uint64_t seedFactor) {
  return (uint64_t(uint32_t(age)) + seedFactor * uint64_t(uint32_t(seed))) % period;
}

// What the motion and shape of a particle read from its type, worked out
// once per run of particles of the same type.
struct TypeView {
  int handle = -2;  // no type looked at yet
  const RParticleType* type = nullptr;
  float gravityX = 0, gravityY = 0;
  // The turn of the direction wiggle at each of its 24 phases.
  float wiggleSine[24] = {}, wiggleCosine[24] = {};
  bool animates = false;  // the sprite exists with at least one frame
  float frames = 0;       // over the life, for stretch
  float frameStep = 0;    // per step otherwise
};

void LookAt(TypeView& view, int handle) {
  view.handle = handle;
  view.type = ParticleType_Get(handle);
  if (view.type == nullptr) return;
  const RParticleType* t = view.type;
  float sine = 0, cosine = 0;
  SinCosDegrees(t->grav_dir, &sine, &cosine);
  view.gravityX = t->grav_amount * cosine;
  view.gravityY = t->grav_amount * sine;
  if (t->dir_wiggle != 0) {
    for (int phase = 0; phase < 24; ++phase)
      SinCosDegrees(WiggleAt<24>(uint64_t(phase)) * t->dir_wiggle, &view.wiggleSine[phase],
                    &view.wiggleCosine[phase]);
  }
  const CSprite* sprite = Sprite_Data(t->sprite);
  view.animates = sprite != nullptr && sprite->GetCount() >= 1;
  if (!view.animates) return;
  const bool skeleton = sprite->IsSkeleton();
  view.frames = skeleton ? Sprite_SkeletonFirstAnimationDuration(sprite) : float(sprite->GetCount());
  const double rate = skeleton ? g_GameTimer.GetFPS() : 1.0;
  view.frameStep = rate > 0 ? static_cast<float>(1.0 / rate) : 0.0f;
}

void Move(RParticle* p, const RParticleType* t, const TypeView& view) {
  p->xprevious = p->x;
  p->yprevious = p->y;
  p->speed = std::max(0.0f, p->speed + t->speed_incr);
  p->direction += t->dir_incr;
  p->angle += t->ang_incr;
  // The direction of motion as a unit vector (cosine, sine).
  float sine = 0, cosine = 0;
  SinCosDegrees(p->direction, &sine, &cosine);
  if (t->grav_amount != 0) {
    const float vx = p->speed * cosine + view.gravityX;
    const float vy = -p->speed * sine - view.gravityY;
    float direction = 0;
    if (vx == 0) {
      direction = vy > 0 ? 270.0f : 90.0f;
    } else {
      const float a = Atan2Degrees(vy, vx);
      direction = a > 0 ? 360 - a : -a;
    }
    if (!(direction >= 0 && direction < 360)) direction -= std::floor(direction / 360) * 360;
    p->direction = direction;
    p->speed = std::sqrt(vx * vx + vy * vy);
    // The new direction is that of the velocity (90 degrees when it is 0).
    if (p->speed > 0) {
      cosine = vx / p->speed;
      sine = -vy / p->speed;
    } else {
      cosine = 0;
      sine = 1;
    }
  }
  float speed = p->speed;
  if (t->dir_wiggle != 0) {
    const uint64_t phase = WigglePhase<24>(p->age, p->seed, 3);
    const float turnedCosine = cosine * view.wiggleCosine[phase] - sine * view.wiggleSine[phase];
    sine = sine * view.wiggleCosine[phase] + cosine * view.wiggleSine[phase];
    cosine = turnedCosine;
  }
  if (t->speed_wiggle != 0) speed += WiggleAt<20>(WigglePhase<20>(p->age, p->seed, 4)) * t->speed_wiggle;
  p->x += cosine * speed;
  p->y -= sine * speed;
}

// The colour of an aged particle (age >= 1, lifetime > age): Compute_Color's
// changing modes, sharing f = 2 * age / lifetime with the alpha.
void StepColour(RParticle* p, float f) {
  const uint32_t* c = p->colourParams;
  switch (p->colourMode) {
    case kParticleColourOne:
      p->colour = c[0];
      return;
    case kParticleColourTwo:
      p->colour = MergeColours(c[0], c[1], std::min(1.0f, float(p->age) / float(p->lifetime)));
      return;
    case kParticleColourThree: {
      const float g = std::min(2.0f, f);
      p->colour = g < 1 ? MergeColours(c[0], c[1], g) : MergeColours(c[1], c[2], g - 1);
      return;
    }
    default:
      return;  // chosen at creation, then fixed
  }
}

// Called after ageing on particles that live on: age >= 1 and lifetime > age.
void Reshape(RParticle* p, const RParticleType* t, const TypeView& view) {
  p->xsize = std::max(0.0f, p->xsize + t->size_xincr);
  p->ysize = std::max(0.0f, p->ysize + t->size_yincr);
  const float f = 2.0f * float(p->age) / float(p->lifetime);
  StepColour(p, f);
  p->alpha = f < 1 ? (1 - f) * t->alpha1 + f * t->alpha2 : (2 - f) * t->alpha2 + (f - 1) * t->alpha3;
  if (!view.animates) return;
  if (!t->animate)
    p->frame = float(p->startFrame);
  else if (t->stretch)
    p->frame = float(p->startFrame) + float(p->age) * view.frames / float(p->lifetime);
  else
    p->frame += view.frameStep;
}

// Motion and shape for a live particle whose type exists.
void Advance(RParticle* p, TypeView& view) {
  if (p->type != view.handle) LookAt(view, p->type);
  if (view.type == nullptr) return;
  Move(p, view.type, view);
  Reshape(p, view.type, view);
}

// The number a step or death spawn makes: -n gives one with probability 1/n.
int32_t SpawnCount(int32_t number) {
  if (number >= 0) return number;
  const double chances = -double(number);
  return SaturatingTruncToInt32(chances * Uniform()) == 0 ? 1 : 0;
}

// Appended behind the live particles; they are first updated in the next update.
void Spawn(RParticleSystem* system, SEmitter* emitter, float x, float y, int type, int32_t count) {
  if (count <= 0 || !ParticleType_Exists(type)) return;
  DynamicArrayOfRParticle& array = emitter->array;
  if (!ParticleArray_Reserve(array, count)) return;
  for (int32_t k = 0; k < count; ++k) {
    if (CreateParticle(system, x, y, type, &array.particles[array.live])) ++array.live;
  }
}

// Compacts the particles still to be walked when a raised error leaves the
// walk early, so that no dead record stays among the live ones.
class WalkGuard {
 public:
  explicit WalkGuard(DynamicArrayOfRParticle& array) : m_array(array) {}
  WalkGuard(const WalkGuard&) = delete;
  WalkGuard& operator=(const WalkGuard&) = delete;
  ~WalkGuard() {
    if (m_finished) return;
    const int32_t rest = m_array.live - m_read;
    if (m_write != m_read && rest > 0)
      std::memmove(&m_array.particles[m_write], &m_array.particles[m_read], size_t(rest) * sizeof(RParticle));
    m_array.live = m_write + rest;
  }
  void At(int32_t read, int32_t write) {
    m_read = read;
    m_write = write;
  }
  void Finish() { m_finished = true; }

 private:
  DynamicArrayOfRParticle& m_array;
  int32_t m_read = 0, m_write = 0;
  bool m_finished = false;
};

// Life, motion and shape of every particle in one walk, dead ones compacted
// away in order as it goes. Moving and reshaping a particle right after its
// life step changes nothing against three passes: neither draws a random
// number nor reads another particle.
void UpdateParticles(RParticleSystem* system, SEmitter* emitter) {
  DynamicArrayOfRParticle& array = emitter->array;
  const int32_t ageing = array.live;
  WalkGuard guard(array);
  TypeView view;
  int32_t write = 0;
  for (int32_t i = 0; i < ageing; ++i) {
    guard.At(i, write);
    RParticle* p = &array.particles[i];
    ++p->age;
    const RParticleType* t = ParticleType_Get(p->type);
    if (p->age >= p->lifetime) {
      p->alive = false;
      if (t != nullptr && t->death_number != 0)
        Spawn(system, emitter, p->x, p->y, t->death_type, SpawnCount(t->death_number));
      continue;
    }
    if (t != nullptr && t->step_number != 0) {
      const int32_t count = SpawnCount(t->step_number);
      if (count > 0 && t->step_type == p->type) {
        QJError("Error: a particle cannot spawn another of the same type");
      } else {
        Spawn(system, emitter, p->x, p->y, t->step_type, count);
        p = &array.particles[i];  // the array may have moved
      }
    }
    Advance(p, view);
    if (write != i) array.particles[write] = *p;
    ++write;
  }
  // The particles spawned in this walk start at the next update, as those
  // the emitter makes after it do: they only move up behind the others.
  const int32_t spawned = array.live - ageing;
  if (spawned > 0 && write != ageing)
    std::memmove(&array.particles[write], &array.particles[ageing], size_t(spawned) * sizeof(RParticle));
  array.live = write + spawned;
  guard.Finish();
}

float TimeStep(int unit) {
  if (unit == kParticleUnitSeconds) return static_cast<float>(double(g_KZL_DeltaTime) * 0.000001);
  return 1.0f;
}

void EmitFromRegion(RParticleSystem* system, SEmitter* emitter) {
  if (!emitter->created || !emitter->enabled) return;
  Particle_Emit(system, emitter, emitter->shape, emitter->distribution, emitter->type, emitter->xmin,
                emitter->ymin, emitter->xmax - emitter->xmin, emitter->ymax - emitter->ymin, emitter->number,
                emitter->relative);
}

// The emitter's delay and stream; false when a pending delay took its turn.
bool RunTiming(RParticleSystem* system, SEmitter* emitter) {
  if (emitter->delayRemaining > 0) {
    emitter->delayRemaining -= TimeStep(emitter->delay_unit);
    if (emitter->delayRemaining <= 0) EmitFromRegion(system, emitter);
    return false;
  }
  if (emitter->mode == kEmitterModeBurst) return true;
  emitter->intervalRemaining -= TimeStep(emitter->interval_unit);
  if (emitter->intervalRemaining <= 0) {
    EmitFromRegion(system, emitter);
    EmitterRandomizeInterval(emitter);
  }
  return true;
}

}  // namespace

bool CreateParticle(RParticleSystem* system, float x, float y, int type, RParticle* p) {
  const RParticleType* t = ParticleType_Get(type);
  if (t == nullptr) return false;
  p->alive = true;
  p->type = type;
  p->x = p->xprevious = x;
  p->y = p->yprevious = y;
  p->speed = Pick(t->speed_min, t->speed_max);
  p->direction = Pick(t->dir_min, t->dir_max);
  p->angle = Pick(t->ang_min, t->ang_max);
  p->lifetime = SaturatingTruncToInt32(Pick(float(t->life_min), float(t->life_max)));
  p->age = 0;
  p->colourMode = t->colourMode;
  std::memcpy(p->colourParams, t->colour, sizeof p->colourParams);
  Compute_Color(p);
  p->alpha = t->alpha1;
  const double r = Uniform();
  p->xsize = static_cast<float>(t->size_xmin + (t->size_xmax - t->size_xmin) * r);
  p->ysize = static_cast<float>(t->size_ymin + (t->size_ymax - t->size_ymin) * r);
  p->startFrame = t->random ? int32_t(QJRandom(10000)) : t->frame;
  p->frame = float(p->startFrame);
  if (system != nullptr && system->globalSpace)
    p->direction += std::atan2(system->matrix[4], system->matrix[0]) * kRadiansToDegrees;
  p->seed = int32_t(QJRandom(100000));
  return true;
}

void Compute_Color(RParticle* p) {
  if (!(p->age > 0 && p->lifetime > 0)) {
    p->colour = InitialColour(p);
    return;
  }
  const uint32_t* c = p->colourParams;
  switch (p->colourMode) {
    case kParticleColourOne:
      p->colour = c[0];
      return;
    case kParticleColourTwo:
      p->colour = MergeColours(c[0], c[1], std::min(1.0f, float(p->age) / float(p->lifetime)));
      return;
    case kParticleColourThree: {
      const float f = std::min(2.0f, 2.0f * float(p->age) / float(p->lifetime));
      p->colour = f < 1 ? MergeColours(c[0], c[1], f) : MergeColours(c[1], c[2], f - 1);
      return;
    }
    default:
      return;  // chosen at creation, then fixed
  }
}

void ParticleSystem_Update(int handle) {
  RParticleSystem* system = ParticleSystem_Get(handle);
  if (system == nullptr) return;
  for (int i = 0; i < system->emitterCount; ++i) {
    SEmitter* emitter = system->emitters[i];
    if (!emitter->enabled || !(emitter->created || emitter->destroyed)) continue;
    UpdateParticles(system, emitter);
    if (!RunTiming(system, emitter)) continue;
    if (emitter->array.live == 0) emitter->destroyed = false;
  }
}

void ParticleSystem_UpdateAll() {
  for (int handle = 0; handle < g_particleSystems.count; ++handle) {
    const RParticleSystem* system = g_particleSystems.items[handle];
    if (system != nullptr && system->automaticUpdate) ParticleSystem_Update(handle);
  }
}

namespace {

SEmitter* FirstOpenEmitter(RParticleSystem* system, int handle) {
  for (int i = 0; i < system->emitterCount; ++i) {
    SEmitter* emitter = system->emitters[i];
    if (emitter->created && emitter->enabled) return emitter;
  }
  return ParticleEmitter_Get(system, ParticleSystem_Emitter_Create(handle));
}

// The particles, or null (nothing made) when the system, type or count rule them out.
void CreateAt(int handle, float x, float y, int type, int number, const uint32_t* colour) {
  RParticleSystem* system = ParticleSystem_Get(handle);
  if (system == nullptr) {
    dbg_csol->Output("part_particles_create :: particle system does not exist!\n");
    return;
  }
  if (!ParticleType_Exists(type)) {
    dbg_csol->Output("part_particles_create :: particle type does not exist!\n");
    return;
  }
  if (number < 1) return;
  SEmitter* emitter = FirstOpenEmitter(system, handle);
  if (emitter == nullptr || !ParticleArray_Reserve(emitter->array, number)) return;
  DynamicArrayOfRParticle& array = emitter->array;
  for (int k = 0; k < number; ++k) {
    RParticle* p = &array.particles[array.live];
    if (!CreateParticle(system, x, y, type, p)) continue;
    ++array.live;
    if (colour == nullptr) continue;
    p->colourMode = kParticleColourOne;
    p->colourParams[0] = *colour;
    p->colour = *colour;
  }
}

}  // namespace

void ParticleSystem_Particles_Create(int system, float x, float y, int type, int number) {
  CreateAt(system, x, y, type, number, nullptr);
}

void ParticleSystem_Particles_Create_Color(int system, float x, float y, int type, uint32_t colour,
                                           int number) {
  CreateAt(system, x, y, type, number, &colour);
}

void ParticleSystem_Particles_Burst(int handle, float x, float y, int asset) {
  RParticleSystem* system = ParticleSystem_Get(handle);
  if (system == nullptr) {
    dbg_csol->Output("part_particles_burst :: particle system does not exist!\n");
    return;
  }
  const int templates = ParticleAsset_TemplateCount(asset);
  if (templates < 0) {
    dbg_csol->Output("part_particles_burst :: particle system asset does not exist!\n");
    return;
  }
  std::vector<int> targets;
  for (int i = 0; i < system->emitterCount; ++i) {
    const SEmitter* emitter = system->emitters[i];
    if (emitter->enabled && (emitter->created || emitter->destroyed)) targets.push_back(i);
  }
  while (int(targets.size()) < templates) {
    const int created = ParticleSystem_Emitter_Create(handle);
    if (created < 0) return;
    targets.push_back(created);
  }
  for (int j = 0; j < templates; ++j) {
    const SEmitter* source = ParticleAsset_Template(asset, templates - 1 - j);
    if (source == nullptr || !source->enabled) continue;
    Particle_Emit(system, system->emitters[targets[size_t(j)]], source->shape, source->distribution,
                  source->type, source->xmin + x, source->ymin + y, source->xmax - source->xmin,
                  source->ymax - source->ymin, source->number, source->relative);
  }
}

void ParticleSystem_Particles_Clear(int handle) {
  RParticleSystem* system = ParticleSystem_Get(handle);
  if (system == nullptr) return;
  for (int i = 0; i < system->emitterCount; ++i) ParticleArray_Free(system->emitters[i]->array);
}

int ParticleSystem_Particles_Count(int handle) {
  const RParticleSystem* system = ParticleSystem_Get(handle);
  if (system == nullptr) return 0;
  int64_t count = 0;
  for (int i = 0; i < system->emitterCount; ++i) count += system->emitters[i]->array.live;
  return int(std::min<int64_t>(count, INT32_MAX));
}
