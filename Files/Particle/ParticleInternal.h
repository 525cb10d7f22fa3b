// Book-keeping the module's files share and nothing else reads.
#pragma once

struct RParticleSystem;

namespace particle_detail {
// One created emitter fewer (its system was cleared).
void CountEmitterGone();
void ResetEmitterCount();
// Frees every emitter of the system with its particles.
void DeleteEmitters(RParticleSystem* system);
}  // namespace particle_detail
