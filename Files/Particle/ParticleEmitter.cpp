/*
 * Keeps the emitters of each particle system: creating and destroying them, storing their
 * settings, and emitting bursts. An emitter is a handle into its system's table of pointers, and
 * its created and destroyed flags decide whether the slot may be given out again. Most setters
 * look the record up and silently do nothing when there is none. Delay and interval settings also
 * draw a new remaining time at once, and a running count of active emitters is kept across all
 * systems.
 */
#include "Files/Particle/ParticleEmitter.h"

#include <algorithm>

#include "Files/Base/Console.h"
#include "Files/Base/MemoryManager.h"
#include "Files/Base/QJRandom.h"
#include "Files/Particle/ParticleEmission.h"
#include "Files/Support/NumberCasts.h"

namespace {

// Raised by creation and lowered by ParticleSystem_Emitter_Destroy; emitters removed in another
// way must be reported through CountEmitterGone, once each.
int g_activeEmitters = 0;

// The settings of a new or cleared emitter; its particles are not touched.
void ApplyDefaults(SEmitter* emitter) {
  // The assignment below overwrites the whole record, so the array's pointer and counts are
  // carried across it; without that the live particles would be lost and their memory leaked.
  const DynamicArrayOfRParticle particles = emitter->array;
  const bool created = emitter->created;
  const bool destroyed = emitter->destroyed;
  *emitter = SEmitter();
  emitter->array = particles;
  emitter->created = created;
  emitter->destroyed = destroyed;
}

// A time from the range: frames are whole steps above the minimum, seconds
// any real. A frame range narrower than one step gives the minimum.
double PickTime(double a, double b, int unit) {
  // The limits may come in either order: 5 and 2 give the same range as 2 and 5.
  const double lo = std::min(a, b), hi = std::max(a, b);
  const double width = hi - lo;
  if (width == 0) return lo;
  if (unit == kParticleUnitSeconds) return lo + fQJRandom(width);
  // The width is cut to whole steps but the minimum keeps its fraction: 2.5 to 6.4 gives 2.5 +
  // QJRandom(3). Units other than seconds all count as frames.
  return lo + double(QJRandom(SaturatingTruncToInt32(width)));
}

}  // namespace

int ParticleEmitters_Active() { return g_activeEmitters; }

namespace particle_detail {
void CountEmitterGone() { --g_activeEmitters; }
void ResetEmitterCount() { g_activeEmitters = 0; }
}  // namespace particle_detail

int ParticleSystem_Emitter_Create(int system) {
  RParticleSystem* ps = ParticleSystem_Get(system);
  if (ps == nullptr) return -1;
  int handle = 0;
  // Takes the lowest slot with neither flag set. A destroyed emitter keeps its slot until that
  // flag is cleared, so its handle is not given to a new emitter before then.
  while (handle < ps->emitterCount && (ps->emitters[handle]->created || ps->emitters[handle]->destroyed))
    ++handle;
  if (handle == ps->emitterCount) {
    const int32_t capacity = ps->emitterCount + 1;
    void* grown =
        MemoryManager::ReAlloc(ps->emitters, size_t(capacity) * sizeof(SEmitter*), __FILE__, __LINE__, true);
    // The system still holds its old table and count at this point, so a refused allocation leaves
    // it as it was.
    if (grown == nullptr) return -1;
    ps->emitters = static_cast<SEmitter**>(grown);
    ps->emitterCapacity = capacity;
    // The table holds pointers, so growing it moves no emitter and SEmitter pointers held
    // elsewhere stay valid.
    ps->emitters[handle] = new SEmitter();
    ps->emitterCount = capacity;
  }
  SEmitter* emitter = ps->emitters[handle];
  // Both flags are set before the defaults, which keep them as they find them.
  emitter->created = true;
  emitter->destroyed = false;
  ApplyDefaults(emitter);
  ++g_activeEmitters;
  return handle;
}

// Only marks the record and lowers the count; the particle array and the table slot stay in place.
void ParticleSystem_Emitter_Destroy(int system, int emitter) {
  SEmitter* record = ParticleEmitter_Get(ParticleSystem_Get(system), emitter);
  if (record == nullptr) return;
  record->created = false;
  record->destroyed = true;
  --g_activeEmitters;
}

