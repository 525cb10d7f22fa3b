// Arbitrary bytes as a game image holding a PSEM and a PSYS chunk: the first
// word is the PSEM chunk's length, the PSEM chunk follows it and the PSYS
// chunk is the rest; offsets count from the start of the input, so every
// entry, name and template index is checked against it. Each asset that
// loaded is then made into a running system, updated and burst.
#include <cstdint>
#include <memory>
#include <vector>

#include "Files/Base/ByteOrder.h"
#include "Files/Base/Console.h"
#include "Files/Base/MemoryManager.h"
#include "Files/Code/ScriptException.h"
#include "Files/GameReader/GameImage.h"
#include "Files/Instance/Room.h"
#include "Files/Particle/ParticleAssets.h"
#include "Files/Particle/ParticleEmission.h"
#include "Files/Particle/ParticleModule.h"
#include "Files/Particle/ParticleSimulation.h"
#include "Files/Particle/ParticleSystem.h"
#include "Files/Room/LayerManager.h"

namespace {

// Counts from the file may ask for arrays of any size; the harness refuses
// blocks past 4 MB as a memory manager out of memory would.
void* SmallBlocksOnly(void* block, size_t bytes) {
  if (bytes > (size_t(4) << 20)) return nullptr;
  return MemoryManager::ReAlloc(block, bytes, __FILE__, __LINE__, true);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4 || size > 0xFFFFFFFFu) return 0;
  g_fInhibitDefaultOutput = true;
  // An exact-size copy: any read past the end is caught by the sanitizer.
  std::vector<uint8_t> image(data, data + size);
  const uint32_t rest = uint32_t(size - 4);
  const uint32_t psemLength = ReadU32LE(image.data()) % (rest + 1);
  Wad_SetImage(image.data(), uint32_t(size));
  Particle_Init();
  Particle_SetArrayAllocator(SmallBlocksOnly);
  CLayerManager::Init();
  auto room = std::make_unique<CRoom>();
  Run_Room = room.get();
  if (ParticleSystem_Emitters_Load(image.data() + 4, psemLength, image.data()) &&
      ParticleSystems_Load(image.data() + 4 + psemLength, rest - psemLength, image.data())) {
    for (int asset = 0; asset < ParticleAsset_Count() && asset < 8; ++asset) {
      const int ps = ParticleAsset_MakeInstance(asset, -1, false, nullptr);
      if (ps < 0) continue;
      // A type that spawns itself raises its script error from the update.
      try {
        ParticleSystem_Update(ps);
        ParticleSystem_Particles_Burst(ps, 10, 20, asset);
        ParticleSystem_Update(ps);
      } catch (const QJKZLException&) {
      }
    }
  }
  Particle_Reset();
  CLayerManager::CleanRoomLayers(room.get());
  Run_Room = nullptr;
  room.reset();
  CLayerManager::Close();
  Wad_SetImage(nullptr, 0);
  return 0;
}
