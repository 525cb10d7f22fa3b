// Particle systems for the particle tracks of sequences: made from an asset
// on the current room's depth 0, then updated and drawn only by their track
// (never by the step or the layer), placed by the track's world matrix.
#include "Files/Particle/ParticleAssets.h"
#include "Files/Particle/ParticleDraw.h"
#include "Files/Particle/ParticleModule.h"
#include "Files/Particle/ParticleSimulation.h"
#include "Files/Particle/ParticleSystem.h"
#include "Files/Sequence/SequenceParticles.h"

namespace {

int32_t MakeForTrack(int32_t asset) {
  const int system = ParticleAsset_MakeInstance(asset, -1, false, nullptr);
  if (system == -1) return -1;
  ParticleSystem_AutomaticUpdate(system, false);
  ParticleSystem_AutomaticDraw(system, false);
  return system;
}

void DestroyForTrack(int32_t system) {
  if (ParticleSystem_Exists(system)) ParticleSystem_Destroy(system);
}

void PlaceForTrack(int32_t system, const float matrix[16], bool) {
  if (!ParticleSystem_Exists(system)) return;
  ParticleSystem_SetMatrix(system, matrix);
  ParticleSystem_Update(system);
}

void DrawForTrack(int32_t system, uint32_t colour, float alpha) {
  if (ParticleSystem_Exists(system)) ParticleSystem_Draw(system, colour, alpha);
}

}  // namespace

void Particle_InstallSequenceHooks() {
  SequenceParticleHooks& hooks = SequenceParticles_Hooks();
  hooks.make = MakeForTrack;
  hooks.destroy = DestroyForTrack;
  hooks.place = PlaceForTrack;
  hooks.draw = DrawForTrack;
}

void Particle_RemoveSequenceHooks() {
  if (SequenceParticles_Hooks().make == MakeForTrack) SequenceParticles_Hooks() = SequenceParticleHooks{};
}
