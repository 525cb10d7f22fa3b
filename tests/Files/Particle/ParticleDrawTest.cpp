// Drawing particles into a captured vertex batch: the built-in shape quad,
// draw order, blending switches, sprites and their fallback, global space,
// disabled emitters and the matrices of the script's and the layer's draws;
// and the shape textures made at start-up.
#include <array>
#include <cmath>
#include <cstring>

#include "Files/Base/qjMatrix.h"
#include "Files/GameReader/GameImage.h"
#include "Files/Graphics/ColourArrays.h"
#include "Files/Graphics/EmbeddedImages.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/RenderStateManager.h"
#include "Files/Graphics/RenderStateSetters.h"
#include "Files/Graphics/RomDisk.h"
#include "Files/Graphics/Texture.h"
#include "Files/Particle/ParticleDraw.h"
#include "Files/RoomDraw/LayerDraw.h"
#include "Files/Sprite/SpriteTable.h"
#include "Files/Support/Colour.h"
#include "tests/Files/Particle/ParticleTestSupport.h"
#include "tests/common/graphics/QuadCapture.h"
#include "tools/gamedata/ChunkFind.h"
#include "tools/gamedata/TextureGroupWriter.h"

namespace {

using particle_test::ParticleTest;

// Also keeps the destination blend factor each batch was reserved under.
class DrawCapture : public QuadCapture {
 public:
  // The factor is read while a quad is being reserved, because the draw puts the blend states back
  // before it returns. Clearing the capture's batches leaves this list alone, so its entries line
  // up with them only in a test that never clears.
  std::vector<uint32_t> destBlend;
  void* AllocVerts(int type, void* texture, int format, int count) override {
    destBlend.push_back(g_States.GetRenderState(eRenderState_DestBlend));
    return QuadCapture::AllocVerts(type, texture, format, count);
  }
};

// The tests compare these by address only. They live at file scope so that the pointers put in
// g_ParticleTextures stay valid for the whole run.
Texture g_shapes[kParticleShapeCount];

class ParticleDraw : public ParticleTest {
 protected:
  void SetUp() override {
    ParticleTest::SetUp();
    for (int i = 0; i < kParticleShapeCount; ++i) g_ParticleTextures[i] = &g_shapes[i];
    // An image in a slot replaces the shape's texture, so the slots start empty for the tests that
    // expect an entry of g_shapes.
    for (const QJTPageEntry*& image : g_ParticleImages) image = nullptr;
    GR_D3D_Set_Blend(0);
    m_normalDest = g_States.GetRenderState(eRenderState_DestBlend);
    m_type = ParticleType_Create();
    ParticleType_Shape(m_type, 0);
    m_system = SystemWithEmitter(&m_emitter);
  }
  void TearDown() override {
    for (Texture*& slot : g_ParticleTextures) slot = nullptr;
    ParticleTest::TearDown();
  }
  // One particle of the type at (x, y) with the given colour.
  RParticle& Add(int type, float x, float y, uint32_t colour = 0xFFFFFF) {
    // The new particle is the last live record of the emitter's array, hence the index Live - 1.
    // The reference points into that array, which can move when it grows, so set its fields before
    // adding another particle.
    ParticleSystem_Particles_Create_Color(m_system, x, y, type, colour, 1);
    return Particle(m_system, m_emitter, Live(m_system, m_emitter) - 1);
  }
  DrawCapture m_capture;
  uint32_t m_normalDest = 0;
  int m_type = -1, m_system = -1, m_emitter = -1;
};

// The shape is 64 units square around its centre, so the half extents are 32 * 0.5 = 16 and 32 *
// 0.25 = 8. The position is cut to 10, 20 before the corners are added, which puts the quad from
// -6 to 26 in x and from 12 to 28 in y.
TEST_F(ParticleDraw, AShapeIsOneQuadAroundTheTruncatedPosition) {
  RParticle& p = Add(m_type, 10.7f, 20.2f, 0x0000FF);
  p.xsize = 0.5f;
  p.ysize = 0.25f;
  p.alpha = 0.5f;
  ParticleSystem_Draw(m_system, 0xFFFFFF, 1);
  ASSERT_EQ(m_capture.batches.size(), 1u);
  EXPECT_EQ(m_capture.batches[0].texture, &g_shapes[0]);
  const std::vector<QuadCapture::Vertex> v = m_capture.Vertices();
  ASSERT_EQ(v.size(), 6u);
  // Two triangles share the diagonal from top-left to bottom-right: corners 0, 1, 2 and then 2, 3,
  // 0, counted clockwise on screen from the top-left. The colour array is indexed by corner, so
  // the corner table also picks the colour a vertex must carry.
  const float xs[6] = {-16, 16, 16, 16, -16, -16}, ys[6] = {-8, -8, 8, 8, 8, -8};
  const float us[6] = {0, 1, 1, 1, 0, 0}, vs[6] = {0, 0, 1, 1, 1, 0};
  const int corner[6] = {0, 1, 2, 2, 3, 0};
  const uint32_t* colours = Graphics::GetColourArray(0x0000FF, 0.5f);
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_FLOAT_EQ(v[size_t(i)].x, 10 + xs[i]);
    EXPECT_FLOAT_EQ(v[size_t(i)].y, 20 + ys[i]);
    EXPECT_FLOAT_EQ(v[size_t(i)].u, us[i]);
    EXPECT_FLOAT_EQ(v[size_t(i)].v, vs[i]);
    EXPECT_EQ(v[size_t(i)].colour, colours[corner[i]]);
  }
}

