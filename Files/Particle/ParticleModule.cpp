#include "Files/Particle/ParticleModule.h"

#include "Files/Code/HandleValidation.h"
#include "Files/GameFlow/GameFlowServices.h"
#include "Files/GameReader/ChunkLoaders.h"
#include "Files/GameReader/FileLayout.h"
#include "Files/Particle/ParticleAssets.h"
#include "Files/Particle/ParticleEmission.h"
#include "Files/Particle/ParticleSimulation.h"
#include "Files/Particle/ParticleSystem.h"
#include "Files/Particle/ParticleTypes.h"
#include "Files/Step/StepHooks.h"

void Particle_Init() {
  RegisterChunkLoader(ChunkTag("PSEM"), MalformedUnlessLoaded<ParticleSystem_Emitters_Load>);
  RegisterChunkLoader(ChunkTag("PSYS"), MalformedUnlessLoaded<ParticleSystems_Load>);
  Step_Hooks().particles = ParticleSystem_UpdateAll;
  Step_Hooks().particleDepths = ParticleSystem_ProcessDepthChanges;
  GameFlowServices& services = GameFlow_Services();
  services.particlesAddToLayers = ParticleSystem_AddAllToLayers;
  services.particlesRemoveFromLayers = ParticleSystem_RemoveAllFromLayers;
  HandleValidation_SetParticleSystemCountSource(ParticleSystem_Number);
  HandleValidation_SetParticleTypeCountSource(ParticleType_Number);
}

void Particle_Reset() {
  FINALIZE_Particle_Main();
  if (FindChunkLoader(ChunkTag("PSEM")) == MalformedUnlessLoaded<ParticleSystem_Emitters_Load>)
    RegisterChunkLoader(ChunkTag("PSEM"), nullptr);
  if (FindChunkLoader(ChunkTag("PSYS")) == MalformedUnlessLoaded<ParticleSystems_Load>)
    RegisterChunkLoader(ChunkTag("PSYS"), nullptr);
  Particle_SetArrayAllocator(nullptr);
  if (Step_Hooks().particles == ParticleSystem_UpdateAll) Step_Hooks().particles = nullptr;
  if (Step_Hooks().particleDepths == ParticleSystem_ProcessDepthChanges)
    Step_Hooks().particleDepths = nullptr;
  GameFlowServices& services = GameFlow_Services();
  if (services.particlesAddToLayers == ParticleSystem_AddAllToLayers) services.particlesAddToLayers = nullptr;
  if (services.particlesRemoveFromLayers == ParticleSystem_RemoveAllFromLayers)
    services.particlesRemoveFromLayers = nullptr;
  HandleValidation_SetParticleSystemCountSource(nullptr);
  HandleValidation_SetParticleTypeCountSource(nullptr);
}
