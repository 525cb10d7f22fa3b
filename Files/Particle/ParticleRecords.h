// The records of running particle systems: a system holds emitters by
// emitter handle, and each emitter owns the particles made through it.
// Drawing and the built-ins read these fields; only this module's functions
// change the tables.
#pragma once

#include <cstdint>

// One particle. Records are copied whole when dead ones are compacted away.
struct RParticle {
  bool alive;
  int32_t type;  // particle type handle
  int32_t age;
  int32_t lifetime;
  float x, y;
  float xprevious, yprevious;
  float speed;      // pixels per step
  float direction;  // degrees counter-clockwise from +x, y down on screen
  float angle;      // drawing angle in degrees
  int32_t colourMode;
  uint32_t colourParams[6];
  uint32_t colour;
  float alpha;
  float xsize, ysize;
  int32_t startFrame;
  float frame;
  int32_t seed;  // 0..99999, the phase of the wiggles
};

// The particles of an emitter: slots 0..live-1 hold the live ones, oldest
// first; the records above stay allocated for later particles. The records
// lie in one block rather than one allocation each, which keeps a step's
// walk over them sequential in memory.
struct DynamicArrayOfRParticle {
  int32_t capacity = 0;
  RParticle* particles = nullptr;  // memory-manager block, zero-filled growth
  int32_t live = 0;
};

// Emitter modes.
enum : int32_t {
  kEmitterModeScript = -1,  // made by a script: behaves as a stream
  kEmitterModeStream = 0,
  kEmitterModeBurst = 1,
};
// Time units of delays and intervals.
enum : int32_t {
  kParticleUnitSeconds = 0,
  kParticleUnitFrames = 1,
};
// Region shapes and distributions.
enum : int32_t {
  kEmitterShapeRectangle = 0,
  kEmitterShapeEllipse = 1,
  kEmitterShapeDiamond = 2,
  kEmitterShapeLine = 3,
};
enum : int32_t {
  kEmitterDistributionLinear = 0,
  kEmitterDistributionGaussian = 1,
  kEmitterDistributionInvGaussian = 2,
};

struct SEmitter {
  DynamicArrayOfRParticle array;
  bool created = false;
  bool destroyed = false;      // destroyed while particles remained: the slot waits for them
  const char* name = nullptr;  // not owned
  bool enabled = true;
  int32_t mode = kEmitterModeScript;
  float number = 0;
  bool relative = false;  // number is a density per area
  double delay_min = 0, delay_max = 0, delayRemaining = 0;
  int32_t delay_unit = kParticleUnitFrames;
  double interval_min = 0, interval_max = 0, intervalRemaining = 0;
  int32_t interval_unit = kParticleUnitFrames;
  float xmin = 0, xmax = 0, ymin = 0, ymax = 0;
  int32_t distribution = kEmitterDistributionLinear;
  int32_t shape = kEmitterShapeRectangle;
  int32_t type = 0;  // emitted by the stream and by timed bursts
};

struct RParticleSystem {
  int32_t assetIndex = -1;  // the asset it was made from; -1 none
  // Emitter records by handle; each is owned by the system.
  int32_t emitterCapacity = 0;
  SEmitter** emitters = nullptr;
  int32_t emitterCount = 0;
  bool oldtonew = true;  // draw the oldest particles first
  float depth = 0;
  float x = 0, y = 0;
  bool automaticUpdate = true;
  bool automaticDraw = true;
  uint32_t colour = 0xFFFFFF;
  float alpha = 1;
  float angle = 0;
  bool globalSpace = false;  // particles live in room coordinates
  // The transform it was last drawn with; a point (x, y) maps to
  // (x*m[0] + y*m[4] + m[12], x*m[1] + y*m[5] + m[13]).
  float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  int32_t elementId = -1;  // its particle element in the current room
  bool destroyAtRoomEnd = false;
};

// The system table's slots as the inline lookup reads them.
struct ParticleSystemSlots {
  RParticleSystem** items = nullptr;
  int32_t count = 0;  // slots, empty ones included
};
extern ParticleSystemSlots g_particleSystems;

inline RParticleSystem* ParticleSystem_Get(int handle) {
  return handle >= 0 && handle < g_particleSystems.count ? g_particleSystems.items[handle] : nullptr;
}
// The created emitter of the handle, or null (also for a destroyed one).
inline SEmitter* ParticleEmitter_Get(RParticleSystem* system, int emitter) {
  if (system == nullptr || emitter < 0 || emitter >= system->emitterCount) return nullptr;
  SEmitter* record = system->emitters[emitter];
  return record->created ? record : nullptr;
}
