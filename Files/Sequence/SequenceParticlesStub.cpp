// Replaced when particle systems land.
#include "Files/Sequence/SequenceParticlesStub.h"

void SequenceParticles_Destroy(int32_t) {}
