// Liquid particles drawn into a capturing back end: the filter, the frame,
// colours of both forms, corner marks, batching and rotation.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include "Files/Graphics/ColourArrays.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Instance/Room.h"
#include "Files/Physics/PhysicsBuiltins.h"
#include "Files/Physics/PhysicsWorld.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteTable.h"
#include "tests/Files/Physics/PhysicsTestCalls.h"
#include "tests/Files/Sprite/SpriteTestSupport.h"
#include "tests/common/graphics/QuadCapture.h"

namespace physics_test {
namespace {

// Draws liquid particles through a physics world and compares the vertices that reach a capturing
// back end. SetUp makes the texture page first, then a four-frame sprite whose entries name that
// page, then the world. Add places particles, a draw call turns those that pass its filter into
// quads, and Lefts reduces the captured quads to one x each. The world is not stepped here, so a
// particle is drawn where it was put. The capture gathers batches across draws, so a test that
// draws more than once clears it or compares running totals.
class LiquidDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GR_Texture_Init();
    page = GR_Texture_Create_Empty(64, 32, false, false, eTextureFormat_RGBA8);
    // Four 4 × 4 frames side by side, frame k at x = 8k; origin (2, 1).
    std::vector<gamedata::PageEntrySpec> entries;
    for (int k = 0; k < 4; ++k) {
      gamedata::PageEntrySpec e;
      e.x = int16_t(8 * k);
      e.width = e.height = e.cropWidth = e.cropHeight = e.originalWidth = e.originalHeight = 4;
      e.page = int16_t(page);
      entries.push_back(e);
    }
    gamedata::SpriteSpec spec = sprite_test::Named("spr_drop", 4);
    spec.frames = {0, 1, 2, 3};
    spec.width = spec.height = 4;
    spec.xorigin = 2;
    spec.yorigin = 1;
    ASSERT_TRUE(sprite_test::LoadSprites({spec}, entries, m_image));
    // At 0.5 m per px a position left in metres would show in the corners: 100 px is 50 m. Halving
    // and doubling are also exact in binary floats, which lets the filter test compare left edges
    // without a tolerance.
    world = std::make_unique<CPhysicsWorld>(0.5f, 60);
  }
  void TearDown() override {
    // Undone in the reverse of the order in SetUp: the world, the sprites, then the textures. If a
    // test has handed the world to a room, the pointer is null here and reset does nothing.
    world.reset();
    FINALIZE_Sprite_Main();
    GR_Texture_End();
    // The flag is global, so once set it would add corner marks to the colours of later tests.
    g_MarkVerts = false;
  }
  // A particle at (x, y) px.
  void Add(float x, float y, uint32_t flags = 0, int32_t category = 0, uint32_t colour = 0x0000FF,
           double alpha = 1) {
    world->CreateParticle(flags, x, y, 0, 0, colour, alpha, category);
  }
  // The top-left corner x of each quad drawn.
  std::vector<float> Lefts() const {
    std::vector<float> out;
    const auto all = capture.Vertices();
    // Six vertices make a quad, its top-left corner first. Testing i + 5 rather than subtracting
    // from the unsigned size keeps an empty capture from wrapping round.
    for (size_t i = 0; i + 5 < all.size(); i += 6) out.push_back(all[i].x);
    return out;
  }

  QuadCapture capture;
  int page = -1;
  std::vector<uint8_t> m_image;
  std::unique_ptr<CPhysicsWorld> world;
};

