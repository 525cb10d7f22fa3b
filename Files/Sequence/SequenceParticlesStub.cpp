// Replaced when particle systems are reachable from sequences.
#include "Files/Sequence/SequenceParticlesStub.h"

void SequenceParticles_Destroy(int32_t) {}
int32_t SequenceParticles_Make(int32_t) { return -1; }
void SequenceParticles_Place(int32_t, const float*, bool) {}