// With y growing downwards, a turn by 90 takes an offset (dx, dy) from the centre to (dy, -dx).
// Top-right (32, -32) therefore lands on (-32, -32). The tolerance takes up the rounding of sine
// and cosine.
TEST_F(ParticleDraw, RotationTurnsTheCornersAboutThePoint) {
  RParticle& p = Add(m_type, 100, 100);
  p.angle = 90;
  ParticleSystem_Draw(m_system, 0xFFFFFF, 1);
  const std::vector<QuadCapture::Vertex> v = m_capture.Vertices();
  ASSERT_EQ(v.size(), 6u);
  // Top-left (-32, -32) turned a quarter counter-clockwise on screen.
  EXPECT_NEAR(v[0].x, 100 - 32, 1e-3);
  EXPECT_NEAR(v[0].y, 100 + 32, 1e-3);
  EXPECT_NEAR(v[1].x, 100 - 32, 1e-3) << "top-right";
  EXPECT_NEAR(v[1].y, 100 - 32, 1e-3);
}

// The order flag reverses the particles inside an emitter but not the emitters: the second
// emitter's particle, at x 0, comes last in both full cases.
TEST_F(ParticleDraw, DrawOrderAndEmitters) {
  Add(m_type, 1, 0);
  Add(m_type, 2, 0);
  Add(m_type, 3, 0);
  const int other = ParticleSystem_Emitter_Create(m_system);
  ParticleSystem_Emitter_Burst(m_system, other, m_type, 1);
  struct Case {
    const char* what;
    bool oldtonew;
    bool secondEnabled;
    std::vector<float> xs;  // the first vertex of each quad
  };
  const Case cases[] = {
      {"oldest first", true, true, {1, 2, 3, 0}},
      {"newest first", false, true, {3, 2, 1, 0}},
      {"a disabled emitter draws nothing", true, false, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_capture.batches.clear();
    ParticleSystem_DrawOrder(m_system, c.oldtonew);
    ParticleSystem_Emitter_Enable(m_system, other, c.secondEnabled);
    ParticleSystem_Draw(m_system, 0xFFFFFF, 1);
    std::vector<float> xs;
    // The first vertex is the top-left corner, 32 to the left of an unscaled particle, so adding
    // 32 gives back the particle's x.
    for (const QuadCapture::Batch& b : m_capture.batches) xs.push_back(b.vertices[0].x + 32);
    EXPECT_EQ(xs, c.xs);
  }
}

TEST_F(ParticleDraw, AdditiveTypesSwitchBlendingOnlyWhereTheyChange) {
  const int additive = ParticleType_Create();
  ParticleType_Blend(additive, true);
  Add(additive, 0, 0);
  Add(additive, 0, 0);
  Add(m_type, 0, 0);
  Add(additive, 0, 0);
  const uint32_t before[4] = {g_States.GetRenderState(eRenderState_SrcBlend),
                              g_States.GetRenderState(eRenderState_DestBlend),
                              g_States.GetRenderState(eRenderState_SrcBlendAlpha),
                              g_States.GetRenderState(eRenderState_DestBlendAlpha)};
  ParticleSystem_Draw(m_system, 0xFFFFFF, 1);
  ASSERT_EQ(m_capture.destBlend.size(), 4u);
  const uint32_t one = m_capture.destBlend[0];
  // Without this check the comparison below would also hold if no type ever changed the blending.
  EXPECT_NE(one, m_normalDest);
  EXPECT_EQ(m_capture.destBlend, (std::vector<uint32_t>{one, one, m_normalDest, one}));
  const uint32_t after[4] = {g_States.GetRenderState(eRenderState_SrcBlend),
                             g_States.GetRenderState(eRenderState_DestBlend),
                             g_States.GetRenderState(eRenderState_SrcBlendAlpha),
                             g_States.GetRenderState(eRenderState_DestBlendAlpha)};
  EXPECT_EQ(std::memcmp(before, after, sizeof before), 0) << "the four blend states are restored";
}

TEST_F(ParticleDraw, ADeletedSpriteFallsBackToTheShapeAndBadShapesAreSkipped) {
  ParticleType_Sprite(m_type, 3, false, false, false);  // no sprite 3 exists
  ParticleType_Get(m_type)->shape = 5;
  Add(m_type, 0, 0);
  const int bad = ParticleType_Create();
  // The value goes straight into the record and is not a drawable shape, so this particle must add
  // no batch. The single batch expected below comes from shape 5.
  ParticleType_Get(bad)->shape = 14;
  Add(bad, 0, 0);
  ParticleSystem_Draw(m_system, 0xFFFFFF, 1);
  ASSERT_EQ(m_capture.batches.size(), 1u);
  EXPECT_EQ(m_capture.batches[0].texture, &g_shapes[5]);
}

// Particle, system and draw call each give an alpha of 0.5, which multiply to 0.125. In local
// space the system's position is added to the particle's, 100 + 5 and 200 + 6; in global space it
// is left out and x stays 5.
TEST_F(ParticleDraw, SystemColourAlphaAndPositionApply) {
  RParticle& p = Add(m_type, 5, 6, 0x00FF00);
  p.alpha = 0.5f;
  ParticleSystem_Color(m_system, 0x0000FF, 0.5f);
  ParticleSystem_Position(m_system, 100, 200);
  ParticleSystem_Draw(m_system, 0xFFFFFF, 0.5f);
  std::vector<QuadCapture::Vertex> v = m_capture.Vertices();
  ASSERT_EQ(v.size(), 6u);
  EXPECT_FLOAT_EQ(v[0].x, 105 - 32);
  EXPECT_FLOAT_EQ(v[0].y, 206 - 32);
  EXPECT_EQ(v[0].colour, Graphics::GetColourArray(Color_Multiply(0x0000FF, 0x00FF00), 0.125f)[0]);

  m_capture.batches.clear();
  ParticleSystem_GlobalSpace(m_system, true);
  float world[16];
  qjMatrix shifted;
  qjMatrix::SetIdentity(&shifted);
  shifted.m[12] = 1000;
  Graphics::SetMatrix(eMatrix_World, shifted.m);
  ParticleSystem_Draw(m_system, 0xFFFFFF, 1);
  v = m_capture.Vertices();
  EXPECT_FLOAT_EQ(v[0].x, 5 - 32) << "global space ignores the system's position";
  Graphics::GetMatrix(eMatrix_World, world);
  EXPECT_FLOAT_EQ(world[12], 1000) << "and restores the world matrix";
}

TEST_F(ParticleDraw, GlobalSpaceDrawsUnderTheIdentity) {
  // The world matrix the quad is written under, read by the capture.
  class WorldCapture : public DrawCapture {
   public:
    std::vector<float> worldX;
    // The matrix has to be read while the quad is being reserved, because the draw restores the
    // former one before it returns.
    void* AllocVerts(int type, void* texture, int format, int count) override {
      float m[16];
      GetMatrix(eMatrix_World, m);
      worldX.push_back(m[12]);
      return DrawCapture::AllocVerts(type, texture, format, count);
    }
  } capture;
  Add(m_type, 0, 0);
  auto* element = static_cast<CLayerParticleElement*>(
      CLayerManager::GetElementFromID(Run_Room, System(m_system)->elementId, nullptr));
  ASSERT_NE(element, nullptr);
  element->m_x = 50;
  ParticleSystem_GlobalSpace(m_system, true);
  DrawLayerParticleElement(nullptr, nullptr, element);
  ASSERT_EQ(capture.worldX.size(), 1u);
  EXPECT_FLOAT_EQ(capture.worldX[0], 0) << "the element's transform is not applied";
  ParticleSystem_GlobalSpace(m_system, false);
  DrawLayerParticleElement(nullptr, nullptr, element);
  ASSERT_EQ(capture.worldX.size(), 2u);
  EXPECT_FLOAT_EQ(capture.worldX[1], 50);
}

// The two draws build different matrices. The layer's uses the element's offset and scale and
// leaves out the world matrix set here, so p.x becomes 10 + 3 = 13. The script's ignores the
// element and multiplies by the world matrix, so p.x becomes 10 + 7 = 17.
TEST_F(ParticleDraw, TheLayerAndScriptDrawsSetAndRestoreTheWorldMatrix) {
  ParticleSystem_Position(m_system, 10, 20);
  ParticleSystem_Angle(m_system, 90);
  auto* element = static_cast<CLayerParticleElement*>(
      CLayerManager::GetElementFromID(Run_Room, System(m_system)->elementId, nullptr));
  ASSERT_NE(element, nullptr);
  element->m_x = 3;
  element->m_y = 4;
  element->m_xscale = 2;
  qjMatrix world;
  qjMatrix::SetIdentity(&world);
  world.m[12] = 7;
  Graphics::SetMatrix(eMatrix_World, world.m);

  LayerDraw_Drawer(6)(nullptr, nullptr, element);
  // Points are row vectors: x' = x * m[0] + y * m[4] + m[12] and y' = x * m[1] + y * m[5] + m[13].
  // The pointer leads to the system's own matrix, which the next draw overwrites, so the values
  // are checked before that.
  const float* m = System(m_system)->matrix;
  // Translate(-p) · scale(2, 1) · rotate(90) · translate(p + e): the point
  // p maps to p + e.
  EXPECT_NEAR(10 * m[0] + 20 * m[4] + m[12], 13, 1e-4);
  EXPECT_NEAR(10 * m[1] + 20 * m[5] + m[13], 24, 1e-4);
  // A point one to the right of p turns a quarter and doubles.
  EXPECT_NEAR(11 * m[0] + 20 * m[4] + m[12], 13, 1e-4);
  EXPECT_NEAR(11 * m[1] + 20 * m[5] + m[13], 22, 1e-4);
  float after[16];
  Graphics::GetMatrix(eMatrix_World, after);
  EXPECT_FLOAT_EQ(after[12], 7);

  ParticleSystem_DrawIt(m_system);
  m = System(m_system)->matrix;
  // T(-p) · Rz(90) · T(p) · W: p stays, then W moves it by 7.
  EXPECT_NEAR(10 * m[0] + 20 * m[4] + m[12], 17, 1e-4);
  EXPECT_NEAR(10 * m[1] + 20 * m[5] + m[13], 20, 1e-4);
  EXPECT_NEAR(11 * m[0] + 20 * m[4] + m[12], 17, 1e-4);
  EXPECT_NEAR(11 * m[1] + 20 * m[5] + m[13], 19, 1e-4);
  Graphics::GetMatrix(eMatrix_World, after);
  EXPECT_FLOAT_EQ(after[12], 7);

  ParticleSystem_AutomaticDraw(m_system, false);
  // No particle exists in this test until here. One is needed, since an empty system would leave
  // the batches empty with automatic drawing on as well.
  Add(m_type, 0, 0);
  m_capture.batches.clear();
  LayerDraw_Drawer(6)(nullptr, nullptr, element);
  EXPECT_TRUE(m_capture.batches.empty()) << "automatic drawing off";
}

TEST(ParticleTextures, ShapesFromTheRomDiskAndAFlatWhiteTexture) {
  QuadCapture capture;
  RomDisk::Init(g_RomDisk);
  Part_CreateTextures();
  for (int i = 0; i < kParticleShapeCount; ++i) {
    SCOPED_TRACE(i);
    ASSERT_NE(g_ParticleTextures[i], nullptr);
    // The pointers themselves are equal, so the texture refers to the disk's bytes and holds no
    // copy. Files count from 1: shape 0 is file 1.
    EXPECT_EQ(g_ParticleTextures[i]->m_pFileData, RomDisk::Load(i + 1));
  }
  ASSERT_NE(g_pFlatTexture, nullptr);
  EXPECT_EQ(g_ParticleTextures[14], g_pFlatTexture);
  EXPECT_EQ(g_ParticleTextures[15], nullptr);
  // A 16-byte header and 64 * 64 pixels of 4 bytes: 16 + 16384 = 16400.
  EXPECT_EQ(g_pFlatTexture->m_FileSize, 16400);
  EXPECT_EQ(g_pFlatTexture->m_Width, 64);
  EXPECT_EQ(g_pFlatTexture->m_Height, 64);
  const uint8_t* data = g_pFlatTexture->m_pFileData;
  // memcmp looks past the zero bytes that would end a string comparison: the tag, then width and
  // height 64 as little-endian 32-bit values, then four zero bytes.
  EXPECT_EQ(std::memcmp(data, "RAW \x40\0\0\0\x40\0\0\0\0\0\0\0", 16), 0);
  bool white = true;
  for (int i = 16; i < 16400; ++i) white = white && data[i] == 0xFF;
  EXPECT_TRUE(white);
  ASSERT_NE(g_MouseCursor, nullptr);
  EXPECT_EQ(g_MouseCursor->m_pFileData, RomDisk::Load(16));
  Part_FreeTextures();
  EXPECT_EQ(g_pFlatTexture, nullptr);
  EXPECT_EQ(g_ParticleTextures[0], nullptr);
}

}  // namespace