TEST_F(LiquidDrawTest, PlainFormStampsTheFrameAtEachParticleInItsOwnColour) {
  // The small excess keeps alpha × 255 just above 128, so the alpha byte is 0x80 even if the
  // product is truncated.
  Add(100, 50, 0, 0, 0x332211, 128.0 / 255.0 + 1e-6);
  world->DrawParticles(0, 0, 0, -1);
  ASSERT_EQ(capture.batches.size(), 1u);
  const auto& v = capture.batches[0].vertices;
  ASSERT_EQ(v.size(), 6u);
  // Frame 3 of 4 (subimage -1), at x 24 on the 64 × 32 page.
  const float expected[6][4] = {{98, 49, 24 / 64.f, 0},         {102, 49, 28 / 64.f, 0},
                                {102, 53, 28 / 64.f, 4 / 32.f}, {102, 53, 28 / 64.f, 4 / 32.f},
                                {98, 53, 24 / 64.f, 4 / 32.f},  {98, 49, 24 / 64.f, 0}};
  for (int i = 0; i < 6; ++i) {
    EXPECT_FLOAT_EQ(v[size_t(i)].x, expected[i][0]) << i;
    EXPECT_FLOAT_EQ(v[size_t(i)].y, expected[i][1]) << i;
    EXPECT_FLOAT_EQ(v[size_t(i)].u, expected[i][2]) << i;
    EXPECT_FLOAT_EQ(v[size_t(i)].v, expected[i][3]) << i;
    EXPECT_EQ(v[size_t(i)].colour, 0x80332211u) << "0xAABBGGRR";
  }
  EXPECT_EQ(capture.batches[0].texture, GR_Texture_Get_Surface(page));
}

TEST_F(LiquidDrawTest, FilterOnFlagsAndCategory) {
  Add(0, 0, 0, 1);
  Add(10, 0, 0x1, 2);
  Add(20, 0, 0x2, 1);
  Add(30, 0, 0x3, 3);
  struct Case {
    uint32_t typeFlags;
    int32_t category;
    std::vector<float> lefts;
  } cases[] = {
      {0, 0, {-2}},  // type flags 0: only particles of flags 0
      {0x1, 0, {-2, 8, 28}}, {0x2, 1, {-2, 18}}, {0xFF, 0, {-2, 8, 18, 28}},  // category 0: every category
      {0xFF, 9, {}},
  };
  // A particle passes when its flags are 0 or share a bit with the type flags, and its category
  // matches. With type flags 0x2 and category 1, the particle at 0 passes by having no flags and
  // the one at 20 by its bit. The one at 30 shares the bit too but fails on category 3.
  for (const Case& c : cases) {
    capture.batches.clear();
    world->DrawParticles(c.typeFlags, c.category, 0, 0);
    EXPECT_EQ(Lefts(), c.lefts) << "flags " << c.typeFlags << " category " << c.category;
    EXPECT_LE(capture.batches.size(), 1u) << "nothing requested when none pass";
  }
}

TEST_F(LiquidDrawTest, ExtendedFormUsesOneColourScalesAndTurns) {
  Add(100, 100, 0, 0, 0x0000FF, 0.5);
  // An angle of 0.0005 must count as no turn: applied, it would move a corner 4 px off the origin
  // by 0.002 px, more than EXPECT_FLOAT_EQ accepts near 100.
  world->DrawParticlesExt(0, 0, 0, 0, 2, 3, 0.0005f, 0x00FF00, 1);
  const auto unturned = capture.Vertices();
  ASSERT_EQ(unturned.size(), 6u);
  // Scaling is about the sprite origin (2, 1): left is -2 × 2 = -4, top -1 × 3 = -3, right 2 × 2 =
  // 4 and bottom 3 × 3 = 9.
  EXPECT_FLOAT_EQ(unturned[0].x, 100 - 4);
  EXPECT_FLOAT_EQ(unturned[0].y, 100 - 3);
  EXPECT_FLOAT_EQ(unturned[2].x, 100 + 4);
  EXPECT_FLOAT_EQ(unturned[2].y, 100 + 9);
  for (const auto& v : unturned) EXPECT_EQ(v.colour, 0xFF00FF00u) << "the particle's colour is ignored";

  capture.batches.clear();
  world->DrawParticlesExt(0, 0, 0, 0, 1, 1, float(M_PI / 2), 0xFFFFFF, 1);
  const auto turned = capture.Vertices();
  ASSERT_EQ(turned.size(), 6u);
  // Top-left offset (-2, -1) turned a quarter: (ox·c + oy·s, −ox·s + oy·c) = (-1, 2).
  EXPECT_NEAR(turned[0].x, 99, 1e-4);
  EXPECT_NEAR(turned[0].y, 102, 1e-4);
}

