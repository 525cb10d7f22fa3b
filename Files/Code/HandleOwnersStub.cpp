// Replaced owner by owner as the particles and debug references land: until
// then none of them holds anything.
#include "Files/Code/HandleOwnersStub.h"

int HandleOwner_DebugRefCapacity() { return 0; }
int HandleOwner_ParticleSystemCount() { return 0; }
int HandleOwner_ParticleTypeCount() { return 0; }
