// The "Particle.." group: the script's particle types, systems, emitters,
// particles, particle-system asset reports and built-in effects.
#pragma once

#include "Files/Code/RValue.h"

class CInstance;

// Registers the 78 names in order (both spellings of the colour names).
void InitParticlesFunctions();

// particle_get_info and part_system_get_info, for the tests' direct use.
void F_ParticleGetInfo(RValue& result, CInstance* self, CInstance* other, int argumentCount,
                       RValue* arguments);
void F_PartSystemGetInfo(RValue& result, CInstance* self, CInstance* other, int argumentCount,
                         RValue* arguments);