TEST_F(LiquidDrawTest, CornerMarksInThePlainForm) {
  // Black leaves the colour bytes at zero, so the marks in the low bits of red and blue can be
  // read directly.
  Add(0, 0, 0, 0, 0x000000, 1);
  g_MarkVerts = true;
  world->DrawParticles(0, 0, 0, 0);
  const auto v = capture.Vertices();
  ASSERT_EQ(v.size(), 6u);
  // top-left, top-right, bottom-right, bottom-left at vertices 0, 1, 2, 4.
  EXPECT_EQ(v[0].colour, 0xFF000000u);
  EXPECT_EQ(v[1].colour, 0xFF000001u);
  EXPECT_EQ(v[2].colour, 0xFF010000u);
  EXPECT_EQ(v[4].colour, 0xFF010001u);
}

TEST_F(LiquidDrawTest, ManyParticlesGoInBatchesOfWholeQuadsEachOnce) {
  for (int i = 0; i < 3000; ++i) Add(float(i), 0);
  world->DrawParticles(0, 0, 0, 0);
  // 3000 quads are 18000 vertices. The first batch takes 2730 quads, 16380 vertices, and the
  // second the other 270, so no quad is split between batches.
  ASSERT_EQ(capture.batches.size(), 2u);
  EXPECT_EQ(capture.batches[0].vertices.size(), 16380u);
  EXPECT_EQ(capture.batches[1].vertices.size(), 1620u);
  const std::vector<float> lefts = Lefts();
  ASSERT_EQ(lefts.size(), 3000u);
  for (int i = 0; i < 3000; ++i) ASSERT_FLOAT_EQ(lefts[size_t(i)], float(i) - 2) << "particle " << i;
}

TEST_F(LiquidDrawTest, ZeroCropIsRepairedAndBadSpritesDrawNothing) {
  CSprite* sprite = Sprite_Data(0);
  // The draw writes the repaired width of 1 back into the shared page entry, and the quad comes
  // out 1 px wide instead of having no area.
  sprite->i_pageEntries[0]->CropWidth = 0;
  Add(10, 10);
  world->DrawParticles(0, 0, 0, 0);
  EXPECT_EQ(sprite->i_pageEntries[0]->CropWidth, 1);
  const auto v = capture.Vertices();
  ASSERT_EQ(v.size(), 6u);
  EXPECT_FLOAT_EQ(v[1].x - v[0].x, 1.0f);
  capture.batches.clear();
  // Sprite 0 is the one sprite loaded, so 7 lies past the table and -1 before it.
  world->DrawParticles(0, 0, 7, 0);
  world->DrawParticles(0, 0, -1, 0);
  EXPECT_TRUE(capture.batches.empty());
}

TEST_F(LiquidDrawTest, BuiltinsNeedAWorld) {
  Run_Room = nullptr;
  const std::string error =
      "physics_particles_draw() The current room does not have a physics world representation";
  EXPECT_EQ(Call(F_PhysicsParticleDraw, {0.0, 0.0, 0.0, 0.0}), error);
  EXPECT_EQ(Call(F_PhysicsParticleDrawExt, {0.0, 0.0, 0.0, 0.0, 1.0, 1.0, 0.0, 0.0, 1.0}), error);
  CRoom room;
  Run_Room = &room;
  // The room's raw pointer takes over the world from the fixture, so this test has to delete it
  // itself.
  room.m_pPhysicsWorld = world.release();
  room.m_pPhysicsWorld->CreateParticle(0, 5, 5, 0, 0, 0xFFFFFF, 1, 0);
  EXPECT_EQ(Call(F_PhysicsParticleDrawExt, {0.0, 0.0, 0.0, 1.0, 1.0, 1.0, 90.0, 0.0, 1.0}), "");
  EXPECT_EQ(capture.Vertices().size(), 6u);
  EXPECT_EQ(Call(F_PhysicsParticleDraw, {0.0, 0.0, 55.0, 0.0}), "") << "no such sprite: nothing drawn";
  EXPECT_EQ(capture.Vertices().size(), 6u);
  // The room is a local, so the global pointer to it is cleared before it goes out of scope.
  Run_Room = nullptr;
  delete room.m_pPhysicsWorld;
  room.m_pPhysicsWorld = nullptr;
}

}  // namespace
}  // namespace physics_test
