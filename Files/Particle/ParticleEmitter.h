// Particle emitters: each belongs to one system, owns the particles made
// through it and emits particles of one type from a region, once (a burst)
// or repeatedly (a stream), after an optional delay and at an optional
// interval. A destroyed emitter keeps its slot, and its particles keep
// living, until the last of them dies. Every function ignores an invalid
// system, an emitter handle out of range and, except where stated, an
// emitter that is not created.
#pragma once

#include "Files/Particle/ParticleRecords.h"

// A new emitter in the lowest slot that is neither created nor destroyed;
// -1 for an invalid system.
int ParticleSystem_Emitter_Create(int system);
void ParticleSystem_Emitter_Destroy(int system, int emitter);
// Every created emitter, last slot first.
void ParticleSystem_Emitter_DestroyAll(int system);
bool ParticleSystem_Emitter_Exists(int system, int emitter);
// The creation settings back; the particles stay.
void ParticleSystem_Emitter_Clear(int system, int emitter);
void ParticleSystem_Emitter_Enable(int system, int emitter, bool on);
void ParticleSystem_Emitter_Region(int system, int emitter, float xmin, float xmax, float ymin, float ymax,
                                   int shape, int distribution);
void ParticleSystem_Emitter_Relative(int system, int emitter, bool on);
// Stores the type and number on any emitter slot in range, created or not; a
// bad system or emitter writes a line to the debug console.
void ParticleSystem_Emitter_Stream(int system, int emitter, int type, float number);
// Emits now when created and enabled; the stored type and number stay.
void ParticleSystem_Emitter_Burst(int system, int emitter, int type, float number);
// Store the range and unit, then pick the time remaining from it.
void ParticleSystem_Emitter_Delay(int system, int emitter, double min, double max, int unit);
void ParticleSystem_Emitter_Interval(int system, int emitter, double min, double max, int unit);
// Pick a new time remaining from the emitter's range.
void EmitterRandomizeDelay(SEmitter* emitter);
void EmitterRandomizeInterval(SEmitter* emitter);

// Created emitters across all systems.
int ParticleEmitters_Active();
