// The particle built-ins with random arguments (mostly small integers, so
// that handles often name the systems, emitters and types the earlier calls
// made), then every system updated and drawn into a batch that keeps the
// vertices. Script errors are answers; the module is reset after each input.
//
// Input: per call a byte choosing the built-in, a byte for the argument
// count (0 to 8) and the arguments; at most 12 calls.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Code/CompiledCalls.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Function/Particle/ParticleBuiltins.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/NullGraphicsBackEnd.h"
#include "Files/Instance/Room.h"
#include "Files/Particle/ParticleDraw.h"
#include "Files/Particle/ParticleEmission.h"
#include "Files/Particle/ParticleModule.h"
#include "Files/Particle/ParticleRecords.h"
#include "Files/Particle/ParticleSimulation.h"
#include "Files/Room/LayerManager.h"
#include "fuzz/function/BuiltinFuzzInput.h"

namespace {

// Hands out room for every vertex asked for; nothing is drawn.
class KeepingBackEnd : public NullGraphicsBackEnd {
 public:
  void* AllocVerts(int, void*, int format, int count) override {
    m_vertices.assign(size_t(format) * size_t(count), 0);
    return m_vertices.data();
  }

 private:
  std::vector<uint8_t> m_vertices;
};

Texture g_shape;

// Counts from the input may ask for arrays of any size; blocks past 4 MB are
// refused as a memory manager out of memory would.
void* SmallBlocksOnly(void* block, size_t bytes) {
  if (bytes > (size_t(4) << 20)) return nullptr;
  return MemoryManager::ReAlloc(block, bytes, __FILE__, __LINE__, true);
}

std::vector<int> Setup() {
  g_fInhibitDefaultOutput = true;
  EnsureTestObjectContainer();
  InitParticlesFunctions();
  static KeepingBackEnd backEnd;
  Graphics_SetBackEnd(&backEnd);
  for (int i = 0; i < kParticleShapeCount; ++i) g_ParticleTextures[i] = &g_shape;
  std::vector<int> targets;
  const int first = Function_FindBuiltin("part_type_create");
  for (int i = 0; i < 78; ++i) targets.push_back(first + i);
  return targets;
}

QJRValue MakeArgument(Input& input) {
  const uint8_t pick = input.Byte();
  if (pick % 3 == 0) return Argument(input, 0);
  return QJRValue(double(pick % 5) - 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<int> targets = Setup();
  Particle_Init();
  Particle_SetArrayAllocator(SmallBlocksOnly);
  CLayerManager::Init();
  auto room = std::make_unique<CRoom>();
  Run_Room = room.get();
  Input input(data, size);
  for (int call = 0; call < 12; ++call) {
    const uint8_t choice = input.Byte();
    if (choice == 0xFF) break;
    const int index = targets[choice % targets.size()];
    const int count = input.Byte() % 9;
    std::vector<QJRValue> arguments;
    for (int i = 0; i < count; ++i) arguments.push_back(MakeArgument(input));
    std::vector<RValue*> pointers;
    for (QJRValue& argument : arguments) pointers.push_back(&argument);
    QJRValue result;
    try {
      QJKZL_CallLegacyFunction(nullptr, nullptr, result, count, index, pointers.data());
    } catch (const QJKZLException&) {
    }
  }
  for (int ps = 0; ps < g_particleSystems.count; ++ps) {
    try {
      ParticleSystem_Update(ps);
    } catch (const QJKZLException&) {
    }
    ParticleSystem_Draw(ps, 0xFFFFFF, 1);
    ParticleSystem_DrawIt(ps);
  }
  Particle_Reset();
  CLayerManager::CleanRoomLayers(room.get());
  Run_Room = nullptr;
  room.reset();
  CLayerManager::Close();
  NurseryReset();
  SweepUnreachableForTest();
  return 0;
}