void ParticleSystem_Emitter_DestroyAll(int system) {
  RParticleSystem* ps = ParticleSystem_Get(system);
  if (ps == nullptr) return;
  // Slots without a live emitter are passed over, because the single destroy ignores them and does
  // not lower the count for them.
  for (int i = ps->emitterCount - 1; i >= 0; --i) ParticleSystem_Emitter_Destroy(system, i);
}

bool ParticleSystem_Emitter_Exists(int system, int emitter) {
  return ParticleEmitter_Get(ParticleSystem_Get(system), emitter) != nullptr;
}

// Back to the settings of a new emitter, while its handle, its particles and the active count stay
// as they are.
void ParticleSystem_Emitter_Clear(int system, int emitter) {
  if (SEmitter* record = ParticleEmitter_Get(ParticleSystem_Get(system), emitter)) ApplyDefaults(record);
}

void ParticleSystem_Emitter_Enable(int system, int emitter, bool on) {
  if (SEmitter* record = ParticleEmitter_Get(ParticleSystem_Get(system), emitter)) record->enabled = on;
}

// Stores the corners as given; the width and height are worked out when a burst is made.
void ParticleSystem_Emitter_Region(int system, int emitter, float xmin, float xmax, float ymin, float ymax,
                                   int shape, int distribution) {
  SEmitter* record = ParticleEmitter_Get(ParticleSystem_Get(system), emitter);
  if (record == nullptr) return;
  record->xmin = xmin;
  record->xmax = xmax;
  record->ymin = ymin;
  record->ymax = ymax;
  record->shape = shape;
  record->distribution = distribution;
}

void ParticleSystem_Emitter_Relative(int system, int emitter, bool on) {
  if (SEmitter* record = ParticleEmitter_Get(ParticleSystem_Get(system), emitter)) record->relative = on;
}

// Stores the type and number without emitting anything. Unlike the other setters, it reports a
// missing system or an out-of-range handle on the debug console.
void ParticleSystem_Emitter_Stream(int system, int emitter, int type, float number) {
  RParticleSystem* ps = ParticleSystem_Get(system);
  if (ps == nullptr) {
    dbg_csol->Output("part_emitter_stream :: particle system does not exist!\n");
    return;
  }
  if (emitter < 0 || emitter >= ps->emitterCount) {
    dbg_csol->Output("part_emitter_stream :: specified emitter does not exist\n");
    return;
  }
  SEmitter* record = ps->emitters[emitter];
  record->number = number;
  record->type = type;
}

void ParticleSystem_Emitter_Burst(int system, int emitter, int type, float number) {
  RParticleSystem* ps = ParticleSystem_Get(system);
  SEmitter* record = ParticleEmitter_Get(ps, emitter);
  // Relies on ParticleEmitter_Get giving null for a null system, so ps is valid after this line. A
  // disabled emitter makes no burst.
  if (record == nullptr || !record->enabled) return;
  // Uses the type and number of this call, not those stored for the stream, but the emitter's own
  // region, shape and relative setting. A region from -20 to 20 becomes a corner at -20 and a
  // width of 40.
  Particle_Emit(ps, record, record->shape, record->distribution, type, record->xmin, record->ymin,
                record->xmax - record->xmin, record->ymax - record->ymin, number, record->relative);
}

void ParticleSystem_Emitter_Delay(int system, int emitter, double min, double max, int unit) {
  SEmitter* record = ParticleEmitter_Get(ParticleSystem_Get(system), emitter);
  if (record == nullptr) return;
  record->delay_min = min;
  record->delay_max = max;
  record->delay_unit = unit;
  // The remaining delay is replaced at once, so calling this during a countdown starts it afresh
  // from the new range.
  EmitterRandomizeDelay(record);
}

void ParticleSystem_Emitter_Interval(int system, int emitter, double min, double max, int unit) {
  SEmitter* record = ParticleEmitter_Get(ParticleSystem_Get(system), emitter);
  if (record == nullptr) return;
  record->interval_min = min;
  record->interval_max = max;
  record->interval_unit = unit;
  EmitterRandomizeInterval(record);
}

void EmitterRandomizeDelay(SEmitter* emitter) {
  if (emitter == nullptr) return;
  emitter->delayRemaining = PickTime(emitter->delay_min, emitter->delay_max, emitter->delay_unit);
}

// Draws only the remaining interval; the stored range is left alone, so the function can be called
// again for each new interval.
void EmitterRandomizeInterval(SEmitter* emitter) {
  if (emitter == nullptr) return;
  emitter->intervalRemaining = PickTime(emitter->interval_min, emitter->interval_max, emitter->interval_unit);
}
