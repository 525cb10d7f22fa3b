// Particles drawn through the real driver (Mesa's software renderer) with the
// shape textures of the ROM disk: a square lands where its quad says, in its
// colour, and nothing outside it changes; an additive particle adds.
#include <memory>

#include "Files/Graphics/RenderStateManager.h"
#include "Files/Graphics/RomDisk.h"
#include "Files/Instance/Room.h"
#include "Files/Particle/ParticleDraw.h"
#include "Files/Particle/ParticleModule.h"
#include "Files/Particle/ParticleSimulation.h"
#include "Files/Particle/ParticleSystem.h"
#include "Files/Particle/ParticleTypes.h"
#include "Files/Room/LayerManager.h"
#include "Files/Room/LayerRecords.h"
#include "OpenGLFixtures.h"

namespace {

class ParticlePixels : public RealGLTest {
 protected:
  void SetUp() override {
    RealGLTest::SetUp();
    Particle_Reset();
    Particle_Init();
    CLayerManager::Init();
    m_room = std::make_unique<CRoom>();
    Run_Room = m_room.get();
    RomDisk::Init(g_RomDisk);
    Part_CreateTextures();
    g_States.SetRenderState(eRenderState_AlphaBlendEnable, 1);
  }
  void TearDown() override {
    Graphics::Flush();
    Particle_Reset();
    CLayerManager::CleanRoomLayers(m_room.get());
    Run_Room = nullptr;
    m_room.reset();
    CLayerManager::Close();
    RealGLTest::TearDown();
  }
  // A square particle of half-size 16 at (x, y).
  void Square(int system, float x, float y, uint32_t colour, bool additive) {
    const int type = ParticleType_Create();
    ParticleType_Shape(type, 2);
    ParticleType_Size(type, 0.5f, 0.5f, 0, 0);
    ParticleType_Blend(type, additive);
    ParticleSystem_Particles_Create_Color(system, x, y, type, colour, 1);
  }
  std::unique_ptr<CRoom> m_room;
};

TEST_F(ParticlePixels, ASquareCoversItsQuadOnly) {
  const int system = ParticleSystem_Create(-1, true);
  ParticleSystem_Emitter_Create(system);
  // Drawn around the truncated position (30, 20); the square image fills
  // the middle of its 64 x 64 texture, here about 12 pixels each way.
  Square(system, 30.7f, 20.2f, 0x0000FF, false);
  ParticleSystem_Draw(system, 0xFFFFFF, 1);
  Graphics::Flush();
  const int inside[][2] = {{30, 20}, {22, 12}, {38, 28}, {22, 28}};
  for (const auto& p : inside)
    EXPECT_EQ(GLHarness_Pixel(p[0], p[1]) | 0xFF000000u, 0xFF0000FFu) << p[0] << "," << p[1];
  const int outside[][2] = {{30 + 20, 20}, {30 - 20, 20}, {30, 20 + 20}, {30 + 20, 20 + 20}};
  for (const auto& p : outside)
    EXPECT_EQ(GLHarness_Pixel(p[0], p[1]) | 0xFF000000u, 0xFF000000u) << p[0] << "," << p[1];
}

TEST_F(ParticlePixels, AnAdditiveParticleAddsToWhatIsBelow) {
  const int system = ParticleSystem_Create(-1, true);
  ParticleSystem_Emitter_Create(system);
  Square(system, 30, 20, 0x0000FF, false);
  Square(system, 30, 20, 0x00FF00, true);
  ParticleSystem_Draw(system, 0xFFFFFF, 1);
  Graphics::Flush();
  EXPECT_EQ(GLHarness_Pixel(30, 20) | 0xFF000000u, 0xFF00FFFFu) << "red plus green";
  EXPECT_EQ(GLHarness_Pixel(50, 20) | 0xFF000000u, 0xFF000000u);
}

}  // namespace

namespace {

TEST_F(ParticlePixels, TheLayerElementMovesItsParticlesByItsPosition) {
  const int system = ParticleSystem_Create(-1, true);
  ParticleSystem_Emitter_Create(system);
  Square(system, 0, 0, 0x0000FF, false);
  auto* element = static_cast<CLayerParticleElement*>(
      CLayerManager::GetElementFromID(Run_Room, ParticleSystem_Get(system)->elementId, nullptr));
  ASSERT_NE(element, nullptr);
  element->m_x = 30;
  element->m_y = 20;
  DrawLayerParticleElement(nullptr, nullptr, element);
  Graphics::Flush();
  EXPECT_EQ(GLHarness_Pixel(30, 20) | 0xFF000000u, 0xFF0000FFu);
  EXPECT_EQ(GLHarness_Pixel(4, 4) | 0xFF000000u, 0xFF000000u);
}

}  // namespace
