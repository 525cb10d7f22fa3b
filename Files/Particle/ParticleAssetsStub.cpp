// Replaced by the particle-system asset loader.
#include "Files/Particle/ParticleAssetsStub.h"

int ParticleAsset_TemplateCount(int) { return -1; }

const SEmitter* ParticleAsset_Template(int, int) { return nullptr; }
