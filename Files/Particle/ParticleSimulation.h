// The life of particles: creation from a type, and one update of a system:
// ageing, dying, spawning, moving, resizing, recolouring and animating every
// particle, then each emitter's timing. Rates are per update, and every
// random number comes from the runner's shared generator in a fixed order,
// so a seeded run replays exactly. Main thread only.
#pragma once

#include <cstdint>

#include "Files/Particle/ParticleRecords.h"

// Fills the record as a new particle of the type at (x, y); false (record
// untouched) when the type does not exist.
bool CreateParticle(RParticleSystem* system, float x, float y, int type, RParticle* record);
// The particle's colour for its age and colour mode.
void Compute_Color(RParticle* particle);

// One step of every particle of the system, then its emitters' timing.
void ParticleSystem_Update(int handle);
// Every system with automatic update on, in handle order; systems made
// during the pass are updated in it.
void ParticleSystem_UpdateAll();

// `number` particles at (x, y) in the first created, enabled emitter (a new
// one when there is none); the colour variant fixes their colour for life.
void ParticleSystem_Particles_Create(int system, float x, float y, int type, int number);
void ParticleSystem_Particles_Create_Color(int system, float x, float y, int type, uint32_t colour,
                                           int number);
// The particles of a particle-system asset emitted once at (x, y).
void ParticleSystem_Particles_Burst(int system, float x, float y, int asset);
// Every emitter's particles freed; the emitters stay.
void ParticleSystem_Particles_Clear(int system);
// Live particles of every emitter, destroyed ones included; 0 for an invalid system.
int ParticleSystem_Particles_Count(int system);
