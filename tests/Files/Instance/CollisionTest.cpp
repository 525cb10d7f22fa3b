/*
 * Checks instance collision from the bounding box up. The first tests fix how a sprite's shape,
 * origin, scale and angle make a box, with compatibility mode on and off; the later ones ask
 * points, rectangles, ellipses, lines and other instances against it. The box stage can refuse
 * early, rotated masks and ellipses then cut away corners, and precise masks are asked through
 * ISpriteMaskTests. Shaped leaves each box dirty, so a test that changes the scale or the mode
 * later must mark it again or recompute it.
 */
#include <cmath>
#include <limits>

#include "Files/Base/Setting.h"
#include "Files/Code/ScriptException.h"
#include "Files/Instance/SeparatingAxis.h"
#include "Files/Instance/SpriteMaskTests.h"
#include "Files/Sprite/NineSlice.h"
#include "Files/Option/Option.h"
#include "InstanceTestSupport.h"

namespace instance_test {
namespace {

// These numbers go straight into a sprite's collisionKind, so they must stay the ones the
// collision code tells apart.
enum : int { kMaskBox = 0, kMaskPrecise = 1, kMaskRotated = 2 };
constexpr int kShapeSprite = 20;

// Right and bottom name the last pixel inside, so 0 to 9 makes a box 10 wide when compatibility
// mode is off.
sprite_test::SpriteShape Shape(float left, float top, float right, float bottom, int xorigin = 0,
                               int yorigin = 0, int kind = kMaskBox, int frames = 1) {
  sprite_test::SpriteShape sprite;
  sprite.frames = frames;
  sprite.bbox = {left, top, right, bottom};
  sprite.xorigin = xorigin;
  sprite.yorigin = yorigin;
  sprite.collisionKind = kind;
  return sprite;
}

void ExpectBox(const CInstance* instance, float left, float top, float right, float bottom) {
  EXPECT_FLOAT_EQ(instance->i_bbox.left, left);
  EXPECT_FLOAT_EQ(instance->i_bbox.top, top);
  EXPECT_FLOAT_EQ(instance->i_bbox.right, right);
  EXPECT_FLOAT_EQ(instance->i_bbox.bottom, bottom);
}

class CollisionTest : public InstanceTest {
 protected:
  // An instance of the sprite-less object colliding with `sprite` (filed
  // under its own sprite index so several shapes can coexist).
  CInstance* Shaped(const sprite_test::SpriteShape& sprite, float x, float y, float angle = 0,
                    float xscale = 1, int index = -1) {
    // The sprite index and the instance id both count on from m_made: with nothing made yet they
    // are 20 and 100001.
    if (index < 0) index = kShapeSprite + static_cast<int>(m_made.size());
    sprite_test::PutSprite(index, sprite);
    CInstance* instance = Make(kOther, x, y, 100001 + static_cast<int>(m_made.size()));
    instance->i_spriteindex = index;
    instance->i_imageangle = angle;
    instance->i_imagescalex = xscale;
    // The fields above are written directly, which does not by itself tell the instance that its
    // box is out of date.
    instance->MarkBoxDirty();
    return instance;
  }
};

TEST_F(CollisionTest, BoundingBoxTable) {
  struct Case {
    const char* name;
    sprite_test::SpriteShape sprite;
    float x, y, angle, xscale;
    bool compatible;
    InstanceBox expected;
  };
  // Straight with origin: left is 50.4 - 3 + 2 = 49.4 and right is 50.4 - 3 + 9 + 1 = 57.4, the 1
  // making the last pixel count whole. Snapped, the edges are rounded and that 1 is left out: 49
  // and 56. Mirrored, the offsets -1 and 7 change sign, giving 51 and 43, which must be swapped to
  // keep left below right.
  const Case cases[] = {
      {"angle 90", Shape(0, 0, 9, 4), 100, 100, 90, 1, false, {100, 90, 105, 100}},
      {"angle 90 snapped", Shape(0, 0, 9, 4), 100, 100, 90, 1, true, {100, 90, 104, 99}},
      {"straight with origin",
       Shape(2, 1, 9, 4, 3, 2),
       50.4f,
       20.6f,
       0,
       1,
       false,
       {49.4f, 19.6f, 57.4f, 23.6f}},
      {"straight snapped", Shape(2, 1, 9, 4, 3, 2), 50.4f, 20.6f, 0, 1, true, {49, 20, 56, 23}},
      {"mirrored swaps edges", Shape(2, 1, 9, 4, 3, 2), 50, 20, 0, -1, false, {43, 19, 51, 23}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set before the instance is made, because the box depends on the mode.
    Setting<bool> mode(g_Collision_Compatibility_Mode, c.compatible);
    CInstance* instance = Shaped(c.sprite, c.x, c.y, c.angle, c.xscale);
    instance->Compute_BoundingBox(true);
    ExpectBox(instance, c.expected.left, c.expected.top, c.expected.right, c.expected.bottom);
    EXPECT_FALSE(instance->Is(INSTANCE_BBOX_DIRTY));
  }
}

TEST_F(CollisionTest, BoxWithoutSpriteIsThePositionAndPreciseFlagFollowsTheMask) {
  CInstance* bare = Make(kOther, 7, 8);
  // Set beforehand, so the check below shows that computing the box clears the flag and does not
  // merely leave it alone.
  bare->i_flags |= INSTANCE_PRECISE_MASK;
  bare->Compute_BoundingBox(true);
  ExpectBox(bare, 7, 8, 7, 8);
  EXPECT_FALSE(bare->Is(INSTANCE_PRECISE_MASK));
  CInstance* precise = Shaped(Shape(0, 0, 3, 3, 0, 0, kMaskPrecise), 0, 0);
  precise->Maybe_Compute_BoundingBox(true);
  EXPECT_TRUE(precise->Is(INSTANCE_PRECISE_MASK));
}

TEST_F(CollisionTest, NineSliceSpritesTakeTheirStretchedBox) {
  CInstance* panel = Shaped(Shape(0, 0, 15, 3), 100, 50, 0, 3);
  CSprite* sprite = Sprite_Data(panel->i_spriteindex);
  sprite->i_width = 16;
  sprite->i_height = 4;
  // The pointer is used again after the sprite has it: switching m_enabled below works only if the
  // sprite holds this very object.
  auto* slices = new CNineSliceData();
  slices->m_left = slices->m_right = 4;
  slices->m_enabled = true;
  sprite->Set_NineSliceData(slices);
  panel->Compute_BoundingBox(true);
  ExpectBox(panel, 100, 50, 148, 54);  // the corners keep their size: 16 x 3 is 48 wide
  slices->m_enabled = false;
  panel->Compute_BoundingBox(true);
  ExpectBox(panel, 100, 50, 148, 54);  // plain scaling agrees for the whole box
  // Now the box covers the middle columns, 4 to 11 of 16. Plain scaling by 3 gives 100 + 12 = 112
  // and 100 + 36 = 136. With slices the 4-pixel margins keep their size in the 48-wide panel, so
  // the edges are 104 and 144.
  sprite->i_bbox = {4, 0, 11, 3};
  panel->Compute_BoundingBox(true);
  ExpectBox(panel, 112, 50, 136, 54);
  slices->m_enabled = true;
  panel->Compute_BoundingBox(true);
  ExpectBox(panel, 104, 50, 144, 54);  // inner edges move with the stretched middle
}

TEST_F(CollisionTest, NonFiniteBoxRaisesAndKeepsTheValues) {
  CInstance* instance = Shaped(Shape(0, 0, 9, 9), 0, 0, 0, std::numeric_limits<float>::infinity());
  EXPECT_THROW(instance->Compute_BoundingBox(true), QJKZLException);
  // With errors suppressed the failure is noted in Code_Error_Occured and nothing is thrown; the
  // NaN edges stay in the box.
  g_fSuppressErrors = true;
  instance->i_imagescalex = std::nanf("");
  instance->Compute_BoundingBox(true);
  EXPECT_TRUE(Code_Error_Occured);
  EXPECT_TRUE(std::isnan(instance->i_bbox.left));
  EXPECT_TRUE(std::isnan(instance->i_bbox.right));
}

TEST_F(CollisionTest, PointOnTheRightEdge) {
  for (bool compatible : {false, true}) {
    SCOPED_TRACE(compatible ? "compatibility on" : "compatibility off");
    Setting<bool> mode(g_Collision_Compatibility_Mode, compatible);
    CInstance* instance = Shaped(Shape(0, 0, 9, 9), 10, 10);
    instance->Maybe_Compute_BoundingBox(true);
    // With the mode off the right edge is 20, one past the last pixel, and is excluded. With it on
    // the edge is 19, the last pixel itself, and counts.
    EXPECT_EQ(instance->Collision_Point(instance->i_bbox.right, 15, false), compatible);
    EXPECT_TRUE(instance->Collision_Point(instance->i_bbox.left, 15, false));
    // The point is compared as given in both modes: rounding 9.99 to 10 would wrongly let it in.
    EXPECT_FALSE(instance->Collision_Point(instance->i_bbox.left - 0.01f, 15, false));
  }
}

TEST_F(CollisionTest, BoxOverlapMustSurviveSnapping) {
  // 0-10.3 against 10-20: both snapped edges are 10, so no pixel is shared.
  CInstance* left = Shaped(Shape(0, 0, 9, 9), 0, 0, 0, 1.03f);
  CInstance* right = Shaped(Shape(0, 0, 9, 9), 10, 2);
  EXPECT_FALSE(left->Collision_Instance(right, true));
  // Asked from both sides, since the answer must not depend on which instance runs the test.
  EXPECT_FALSE(right->Collision_Instance(left, true));
  left->i_imagescalex = 1.06f;  // 0-10.6 snaps to 11: one shared pixel column
  left->MarkBoxDirty();
  EXPECT_TRUE(left->Collision_Instance(right, true));
  // The same rule for rectangles.
  EXPECT_FALSE(right->Collision_Rectangle(0, 0, 10.3f, 5, false));
  // 10.6 rounds to 11, past the box's left edge at 10, while the 10.3 above rounds onto that edge.
  EXPECT_TRUE(right->Collision_Rectangle(0, 0, 10.6f, 5, false));
}

TEST_F(CollisionTest, SpriteWithoutFramesNeverCollides) {
  // The shape still has a full box that overlaps every query below, so only the frame count of 0
  // can explain the refusals.
  CInstance* empty = Shaped(Shape(0, 0, 9, 9, 0, 0, kMaskBox, 0), 0, 0);
  CInstance* full = Shaped(Shape(0, 0, 9, 9), 2, 2);
  EXPECT_FALSE(empty->Collision_Point(5, 5, false));
  EXPECT_FALSE(empty->Collision_Rectangle(0, 0, 9, 9, false));
  EXPECT_FALSE(empty->Collision_Ellipse(0, 0, 9, 9, false));
  EXPECT_FALSE(empty->Collision_Line(0, 5, 9, 5, false));
  EXPECT_FALSE(empty->Collision_Instance(full, true));
  EXPECT_FALSE(full->Collision_Instance(empty, true));
}

TEST_F(CollisionTest, MarkedInstancesNeverCollide) {
  CInstance* a = Shaped(Shape(0, 0, 9, 9), 0, 0);
  CInstance* b = Shaped(Shape(0, 0, 9, 9), 2, 2);
  // Shows first that the pair does collide, so the later refusals can only come from the mark.
  EXPECT_TRUE(a->Collision_Instance(b, true));
  EXPECT_FALSE(a->Collision_Instance(a, true));
  b->i_flags |= INSTANCE_MARKED;
  EXPECT_FALSE(a->Collision_Instance(b, true));
  EXPECT_FALSE(b->Collision_Point(5, 5, false));
}

TEST_F(CollisionTest, SeparatingAxesCountTouchingAsOverlap) {
  // At 90 degrees the turned corners are whole numbers, so the shared edge
  // is exact: the box stage would refuse it, the axis test must not.
  CInstance* a = Shaped(Shape(0, 0, 9, 4, 0, 0, kMaskRotated), 100, 100, 90);
  CInstance* b = Shaped(Shape(0, 0, 9, 4, 0, 0, kMaskRotated), 105, 100, 90);
  EXPECT_TRUE(SeparatingAxisCollision(a, b));
  // The dirty mark is not set here: the axis test is expected to follow the position itself and
  // not a stored box. Half a pixel opens a gap between the shapes.
  b->i_x = 105.5f;
  EXPECT_FALSE(SeparatingAxisCollision(a, b));
  // The turned shape spans 100 to 105 x 90 to 100, so this point is exactly on its right edge and
  // counts.
  EXPECT_TRUE(SeparatingAxisCollisionPoint(a, 105, 95));
  EXPECT_FALSE(SeparatingAxisCollisionPoint(a, 105.01f, 95));
}

TEST_F(CollisionTest, RotatedRectangleMaskCutsTheBoxCorners) {
  // A 20x20 square turned 45 degrees about its centre: a diamond whose box
  // corners lie outside it.
  CInstance* diamond = Shaped(Shape(0, 0, 19, 19, 10, 10, kMaskRotated), 100, 100, 45);
  diamond->Maybe_Compute_BoundingBox(true);
  const InstanceBox box = diamond->i_bbox;
  EXPECT_TRUE(diamond->Collision_Point(100, 100, false));
  // The diamond reaches 10 * 1.414, about 14.1, from its centre, and holds points whose x and y
  // distances add up to no more than that. Here each is about 13.1, together 26.3, so the point is
  // in the box but outside the shape.
  EXPECT_FALSE(diamond->Collision_Point(box.left + 1, box.top + 1, false));
  EXPECT_FALSE(diamond->Collision_Rectangle(box.left, box.top, box.left + 3, box.top + 3, false));
  EXPECT_TRUE(diamond->Collision_Rectangle(95, 95, 105, 105, false));
  EXPECT_FALSE(diamond->Collision_Line(box.left, box.top + 3, box.left + 3, box.top, false));
  EXPECT_TRUE(diamond->Collision_Line(box.left, 100, box.right, 100, false));
  EXPECT_FALSE(diamond->Collision_Ellipse(box.left - 2, box.top - 2, box.left + 4, box.top + 4, false));
  // Without the rotated mask the box corner counts.
  CInstance* plain = Shaped(Shape(0, 0, 19, 19, 10, 10), 100, 100, 45);
  EXPECT_TRUE(plain->Collision_Point(box.left + 1, box.top + 1, false));
}

TEST_F(CollisionTest, FlatEllipseIsItsRectangle) {
  CInstance* instance = Shaped(Shape(0, 0, 9, 9), 10, 10);
  // Values outside, on and just inside the edges: the box is 10 to 20 with the mode off and 10 to
  // 19 with it on. It is square, so the same values serve for x and y.
  const float xs[] = {5, 10, 15, 19.9f, 20, 25};
  for (bool compatible : {false, true}) {
    Setting<bool> mode(g_Collision_Compatibility_Mode, compatible);
    // The instance is shared by both modes, so its box has to be computed anew after the switch.
    instance->MarkBoxDirty();
    for (float x : xs) {
      SCOPED_TRACE(testing::Message() << "x " << x << (compatible ? " compatible" : ""));
      // An ellipse without width has a radius of 0, which the usual distance formula would divide
      // by.
      EXPECT_EQ(instance->Collision_Ellipse(x, 0, x, 30, false),
                instance->Collision_Rectangle(x, 0, x, 30, false));
      EXPECT_EQ(instance->Collision_Ellipse(0, x, 30, x, false),
                instance->Collision_Rectangle(0, x, 30, x, false));
    }
  }
}

TEST_F(CollisionTest, EllipseOffACornerMustReachIt) {
  CInstance* instance = Shaped(Shape(0, 0, 9, 9), 10, 10);  // box 10-20
  // Centre beside and above the box; both ellipses' boxes overlap its corner.
  EXPECT_FALSE(instance->Collision_Ellipse(0, 0, 11, 11, false));
  // The corner (10, 10) is about 6.4 from the first ellipse's centre (5.5, 5.5), beyond its radius
  // of 5.5. It is about 4.2 from this one's centre (7, 7), within 7.
  EXPECT_TRUE(instance->Collision_Ellipse(0, 0, 14, 14, false));
  // Centre beside the box but level with it: the box stage decides.
  EXPECT_TRUE(instance->Collision_Ellipse(0, 10, 12, 20, false));
}

TEST_F(CollisionTest, LineClippingAndEdges) {
  CInstance* instance = Shaped(Shape(0, 0, 9, 9), 0, 0);  // box 0-10 exclusive
  EXPECT_TRUE(instance->Collision_Line(-5, 5, 15, 5, false));
  EXPECT_TRUE(instance->Collision_Line(15, 5, -5, 5, false));
  EXPECT_FALSE(instance->Collision_Line(-5, -1, 15, -2, false));
  // Crosses the box's x range only above it.
  EXPECT_FALSE(instance->Collision_Line(-20, -12, 12, -1, false));
  // Slope 24 / 50 = 0.48: the line meets y = 0 at x = 5, inside the box. The one before has slope
  // 11 / 32 and is still at about -1.7 when it reaches x = 10.
  EXPECT_TRUE(instance->Collision_Line(-20, -12, 30, 12, false));
  // Starts exactly on the right edge, which is not part of the box.
  EXPECT_FALSE(instance->Collision_Line(10, 0, 12, 9, false));
  // A vertical segment standing within the margin of the right edge lies in
  // the box: it must not be interpolated (a division by zero).
  EXPECT_TRUE(instance->Collision_Line(9.999995f, -5, 9.999995f, 5, false));
}

// Stands in for the pixel masks: the other queries pass through Point, which keeps the first
// placement and point and returns a preset answer. The default of false makes a hit proof that the
// masks were not asked or were overruled.
class RecordingMasks final : public ISpriteMaskTests {
 public:
  bool Point(const MaskPlacement& at, float x, float y, bool original) override {
    last = at;
    lastX = x;
    lastY = y;
    lastOriginal = original;
    return answer;
  }
  bool Rectangle(const MaskPlacement& at, float x1, float y1, float, float, bool original) override {
    return Point(at, x1, y1, original);
  }
  bool Ellipse(const MaskPlacement& at, float x1, float y1, float, float) override {
    // This query has no flag for original coordinates, so lastOriginal tells nothing after an
    // ellipse.
    return Point(at, x1, y1, true);
  }
  bool Line(const MaskPlacement& at, float x1, float y1, float, float, bool original) override {
    return Point(at, x1, y1, original);
  }
  bool Instances(const MaskPlacement& a, const MaskPlacement&, bool original) override {
    return Point(a, 0, 0, original);
  }
  MaskPlacement last{};
  float lastX = 0, lastY = 0;
  bool lastOriginal = false;
  bool answer = false;
};

TEST_F(CollisionTest, PreciseStageAsksTheMasks) {
  RecordingMasks masks;
  // Registered globally while masks is a local, so it has to be taken out again before the test
  // ends.
  SpriteMaskTests_Set(&masks);
  CInstance* precise = Shaped(Shape(0, 0, 9, 9, 0, 0, kMaskPrecise, 3), 10.4f, 10, 0, 1);
  CInstance* plain = Shaped(Shape(0, 0, 9, 9), 12, 12);
  precise->i_imageindex = 2.7f;
  EXPECT_TRUE(precise->Collision_Point(12.6f, 12, false));  // not precise: masks not asked
  EXPECT_FALSE(precise->Collision_Point(12.6f, 12, true));
  // The image index 2.7 is cut down to frame 2, not rounded to 3, which would be past the last of
  // the three frames.
  EXPECT_EQ(masks.last.frame, 2);
  EXPECT_FLOAT_EQ(masks.last.x, 10.4f);
  EXPECT_FLOAT_EQ(masks.lastX, 12.6f);
  EXPECT_FALSE(masks.lastOriginal);
  EXPECT_FALSE(precise->Collision_Instance(plain, true));
  // One precise instance of the two is enough to bring in the masks, whichever side asks.
  EXPECT_FALSE(plain->Collision_Instance(precise, true));
  masks.answer = true;
  EXPECT_TRUE(precise->Collision_Rectangle(11, 11, 15, 15, true));
  {
    Setting<bool> mode(g_Collision_Compatibility_Mode, true);
    // The box was computed with the mode off and must be rebuilt under the new one.
    precise->MarkBoxDirty();
    EXPECT_TRUE(precise->Collision_Point(12.6f, 12, true));
    EXPECT_TRUE(masks.lastOriginal);
    // In compatibility mode the masks get rounded coordinates: 10.4 becomes 10 and 12.6 becomes
    // 13.
    EXPECT_FLOAT_EQ(masks.last.x, 10);
    EXPECT_FLOAT_EQ(masks.lastX, 13);
  }
  SpriteMaskTests_Set(nullptr);
  // With no masks registered the answer of the box stage stands, even for a precise query.
  EXPECT_TRUE(precise->Collision_Point(12.6f, 12, true));
}

}  // namespace
}  // namespace instance_test
