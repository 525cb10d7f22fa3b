// Evaluation nodes: the matrix a node's transform gives, the values a
// node's value sub-tracks write (creation tracks applied once, yielding and
// cleared), what a child takes from its parent, and the keyframe at a head.
#include <cmath>

#include "Files/Sequence/TrackEval.h"
#include "tests/Files/Sequence/TrackTestSupport.h"

namespace {

// Where the matrix takes the point (x, y).
std::pair<float, float> Apply(const qjMatrix& m, float x, float y) {
  return {x * m.m[0] + y * m.m[4] + m.m[12], x * m.m[1] + y * m.m[5] + m.m[13]};
}

qjMatrix Identity() {
  qjMatrix m;
  qjMatrix::SetIdentity(&m);
  return m;
}

TEST(TrackMatrixTest, OriginScaleRotationAndPositionApplyInThatOrder) {
  const struct {
    float x, y, sx, sy, angle, ox, oy;
    float px, py;  // a point
    float wx, wy;  // where it lands
  } cases[] = {
      {0, 0, 2, 2, 0, 5, 0, 5, 0, 0, 0},       // the origin lands on the position
      {0, 0, 2, 2, 0, 5, 0, 6, 0, 2, 0},       // one unit right of it, scaled
      {10, 0, 1, 1, 0, 0, 0, 0, 0, 10, 0},     // position only
      {0, 0, 1, 1, 90, 0, 0, 1, 0, 0, -1},     // +90 turns x towards -y (up on screen)
      {3, 4, 1, 2, 90, 1, 0, 1, 1, 3 + 2, 4},  // (1,1)-(1,0) = (0,1), scaled (0,2), turned (2,0)
  };
  for (const auto& c : cases) {
    qjMatrix m = Identity();
    MultiplyTrackMatrix(m, c.x, c.y, c.sx, c.sy, c.angle, c.ox, c.oy);
    const auto [x, y] = Apply(m, c.px, c.py);
    EXPECT_NEAR(x, c.wx, 1e-5) << c.angle << " " << c.ox;
    EXPECT_NEAR(y, c.wy, 1e-5) << c.angle << " " << c.ox;
  }
  qjMatrix turned = Identity();
  MultiplyTrackMatrix(turned, 0, 0, 1, 1, 90, 0, 0);
  EXPECT_NEAR(turned.m[0], 0, 1e-6);
  EXPECT_FLOAT_EQ(turned.m[1], -1);
  EXPECT_FLOAT_EQ(turned.m[4], 1);
  // It multiplies onto what the matrix held: a node inside a moved parent.
  qjMatrix moved = Identity();
  MultiplyTrackMatrix(moved, 100, 50, 1, 1, 0, 0, 0);
  MultiplyTrackMatrix(moved, 1, 2, 1, 1, 0, 0, 0);
  EXPECT_EQ(Apply(moved, 0, 0), std::make_pair(101.0f, 52.0f));
  // A NaN origin counts as an origin.
  qjMatrix nan = Identity();
  MultiplyTrackMatrix(nan, 7, 8, 1, 1, 0, std::nanf(""), 0);
  EXPECT_TRUE(std::isnan(nan.m[12]));
}

class TrackEvalTest : public TrackTest {
 protected:
  // A value sub-track of `role` holding one constant per channel.
  static CSequenceRealTrack* Sub(CSequenceBaseTrack* owner, int role, std::vector<float> values,
                                 bool creation = false) {
    auto* sub = new CSequenceRealTrack();
    sub->builtinName = role;
    sub->creationTrack = creation;
    auto* map = new ChannelMap<CRealTrackKey>();
    for (size_t c = 0; c < values.size(); ++c) {
      CRealTrackKey* key = RealKey(values[c]);
      key->channel = int(c);
      map->Insert(int(c), key);
    }
    EXPECT_TRUE(sub->keyframeStore->AddKeyframe(0, 100, false, false, map));
    owner->AddTrack(sub);
    return sub;
  }
};

// Sub-tracks are visited from the last one back, so the one added later
// gives its value first.
TEST_F(TrackEvalTest, CreationTracksApplyOnceYieldAndAreClearedByARegularTrack) {
  auto* group = new CSequenceGroupTrack();
  CSequenceRealTrack* creation = Sub(group, TRACK_ROLE_POSITION, {5, 6}, true);
  TrackEval v;
  EvaluateTrack(group, 0, 100, v, 0xFFFFFFFFu);
  EXPECT_EQ(v.posx, 5);
  EXPECT_EQ(v.posy, 6);
  EXPECT_EQ(v.setMask, TrackRoleBit(TRACK_ROLE_POSITION));
  EXPECT_EQ(v.appliedCreation, TrackRoleBit(TRACK_ROLE_POSITION));
  // Applied: the next evaluation leaves it (no mark, no value written).
  v.posx = 0;
  EvaluateTrack(group, 1, 100, v, 0xFFFFFFFFu);
  EXPECT_EQ(v.posx, 0);
  EXPECT_EQ(v.setMask, 0u);
  // A parent that gives the role a value drops the record (keepMask): applied again.
  EvaluateTrack(group, 2, 100, v, ~uint32_t(TrackRoleBit(TRACK_ROLE_POSITION)));
  EXPECT_EQ(v.posx, 5);
  EXPECT_EQ(v.appliedCreation, 0u) << "limited to keepMask at the end too";

  // A regular track of the role visited before the creation track: the
  // creation track yields and records nothing.
  Sub(group, TRACK_ROLE_POSITION, {40, 41});
  TrackEval w;
  EvaluateTrack(group, 0, 100, w, 0xFFFFFFFFu);
  EXPECT_EQ(w.posx, 40);
  EXPECT_EQ(w.appliedCreation, 0u);
  // Visited after it, a regular track clears the record each time.
  auto* other = new CSequenceGroupTrack();
  Sub(other, TRACK_ROLE_POSITION, {40, 41});
  creation->prev = creation->next = nullptr;
  creation->parent = nullptr;
  other->AddTrack(creation);
  TrackEval u;
  EvaluateTrack(other, 0, 100, u, 0xFFFFFFFFu);
  EXPECT_EQ(u.posx, 40) << "the regular track writes last";
  EXPECT_EQ(u.appliedCreation, 0u) << "and clears the record";
}

TEST_F(TrackEvalTest, OriginCreationTracksApplyEveryTimeAndTheOriginStartsFromZero) {
  auto* group = new CSequenceGroupTrack();
  Sub(group, TRACK_ROLE_ORIGIN, {3, 4}, true);
  TrackEval v;
  for (float head : {0.0f, 1.0f, 2.0f}) {
    v.xorigin += 100;  // what a visit without re-evaluation would have added
    EvaluateTrack(group, head, 100, v, 0xFFFFFFFFu);
    EXPECT_EQ(v.xorigin, 3) << head;
    EXPECT_EQ(v.yorigin, 4) << head;
  }
}

TEST_F(TrackEvalTest, RolesWriteTheirValuesOnlyFromTheKindsTheyTake) {
  auto* group = new CSequenceGroupTrack();
  Sub(group, TRACK_ROLE_FALLOFF, {10, 20, 0.5f});
  Sub(group, TRACK_ROLE_IMAGE_INDEX, {3});
  Sub(group, TRACK_ROLE_PARAGRAPH_SPACING, {9});
  Sub(group, TRACK_ROLE_TEXT_CORE_COLOUR, {1});  // a real track cannot give a text colour
  Sub(group, 12, {1});                           // a role without values
  auto* colour = new CSequenceColorTrack();
  colour->builtinName = TRACK_ROLE_BLEND_MULTIPLY;
  ASSERT_TRUE(colour->keyframeStore->AddKeyframe(0, 100, false, false,
                                                 Channels<CColorTrackKey>({{0, ColourKey(0x80FF4000u)}})));
  group->AddTrack(colour);
  auto* disabled = new CSequenceRealTrack();
  disabled->builtinName = TRACK_ROLE_PITCH;
  disabled->SetTag(new TagDisable());
  group->AddTrack(disabled);
  TrackEval v;
  EvaluateTrack(group, 0, 100, v, 0xFFFFFFFFu);
  EXPECT_EQ(v.falloffRef, 10);
  EXPECT_EQ(v.falloffMax, 20);
  EXPECT_EQ(v.falloffFactor, 0.5f);
  EXPECT_EQ(v.imageindex, 3);
  EXPECT_EQ(v.overrides, TRACK_OVERRIDE_IMAGE_INDEX);
  EXPECT_EQ(v.paragraphSpacing, 9);
  EXPECT_EQ(v.lineSpacing, 0) << "a paragraph-spacing track changes nothing else";
  EXPECT_EQ(v.pitch, 1);
  EXPECT_EQ(v.colormultiply[0], 0);  // red: the low byte
  EXPECT_FLOAT_EQ(v.colormultiply[1], float(0x40 / 255.0));
  EXPECT_EQ(v.colormultiply[2], 1);
  EXPECT_FLOAT_EQ(v.colormultiply[3], float(0x80 / 255.0));
  EXPECT_EQ(v.setMask, TrackRoleBit(TRACK_ROLE_FALLOFF) | TrackRoleBit(TRACK_ROLE_IMAGE_INDEX) |
                           TrackRoleBit(TRACK_ROLE_PARAGRAPH_SPACING) |
                           TrackRoleBit(TRACK_ROLE_BLEND_MULTIPLY));
}

TEST(TrackInheritTest, AChildCopiesWhatItLacksAndCombinesWhatItHas) {
  TrackEval parent;
  parent.setMask = TrackRoleBit(TRACK_ROLE_BLEND_MULTIPLY) | TrackRoleBit(TRACK_ROLE_GAIN) |
                   TrackRoleBit(TRACK_ROLE_IMAGE_INDEX) | TrackRoleBit(TRACK_ROLE_BLEND_ADD);
  for (float& f : parent.colormultiply) f = 0.5f;
  for (float& f : parent.coloradd) f = 0.25f;
  parent.gain = 0.5f;
  parent.imageindex = 2;
  TrackEval child;
  child.setMask = TrackRoleBit(TRACK_ROLE_BLEND_MULTIPLY) | TrackRoleBit(TRACK_ROLE_IMAGE_INDEX) |
                  TrackRoleBit(TRACK_ROLE_BLEND_ADD);
  for (float& f : child.colormultiply) f = 0.5f;
  child.coloradd[0] = 0.5f;
  child.imageindex = 3;
  child.gain = 7;
  TrackEval_Inherit(child, parent);
  EXPECT_EQ(child.colormultiply[0], 0.25f) << "multiplied";
  EXPECT_EQ(child.coloradd[0], 0.75f) << "added";
  EXPECT_EQ(child.imageindex, 5) << "added";
  EXPECT_EQ(child.gain, 0.5f) << "copied: the child gave none";
  EXPECT_EQ(child.setMask, parent.setMask);
  EXPECT_EQ(child.pitch, 1) << "a role neither gave stays";
}

TEST_F(TrackTest, TheKeyframeAtAHeadFollowsStretchedKeyframesToTheNextKey) {
  auto& store = *new CKeyFrameStore<CGraphicTrackKey>();
  for (float key : {0.0f, 10.0f, 20.0f})
    store.AddKeyframeCommon(key, 1, true, false, new ChannelMap<CGraphicTrackKey>());
  const struct {
    float head;
    float key;  // -1: none
  } cases[] = {{25, 20}, {15, 10}, {0, 0}, {9.99f, 0}, {-1, -1}, {1000, 20}};
  for (const auto& c : cases) {
    Keyframe<CGraphicTrackKey>* found = store.GetKeyframeAtFrame(c.head, 30);
    EXPECT_EQ(found != nullptr ? found->key : -1.0f, c.key) << c.head;
  }
  EXPECT_EQ((new CKeyFrameStore<CGraphicTrackKey>())->GetKeyframeAtFrame(0, 0), nullptr);
}

}  // namespace