namespace {

TEST_F(ParticleDraw, AnEmbeddedImageReplacesItsShape) {
  gamedata::GameDataWriter writer;
  gamedata::ChunkBuilder& pad = writer.AddChunk("PADD");
  const gamedata::Label entry = pad.Here();
  pad.Zeros(64);
  // Both names share one entry. Only the second belongs to a shape, number 4, so the other slots
  // stay null.
  gamedata::WriteEmbeddedImages(writer, {{"other", entry}, {"pt_shape_star", entry}});
  std::vector<uint8_t> image = writer.Finish();
  Wad_SetImage(image.data(), uint32_t(image.size()));
  uint32_t length = 0;
  uint8_t* chunk = gamedata::FindChunk(image, "EMBI", &length);
  ASSERT_EQ(EmbeddedImages_Load(chunk, length, image.data()), ChunkResult::Loaded);
  Part_SetupEmbeddedImages();
  for (int i = 0; i < kParticleShapeCount; ++i) {
    SCOPED_TRACE(i);
    if (i == 4)
      EXPECT_EQ(static_cast<const void*>(g_ParticleImages[i]), image.data() + entry.position + 16);
    else
      EXPECT_EQ(g_ParticleImages[i], nullptr);
  }
  ParticleType_Shape(m_type, 4);
  Add(m_type, 0, 0);
  ParticleSystem_Draw(m_system, 0xFFFFFF, 1);
  for (const QuadCapture::Batch& b : m_capture.batches) EXPECT_NE(b.texture, &g_shapes[4]);
  EmbeddedImages_Reset();
  // Setup also empties a slot whose image is gone, so running it again after the reset brings slot
  // 4 back to null.
  Part_SetupEmbeddedImages();
  EXPECT_EQ(g_ParticleImages[4], nullptr);
  // The vector is freed when the test ends, so the global pointer to its bytes is dropped first.
  Wad_SetImage(nullptr, 0);
}

}  // namespace
