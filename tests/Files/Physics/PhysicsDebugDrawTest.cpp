// Debug drawing into recorded primitives: the flag mapping, colours, the
// transform axes, one body's shapes and joints, and the draw colour put back.
#include <string>
#include <vector>

#include "Files/Physics/PhysicsBuiltins.h"
#include "Files/Physics/PhysicsDebugRender.h"
#include "tests/Files/Physics/PhysicsTestCalls.h"
#include "tests/Files/Physics/PhysicsTestSupport.h"

namespace physics_test {
namespace {

// Captures what the physics debug drawing asks to be drawn and compares it with worked-out pixel
// coordinates and colours. The recorder functions are installed as the draw primitives in SetUp
// and taken out in TearDown; a primitive drawn in between lands in g_drawn, stamped with the value
// g_colour has at that moment. The colour getter and setter work on the same g_colour, so a test
// can also see whether the drawing code put it back. Tests clear g_drawn between passes that they
// count separately.
struct Drawn {
  std::string op;  // "line", "triangle", "ellipse", "outline", "rectangle"
  std::vector<float> at;
  uint32_t colour;
};

std::vector<Drawn> g_drawn;
uint32_t g_colour = 0;

void RecordLine(float x1, float y1, float x2, float y2) {
  g_drawn.push_back({"line", {x1, y1, x2, y2}, g_colour});
}
void RecordTriangle(float x1, float y1, float x2, float y2, float x3, float y3) {
  g_drawn.push_back({"triangle", {x1, y1, x2, y2, x3, y3}, g_colour});
}
void RecordEllipse(float x1, float y1, float x2, float y2, bool outline) {
  g_drawn.push_back({outline ? "outline" : "ellipse", {x1, y1, x2, y2}, g_colour});
}
void RecordRectangle(float x1, float y1, float x2, float y2) {
  g_drawn.push_back({"rectangle", {x1, y1, x2, y2}, g_colour});
}
uint32_t GetColour() { return g_colour; }
void SetColour(uint32_t colour) { g_colour = colour; }

// The size check leaves only this helper, not the calling test, but it keeps the loop from reading
// past the shorter list.
void ExpectAt(const std::vector<float>& at, std::vector<float> want) {
  ASSERT_EQ(at.size(), want.size());
  for (size_t i = 0; i < at.size(); ++i) EXPECT_NEAR(at[i], want[i], 1e-3) << "coordinate " << i;
}

// Red sits in the low byte, so Rgb(128, 230, 128) is 0x80E680. Components must stay within 0 to
// 255, or their bits run into the next colour.
constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return r | g << 8 | b << 16; }

class PhysicsDebugDrawTest : public PhysicsGame {
 protected:
  void SetUp() override {
    PhysicsGame::SetUp();
    g_drawn.clear();
    // None of the expected drawing colours has this value, so a colour left behind cannot pass for
    // a restored one.
    g_colour = kBefore;
    PhysicsDrawPrimitives recorder;
    recorder.line = RecordLine;
    recorder.triangle = RecordTriangle;
    recorder.ellipse = RecordEllipse;
    recorder.rectangle = RecordRectangle;
    recorder.getColour = GetColour;
    recorder.setColour = SetColour;
    Physics_SetDrawPrimitives(&recorder);
  }
  void TearDown() override {
    Physics_SetDrawPrimitives(nullptr);
    PhysicsGame::TearDown();
  }
  int Count(const std::string& op) const {
    int n = 0;
    for (const Drawn& d : g_drawn) n += d.op == op;
    return n;
  }
  static constexpr uint32_t kBefore = 0x123456;
};

TEST_F(PhysicsDebugDrawTest, ScriptFlagsSelectTheLibrarysFlags) {
  // The script's bits are not the library's: 0x4, centres of mass, becomes 0x10, and 0x8, bounding
  // boxes, becomes 0x4. Bits without a counterpart drop out, so 0x4F, the five mapped bits
  // together, gives 0x1F just as all 32 bits do.
  struct Case {
    uint32_t script, library;
  } cases[] = {{0x1, 0x1},  {0x2, 0x2},  {0x4, 0x10}, {0x8, 0x4},         {0x40, 0x8},
               {0x10, 0x0}, {0x20, 0x0}, {0x80, 0x0}, {0xFFFFFFFF, 0x1F}, {0x4F, 0x1F}};
  for (const Case& c : cases) EXPECT_EQ(CPhysicsWorld::DebugDrawFlags(c.script), c.library) << c.script;
}

TEST_F(PhysicsDebugDrawTest, ColourComponentsTimes256HeldBelow256) {
  // 0.9 times 256 is 230.4 and is cut to 230; 1.0 would give 256, which does not fit a byte, and
  // is held at 255. Negative and NaN components become 0.
  struct Case {
    float r, g, b;
    uint32_t want;
  } cases[] = {{0.5f, 0.9f, 0.5f, Rgb(128, 230, 128)},
               {0.9f, 0.7f, 0.7f, Rgb(230, 179, 179)},
               {1.0f, 1.0f, 1.0f, Rgb(255, 255, 255)},  // white stays white
               {0.0f, -1.0f, NAN, Rgb(0, 0, 0)},
               {2.0f, 0.999f, 0.25f, Rgb(255, 255, 64)}};
  for (const Case& c : cases)
    EXPECT_EQ(CPhysicsDebugRender::TranslateColour(b2Color(c.r, c.g, c.b)), c.want) << c.r << " " << c.g;
}

TEST_F(PhysicsDebugDrawTest, ATransformIsARedAndABlueLineOfPointFourMetres) {
  // Two scales show that the axis length is fixed in metres: at 0.1 m per pixel the red line runs
  // from (10, 20) to (14, 20), at 0.05 from (20, 40) to (28, 40).
  for (float scale : {0.1f, 0.05f}) {
    g_drawn.clear();
    World()->SetScale(scale);
    CPhysicsDebugRender render(World());
    render.DrawTransform(b2Transform(b2Vec2(1, 2), b2Rot(0)));
    ASSERT_EQ(g_drawn.size(), 2u);
    const float px = 1 / scale;
    EXPECT_EQ(g_drawn[0].colour, 255u);
    ExpectAt(g_drawn[0].at, {px, 2 * px, 1.4f * px, 2 * px});
    EXPECT_EQ(g_drawn[1].colour, 0xFF0000u);
    ExpectAt(g_drawn[1].at, {px, 2 * px, px, 2.4f * px});
    EXPECT_EQ(g_colour, kBefore);
  }
}

TEST_F(PhysicsDebugDrawTest, TheWorldInTheLibrarysColoursAndTheColourPutBack) {
  CInstance* ground = Add(kGround, 320, 400);
  CInstance* box = Add(kBox, 100, 100);
  (void)ground;
  (void)box;
  ASSERT_EQ(Call(F_PhysicsWorldDrawDebug, {1}), "");
  // Two boxes of two filled triangles each: the static ground, the awake box.
  ASSERT_EQ(Count("triangle"), 4);
  int staticColour = 0, dynamicColour = 0;
  // Looks at every recorded operation, not just the triangles, so exactly two records per body may
  // carry its colour.
  for (const Drawn& d : g_drawn) {
    staticColour += d.colour == Rgb(128, 230, 128);
    dynamicColour += d.colour == Rgb(230, 179, 179);
  }
  EXPECT_EQ(staticColour, 2);
  EXPECT_EQ(dynamicColour, 2);
  EXPECT_EQ(g_colour, kBefore);
  // Flags the library's drawing knows nothing of draw nothing.
  for (double flags : {0.0, 16.0, 32.0}) {
    g_drawn.clear();
    ASSERT_EQ(Call(F_PhysicsWorldDrawDebug, {flags}), "");
    EXPECT_TRUE(g_drawn.empty()) << flags;
  }
  // Centres of mass, bounding boxes and everything.
  ASSERT_EQ(Call(F_PhysicsWorldDrawDebug, {4}), "");
  // The list needs no clearing before this pass, since the one with flag 32 left it empty.
  EXPECT_EQ(Count("line"), 4);  // two axes per body
  g_drawn.clear();
  ASSERT_EQ(Call(F_PhysicsWorldDrawDebug, {0x4F}), "");
  // Four triangles and four axis lines already make 8, so the remaining flags have to add
  // something.
  EXPECT_GT(g_drawn.size(), 8u);
  EXPECT_EQ(g_colour, kBefore);
}

TEST_F(PhysicsDebugDrawTest, OneBodysShapesAndJointsInTheCurrentColour) {
  CInstance* edge = Add(kA, 100, 100);
  CPhysicsFixture* definition = CPhysicsFixtureFactory::CreateFixture();
  // The definition's own methods take metres, unlike the script built-ins, which scale from
  // pixels.
  definition->SetEdgeShape(0, 0, 2, 0);
  Bind(definition, edge);
  ASSERT_EQ(Call(F_PhysicsDrawDebug, {0}, nullptr, edge), "");
  EXPECT_TRUE(g_drawn.empty());

  CInstance* pivot = Add(kA, 200, 100);
  Bind(BoxDefinition(10, 10, 0), pivot);
  CInstance* box = Add(kA, 200, 150);
  Bind(BoxDefinition(10, 10, 1), box);
  RValue out;
  ASSERT_EQ(Call(F_PhysicsJointRevoluteCreate,
                 {double(pivot->i_id), double(box->i_id), 205, 100, 0, 0, 0, 0, 0, 0, 0}, &out),
            "");
  ASSERT_EQ(Call(F_PhysicsDrawDebug, {0}, nullptr, pivot), "");
  ASSERT_EQ(g_drawn.size(), 6u);  // four sides, then the cross
  ExpectAt(g_drawn[0].at, {190, 90, 210, 90});
  // The joint sits at (205, 100) and its cross reaches 2 px each way along both diagonals.
  ExpectAt(g_drawn[4].at, {203, 98, 207, 102});
  ExpectAt(g_drawn[5].at, {203, 102, 207, 98});
  for (const Drawn& d : g_drawn) EXPECT_EQ(d.colour, kBefore);

  g_drawn.clear();
  CInstance* ball = Add(kA, 300, 100);
  CPhysicsFixture* circle = CPhysicsFixtureFactory::CreateFixture();
  circle->SetCircleShape(0.5f);
  Bind(circle, ball);
  ASSERT_EQ(Call(F_PhysicsDrawDebug, {0}, nullptr, ball), "");
  ASSERT_EQ(g_drawn.size(), 1u);
  EXPECT_EQ(g_drawn[0].op, "outline");
  // A radius of 0.5 m at 0.1 m per pixel is 5 px around (300, 100).
  ExpectAt(g_drawn[0].at, {295, 95, 305, 105});
  // No body: nothing; no world: the error.
  g_drawn.clear();
  ASSERT_EQ(Call(F_PhysicsDrawDebug, {0}, nullptr, Add(kPlain, 0, 0)), "");
  EXPECT_TRUE(g_drawn.empty());
  // The pointer is kept and put back below. The checks in between are EXPECT, so a mismatch does
  // not return early and leave the room without its world.
  CPhysicsWorld* world = m_room->m_pPhysicsWorld;
  m_room->m_pPhysicsWorld = nullptr;
  const std::string noWorld = "The current room does not have a physics world representation";
  EXPECT_EQ(Call(F_PhysicsDrawDebug, {0}, nullptr, ball), noWorld);
  EXPECT_EQ(Call(F_PhysicsWorldDrawDebug, {1}), noWorld);
  m_room->m_pPhysicsWorld = world;
}

}  // namespace
}  // namespace physics_test
