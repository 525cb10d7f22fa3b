// What sequence instances ask of particle systems. Stands in until particle
// systems exist: it owns no system, so nothing is made and nothing is freed.
#pragma once

#include <cstdint>

// Destroys a particle system a particle track made (nothing here).
void SequenceParticles_Destroy(int32_t system);
