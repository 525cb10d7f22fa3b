// What sequence instances ask of particle systems. Stands in until particle
// systems are reachable from sequences: it owns no system, so nothing is
// made (a particle track's key finds no system and tries again at its next
// visit) and nothing is freed.
#pragma once

#include <cstdint>

// Destroys a particle system a particle track made (nothing here).
void SequenceParticles_Destroy(int32_t system);
// A running system made from the particle system asset, drawn and updated
// only by its track; -1 when none could be made (always, here).
int32_t SequenceParticles_Make(int32_t asset);
// Places the system by the track's world matrix; on a wrap of the head its
// burst emitters draw a new delay and burst again; then it is updated once.
void SequenceParticles_Place(int32_t system, const float matrix[16], bool wrapped);
