// Drawing sprites: frame choice, culling, the members' differences and their
// messages, checked on the vertices a recording back end receives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "Files/Base/qjMatrix.h"
#include "Files/Code/ScriptError.h"
#include "Files/Code/ScriptException.h"
#include "Files/Graphics/ColourArrays.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Graphics/Transforms3D.h"
#include "Files/Graphics/ViewArea.h"
#include "Files/Graphics/ViewFrustum.h"
#include "SpriteDrawFixture.h"
#include "common/ConsoleCapture.h"

namespace {

using sprite_test::SpriteDrawFixture;

// Draws sprites through the recording back end and judges the result by its requests: an empty
// list means nothing was drawn, and the positions, u values and colours of the vertices tell which
// frame landed where. The drawing tests load the three-frame sprite or a variation of it, draw,
// and read backEnd.requests. That list grows with each draw, so the loops clear it before drawing
// again. The cull switch, the depth and the draw alpha are globals shared with the sprite code,
// and a test that changes one sets it back.
class SpriteDrawTest : public SpriteDrawFixture {};

TEST_F(SpriteDrawTest, FractionalAndNegativeIndicesWrapOntoTheFrames) {
  CSprite* sprite = Load(ThreeFrames());
  // The index is floored and then wrapped into 0 to 2: 3.7 floors to 3 and wraps to 0, -0.5 floors
  // to -1 and wraps to 2. Cutting towards zero would make -0.5 frame 0.
  const struct {
    float subimg;
    int frame;
  } cases[] = {{3.7f, 0}, {-0.5f, 2}, {-3.0f, 0}, {1.99f, 1}, {-1.0f, 2}, {3.0f, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.subimg);
    // DrawnFrame reads the last request, so without this a case that drew nothing would be judged
    // by the draw before it instead of giving -1.
    backEnd.requests.clear();
    sprite->Draw(c.subimg, 100, 100, 1, 1, 0, 0xFFFFFF, 1);
    // The entries sit 8 texels apart on a 64-texel page: frame 2 starts at u = 16 / 64 = 0.25,
    // which DrawnFrame turns back into 0.25 * 64 / 8 = 2.
    EXPECT_EQ(DrawnFrame(), c.frame);
  }
}

TEST_F(SpriteDrawTest, FrameHelpersWrapAsTheDrawsDo) {
  EXPECT_EQ(GetIndexFromImageIndex(-0.5f, 4), 3);
  EXPECT_EQ(GetIndexFromImageIndex(4.9f, 4), 0);
  // A range of 0 hands the value back unchanged (7 stays 7); otherwise the result lies from 0 up
  // to the range, so 12.5 in 5 leaves 2.5 and -0.5 in 3 becomes 2.5.
  const struct {
    float value, range, expected;
  } cases[] = {{-1, 5, 4}, {7, 0, 7}, {2, 5, 2}, {12.5f, 5, 2.5f}, {-0.5f, 3, 2.5f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " in " << c.range);
    EXPECT_FLOAT_EQ(fwrap(c.value, c.range), c.expected);
  }
  // NaN and infinity have no remainder to give and must come back as plain 0.
  EXPECT_EQ(fwrap(std::numeric_limits<float>::quiet_NaN(), 5), 0.0f);
  EXPECT_EQ(fwrap(-std::numeric_limits<float>::infinity(), 5), 0.0f);
}

TEST_F(SpriteDrawTest, CullingUsesTheScaledRadiusAndCanBeSwitchedOff) {
  CSprite* sprite = Load(ThreeFrames());  // 8 x 8 about its centre: radius 6
  // At x = -100 the sphere must reach 100 pixels to touch the view. Scale 1 gives a radius of 6
  // and is culled, scale 20 gives 120 and is drawn. Scale -20 must count as 120 too, since a
  // negative radius would cull it.
  const struct {
    const char* name;
    float x, xscale;
    bool ignoreCull, drawn;
  } cases[] = {
      {"inside", 100, 1, false, true},
      {"left of the view", -100, 1, false, false},
      {"reaches in through its x scale", -100, 20, false, true},
      {"negative scale culls by its size", -100, -20, false, true},
      {"far away without culling", -10000, 1, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    backEnd.requests.clear();
    CSprite::ms_ignoreCull = c.ignoreCull;
    sprite->Draw(0, c.x, 240, c.xscale, 1, 0, 0xFFFFFF, 1);
    EXPECT_EQ(!backEnd.requests.empty(), c.drawn);
  }
  // The last case left this static switch on, and the mirrored draw below is meant to run with
  // culling active.
  CSprite::ms_ignoreCull = false;
  // A negative scale mirrors: the left corner samples the frame's right edge.
  backEnd.requests.clear();
  sprite->Draw(0, 100, 100, -2, 1, 0, 0xFFFFFF, 1);
  ASSERT_EQ(backEnd.requests.size(), 1u);
  const std::vector<BatchVertex>& v = backEnd.requests[0].vertices;
  const auto left = std::min_element(v.begin(), v.end(), [](auto& a, auto& b) { return a.x < b.x; });
  // With origin 4 and scale -2 the frame's left edge lands at 100 + (0 - 4) * -2 = 108 and its
  // right edge at 100 + (8 - 4) * -2 = 92, so the smallest x carries the right edge's u.
  EXPECT_FLOAT_EQ(left->x, 92.0f);
  EXPECT_FLOAT_EQ(left->u, 8.0f / 64);
}

// Culling keeps what it derives from the world matrix and the frustum
// between draws: every later change of either must be seen by the next draw.
TEST_F(SpriteDrawTest, CullingFollowsEveryMatrixAndBackEndChange) {
  CSprite* sprite = Load(ThreeFrames());
  auto drawnAt = [&](float x) {
    backEnd.requests.clear();
    sprite->Draw(0, x, 240, 1, 1, 0, 0xFFFFFF, 1);
    return !backEnd.requests.empty();
  };
  float world[16];
  Graphics::GetMatrix(eMatrix_World, world);
  const std::vector<float> identity(world, world + 16);
  ASSERT_TRUE(drawnAt(100));
  world[12] = -1000.0f;  // the world moves the sprite out of the view
  Graphics::SetMatrix(eMatrix_World, world);
  // The shift of -1000 puts x = 100 at -900, outside the view, and x = 1100 at 100, inside it.
  // Asking for both shows that the new matrix is used and not merely that something is culled.
  EXPECT_FALSE(drawnAt(100));
  EXPECT_TRUE(drawnAt(1100));
  Graphics::SetMatrix(eMatrix_World, identity.data());
  EXPECT_TRUE(drawnAt(100));
  EXPECT_FALSE(drawnAt(1100));
  // Another back end brings its own matrices; then the first one's again.
  TextureBackEnd other;
  world[12] = -1000.0f;
  other.SetMatrix(eMatrix_World, world);
  float matrix[16];
  // View and projection are copied so that the two back ends differ in the world matrix alone; an
  // empty result below can then come only from that matrix.
  for (int slot : {eMatrix_View, eMatrix_Projection}) {
    backEnd.GetMatrix(slot, matrix);
    other.SetMatrix(slot, matrix);
  }
  Graphics_SetBackEnd(&other);
  sprite->Draw(0, 100, 240, 1, 1, 0, 0xFFFFFF, 1);
  EXPECT_TRUE(other.requests.empty());
  // The second back end is a local object, so it must not stay the current one when the test ends.
  Graphics_SetBackEnd(&backEnd);
  EXPECT_TRUE(drawnAt(100));
}

// The culling test runs its planes side by side (for a 2-D view, one add per
// plane); it must answer as the plain test of one plane after another does,
// for turned, scaled and moved worlds, a perspective view and positions on,
// near and beyond the edges, both when asked and when drawing.
TEST_F(SpriteDrawTest, CullingAnswersAsThePlainPlaneByPlaneTest) {
  CSprite* sprite = Load(ThreeFrames());
  // The reference answer: move the point by the world matrix, scale the radius by the largest axis
  // scale, and reject the sphere as soon as it lies wholly behind one plane.
  auto plainTest = [](float x, float y, float radius) {
    float m[16];
    Graphics::GetMatrix(eMatrix_World, m);
    // Each sum takes the three factors that feed one world axis. A flat world of size 0.2 gives s0
    // = s1 = 0.2 but s2 = 1, so the largest is 1 and the radius does not shrink.
    const float s0 = std::sqrt(m[0] * m[0] + m[4] * m[4] + m[8] * m[8]);
    const float s1 = std::sqrt(m[1] * m[1] + m[5] * m[5] + m[9] * m[9]);
    const float s2 = std::sqrt(m[2] * m[2] + m[6] * m[6] + m[10] * m[10]);
    const float scaled = std::fmax(std::fmax(s0, s1), s2) * radius;
    const float z = GR_Depth;
    const float px = x * m[0] + y * m[4] + z * m[8] + m[12];
    const float py = x * m[1] + y * m[5] + z * m[9] + m[13];
    const float pz = x * m[2] + y * m[6] + z * m[10] + m[14];
    // A NaN distance fails the "less than" test for every plane, so such a point counts as in
    // view. Infinite positions end the same way: m[2] is 0 in these worlds, and infinity times 0
    // is NaN.
    for (const auto& p : Graphics::GetViewFrustum()->planes)
      if (p[0] * px + p[1] * py + p[2] * pz + p[3] < -scaled) return false;
    return true;
  };
  // The fixed seed repeats the same sequence on each run, so a failing world and position can be
  // met again.
  std::mt19937 random(7);
  std::uniform_real_distribution<float> position(-400.0f, 1100.0f), turn(0.0f, 6.2831853f), size(0.2f, 3.0f);
  // With a cull radius of 6, -6 and 646 are where a sprite of scale 1 just touches the view's
  // edges at 0 and 640.
  const float special[] = {0.0f,
                           -6.0f,
                           646.0f,
                           std::numeric_limits<float>::quiet_NaN(),
                           std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity()};
  // Every tenth world is the identity (which culling treats on its own), at
  // depths that include infinity and NaN, once with zeros of either sign.
  const float identityDepths[] = {-15.0f, 0.0f, std::numeric_limits<float>::infinity(),
                                  std::numeric_limits<float>::quiet_NaN()};
  // The loops make 40 * 200 = 8000 checks. Agreement would prove little if nearly all had one
  // answer, so both are counted.
  int drawn = 0, culled = 0;
  for (int world = 0; world < 40; ++world) {
    // The projection stays in force from here on: worlds 0 to 19 run in the 2-D view, 20 to 39 in
    // perspective.
    if (world == 20) GR_3D_Projection_Perspective(320, 240, 640, 480, 0);
    qjMatrix m;
    qjMatrix::SetIdentity(&m);
    // Negative zero compares equal to zero but has other bits, so this world is still an identity
    // and must be answered as one.
    if (world == 10) m.m[4] = m.m[12] = -0.0f;
    if (world % 10 != 0) {
      const float a = turn(random), s = size(random);
      m.m[0] = std::cos(a) * s, m.m[1] = std::sin(a) * s;
      m.m[4] = -std::sin(a) * s, m.m[5] = std::cos(a) * s;
      m.m[12] = position(random) - 300.0f, m.m[13] = position(random) - 300.0f;
      m.m[14] = world % 3 == 0 ? size(random) : 0.0f;
    }
    Graphics::SetMatrix(eMatrix_World, m.m);
    // The identity worlds 0, 10, 20 and 30 take the four listed depths in turn; among the rest
    // every fourth gets -15, so world 4 has -15 and world 5 has 0.
    GR_Depth = world % 10 == 0 ? identityDepths[world / 10] : world % 4 == 0 ? -15.0f : 0.0f;
    for (int i = 0; i < 200; ++i) {
      float x = position(random), y = position(random);
      // The first 36 rounds run through all 6 x 6 pairs of special values: i = 13 gives x =
      // special[1] = -6 and y = special[2] = 646.
      if (i < 36) x = special[i % 6], y = special[i / 6];
      const float scale = size(random);
      SCOPED_TRACE(testing::Message() << "world " << world << " at " << x << ", " << y << " scale " << scale);
      const bool expected = plainTest(x, y, scale * float(sprite->i_cullRadius));
      // The y scale is passed negative because only its size may count: for a scale of 2 both
      // calls must work with a radius of 2 * 6 = 12.
      ASSERT_EQ(sprite->InView(x, y, scale, -scale), expected);
      // Draw's own test, the quick one for a 2-D view included, agrees.
      backEnd.requests.clear();
      sprite->Draw(0, x, y, scale, -scale, 0, 0xFFFFFF, 1);
      ASSERT_EQ(!backEnd.requests.empty(), expected);
      (expected ? drawn : culled) += 1;
    }
  }
  GR_Depth = 0.0f;
  // Both answers came up often enough to matter.
  EXPECT_GT(drawn, 500);
  EXPECT_GT(culled, 500);
}

TEST_F(SpriteDrawTest, DrawGeneralCullsWithTheSphereOfItsPart) {
  CSprite* sprite = Load(ThreeFrames());
  // From x = -50 the part needs 50 pixels to reach the view: it is 8 wide at scale 1 and 80 wide
  // at scale 10.
  const struct {
    float xscale;
    bool drawn;
  } cases[] = {{1, false}, {10, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.xscale);
    backEnd.requests.clear();
    sprite->DrawGeneral(0, 0, 0, 8, 8, -50, 240, c.xscale, 1, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1);
    EXPECT_EQ(!backEnd.requests.empty(), c.drawn);
  }
}

TEST_F(SpriteDrawTest, StretchedDrawsNeedAPositiveSize) {
  CSprite* sprite = Load(ThreeFrames());
  // A negative size draws nothing here, whereas a negative scale given to Draw mirrors the sprite.
  const struct {
    float w, h;
    bool drawn;
  } cases[] = {{0, 10, false}, {10, -1, false}, {16, 24, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
    backEnd.requests.clear();
    sprite->DrawStretched(0, 50, 60, c.w, c.h, 0xFFFFFF, 1);
    ASSERT_EQ(!backEnd.requests.empty(), c.drawn);
    if (!c.drawn) continue;
    // The rectangle's corner is the position: the origin is not applied.
    const std::vector<BatchVertex>& v = backEnd.requests[0].vertices;
    EXPECT_FLOAT_EQ(v[0].x, 50);
    EXPECT_FLOAT_EQ(v[0].y, 60);
    EXPECT_FLOAT_EQ(v[2].x, 50 + c.w);
    EXPECT_FLOAT_EQ(v[2].y, 60 + c.h);
  }
}

TEST_F(SpriteDrawTest, DrawSimpleTakesTheDrawAlphaAndSubtractsTheOrigin) {
  CSprite* sprite = Load(ThreeFrames());
  Draw_Alpha = 128;
  sprite->DrawSimple(1, 100, 50);
  // Set back before the first ASSERT, which leaves the test at once on failure and would let the
  // global alpha stay at 128.
  Draw_Alpha = 255;
  ASSERT_EQ(backEnd.requests.size(), 1u);
  const BatchVertex& corner = backEnd.requests[0].vertices[0];
  // The origin (4, 4) comes off the position: 100 - 4 = 96 and 50 - 4 = 46. Alpha 128 becomes the
  // top byte 0x80 of the colour.
  EXPECT_FLOAT_EQ(corner.x, 96);
  EXPECT_FLOAT_EQ(corner.y, 46);
  EXPECT_EQ(corner.colour, 0x80FFFFFFu);
  EXPECT_FLOAT_EQ(corner.u, 8.0f / 64);
}

TEST_F(SpriteDrawTest, MissingPageIsReportedOnEveryDraw) {
  gamedata::SpriteSpec spec = ThreeFrames();
  // Frame 1 has no page entry while its neighbours do, so the draws below must notice the gap at
  // index 1 itself.
  spec.frames = {0, -1, 2};
  CSprite* sprite = Load(spec);
  runner_test::ConsoleCapture console;
  sprite->Draw(1, 100, 100, 1, 1, 0, 0xFFFFFF, 1);
  sprite->DrawSimple(1, 100, 100);
  sprite->DrawPart(1, 0, 0, 4, 4, 100, 100, 1, 1, 0xFFFFFF, 1);
  EXPECT_TRUE(backEnd.requests.empty());
  const std::string line = "Error: Texture page for spr_test is not loaded\n";
  size_t count = 0;
  for (size_t at = console.Text().find(line); at != std::string::npos; at = console.Text().find(line, at + 1))
    ++count;
  EXPECT_EQ(count, 3u);
}

TEST_F(SpriteDrawTest, NineSliceSpritesRefuseTheOtherMembers) {
  gamedata::SpriteSpec spec = ThreeFrames();
  spec.version = 3;
  spec.nineSlice = gamedata::NineSliceSpec{2, 2, 2, 2, true, {}};
  CSprite* sprite = Load(spec);
  sprite->Draw(0, 100, 100, 2, 2, 0, 0xFFFFFF, 1);
  ASSERT_EQ(backEnd.requests.size(), 1u);
  // Nine slices of two triangles with three vertices each: 9 * 2 * 3 = 54.
  EXPECT_EQ(backEnd.requests[0].vertices.size(), 54u);
  const struct {
    const char* name;
    void (*draw)(CSprite*);
  } members[] = {
      {"DrawPos", [](CSprite* s) { s->DrawPos(0, 0, 0, 8, 0, 8, 8, 0, 8, 0xFFFFFF, 1); }},
      {"DrawPart", [](CSprite* s) { s->DrawPart(0, 0, 0, 4, 4, 10, 10, 1, 1, 0xFFFFFF, 1); }},
      {"DrawGeneral",
       [](CSprite* s) { s->DrawGeneral(0, 0, 0, 4, 4, 10, 10, 1, 1, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1); }},
      {"DrawTiled", [](CSprite* s) { s->DrawTiled(0, 0, 0, 1, 1, true, true, 0, 0, 640, 480, 0xFFFFFF, 1); }},
  };
  for (const auto& member : members) {
    SCOPED_TRACE(member.name);
    std::string message;
    try {
      member.draw(sprite);
    } catch (const QJKZLException& exception) {
      message = exception.message();
    }
    // If the member does not throw, the message stays empty and this check fails, so a missing
    // refusal is caught as well as a wrong text.
    EXPECT_NE(
        message.find("This function can't be used to draw sprites that have nine-slice drawing enabled"),
        std::string::npos)
        << message;
  }
  // Still the single request of the Draw above: the refusing members sent nothing before they
  // threw.
  EXPECT_EQ(backEnd.requests.size(), 1u);
}

}  // namespace
