/*
 * Connects the particle code to the rest of the runner through function pointers, so that loading,
 * stepping, drawing and room changes reach it without calling it by name. Particle_Init fills the
 * entries and Particle_Reset empties them. Most entries have a single holder, so the reset
 * compares before clearing and leaves a replacement installed in the meantime alone.
 */
#include "Files/Particle/ParticleModule.h"

#include "Files/Code/HandleValidation.h"
#include "Files/GameFlow/GameFlowServices.h"
#include "Files/GameReader/ChunkLoaders.h"
#include "Files/GameReader/FileLayout.h"
#include "Files/Particle/ParticleAssets.h"
#include "Files/Particle/ParticleDraw.h"
#include "Files/Particle/ParticleEffects.h"
#include "Files/Particle/ParticleEmission.h"
#include "Files/Particle/ParticleSimulation.h"
#include "Files/Particle/ParticleSystem.h"
#include "Files/Particle/ParticleTypes.h"
#include "Files/Room/LayerRecords.h"
#include "Files/Room/LayerSeams.h"
#include "Files/RoomDraw/LayerDraw.h"
#include "Files/Step/StepHooks.h"

namespace {

// A particle element of the room's own design runs a system made from its
// asset, unless it already has one (a copied element shares its source's).
void BuildParticleElement(CRoom*, CLayer* layer, CLayerElementBase* base) {
  // The cast is unchecked: it relies on this builder being installed only under the particle
  // system element type.
  auto* element = static_cast<CLayerParticleElement*>(base);
  if (element->m_systemID != -1) return;
  // A result of -1 leaves the element without a system, so a later build of it tries again.
  element->m_systemID = ParticleAsset_MakeInstance(element->m_ps, layer->m_id, false, element);
}

}  // namespace

void Particle_Init() {
  RegisterChunkLoader(ChunkTag("PSEM"), MalformedUnlessLoaded<ParticleSystem_Emitters_Load>);
  RegisterChunkLoader(ChunkTag("PSYS"), MalformedUnlessLoaded<ParticleSystems_Load>);
  // The seams are copied, changed in one entry and stored back whole, which keeps the entries
  // other modules have set.
  LayerSeams seams = Layer_Seams();
  seams.elementRuntime[eLayerElementType_ParticleSystem].build = BuildParticleElement;
  Layer_SetSeams(&seams);
  LayerDraw_SetDrawer(eLayerElementType_ParticleSystem, DrawLayerParticleElement);
  // This entry passes over systems whose automatic update is off, such as those made for sequence
  // tracks.
  Step_Hooks().particles = ParticleSystem_UpdateAll;
  Step_Hooks().particleDepths = ParticleSystem_ProcessDepthChanges;
  GameFlowServices& services = GameFlow_Services();
  services.particlesAddToLayers = ParticleSystem_AddAllToLayers;
  services.particlesRemoveFromLayers = ParticleSystem_RemoveAllFromLayers;
  services.clearBuiltinEffects = Effect_Clear;
  // The functions themselves are handed over, not their present results, so the counts can follow
  // systems and types made later.
  HandleValidation_SetParticleSystemCountSource(ParticleSystem_Number);
  HandleValidation_SetParticleTypeCountSource(ParticleType_Number);
  Particle_InstallSequenceHooks();
}

void Particle_Reset() {
  FINALIZE_Particle_Main();
  Effect_Reset();
  if (GameFlow_Services().clearBuiltinEffects == Effect_Clear)
    GameFlow_Services().clearBuiltinEffects = nullptr;
  // The same template instance as in Particle_Init must be named here, or the comparison fails and
  // the loader stays registered.
  if (FindChunkLoader(ChunkTag("PSEM")) == MalformedUnlessLoaded<ParticleSystem_Emitters_Load>)
    RegisterChunkLoader(ChunkTag("PSEM"), nullptr);
  if (FindChunkLoader(ChunkTag("PSYS")) == MalformedUnlessLoaded<ParticleSystems_Load>)
    RegisterChunkLoader(ChunkTag("PSYS"), nullptr);
  if (Layer_Seams().elementRuntime[eLayerElementType_ParticleSystem].build == BuildParticleElement) {
    LayerSeams seams = Layer_Seams();
    seams.elementRuntime[eLayerElementType_ParticleSystem].build = nullptr;
    Layer_SetSeams(&seams);
  }
  if (LayerDraw_Drawer(eLayerElementType_ParticleSystem) == DrawLayerParticleElement)
    LayerDraw_SetDrawer(eLayerElementType_ParticleSystem, nullptr);
  // Cleared without a comparison, and not set by Particle_Init: an allocator installed separately
  // has to be set again after a reset.
  Particle_SetArrayAllocator(nullptr);
  if (Step_Hooks().particles == ParticleSystem_UpdateAll) Step_Hooks().particles = nullptr;
  if (Step_Hooks().particleDepths == ParticleSystem_ProcessDepthChanges)
    Step_Hooks().particleDepths = nullptr;
  GameFlowServices& services = GameFlow_Services();
  if (services.particlesAddToLayers == ParticleSystem_AddAllToLayers) services.particlesAddToLayers = nullptr;
  if (services.particlesRemoveFromLayers == ParticleSystem_RemoveAllFromLayers)
    services.particlesRemoveFromLayers = nullptr;
  // Both count sources are emptied whoever set them, unlike the compared entries above.
  HandleValidation_SetParticleSystemCountSource(nullptr);
  HandleValidation_SetParticleTypeCountSource(nullptr);
  // Tests only the make hook, then resets the whole set at once.
  Particle_RemoveSequenceHooks();
}
