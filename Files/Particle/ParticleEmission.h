// What the emitters and the simulation share: growing an emitter's particle
// array and the emission routine that places new particles in a region.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Files/Particle/ParticleRecords.h"

// Room for `count` more particles: an array whose capacity is not above
// live + count grows to live + count + 100 records, the new ones zeroed.
// False, with one line on the debug console and the array unchanged, when
// the sizes leave the int32 range or the memory manager refuses the block.
bool ParticleArray_Reserve(DynamicArrayOfRParticle& array, int64_t count);
// Frees the records; capacity and live count back to 0.
void ParticleArray_Free(DynamicArrayOfRParticle& array);

// How the arrays get their memory: (block, bytes) -> the resized block, its
// growth zeroed, or null when refused (the block then stays as it was).
// Null restores the memory manager; tests refuse allocations through it.
using ParticleArrayAllocator = void* (*)(void* block, size_t bytes);
void Particle_SetArrayAllocator(ParticleArrayAllocator allocator);

// The emission routine: `number` particles of the type (a density per area
// when relative; -k means one with probability 1/k; a fraction adds one
// with its probability) placed in the region with its minimum corner
// (xmin, ymin), width w and height h, by the shape and the distribution,
// into the emitter's array. In global space the region goes through the
// system's position and matrix. A count the array cannot hold emits nothing
// and writes one line to the debug console.
void Particle_Emit(RParticleSystem* system, SEmitter* into, int shape, int distribution, int type, float xmin,
                   float ymin, float w, float h, float number, bool relative);
