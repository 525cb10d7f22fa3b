// Skeleton instances' animation half: frame steps turned into seconds
// (playback speed kinds, wraps both ways, jumps), selecting and mixing, the
// track queries, posing only on change, the warnings of the duration and
// event-frame queries, and event keys delivered as event_data maps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Files/Animation/SkelJson.h"
#include "Files/Base/GameTimer.h"
#include "Files/Code/EventData.h"
#include "Files/Code/GCObjectContainer.h"
#include "Files/DataStructures/DsMap.h"
#include "Files/DataStructures/DsService.h"
#include "Files/Sprite/SkeletonHooks.h"
#include "Files/Sprite/SkeletonInstance.h"
#include "Files/Sprite/Sprite.h"
#include "tests/Files/Code/ValueTestSupport.h"
#include "tests/Files/Sprite/SpriteMaskFixture.h"
#include "tests/common/graphics/CapturedConsole.h"

namespace {

// One 8 x 8 region is enough here: these tests read poses and polygons and draw nothing, so the
// atlas is parsed without texture callbacks.
const char* const kAtlas = "p.png\nsize: 8,8\nbox\n  bounds: 0,0,8,8\n";
// At 30 frames a second "walk" lasts 60 frames, with keys at frames 15, 30 and 45. The first
// "step" key has its own string and the second falls back to the event's. "wave" has timelines but
// no events, "still" has no timelines at all, and "run" has an event but not "step"; the warning
// cases depend on these differences.
const char* const kJson = R"({
  "skeleton": {"spine": "4.0"},
  "bones": [{"name": "root"}, {"name": "arm", "parent": "root", "x": 10}],
  "slots": [{"name": "s", "bone": "arm", "attachment": "box"}],
  "skins": [{"name": "default", "attachments": {"s": {"box": {"width": 8, "height": 8}}}}],
  "events": {"step": {"int": 4, "float": 0.5, "string": "fallback"}, "bare": {}},
  "animations": {
    "walk": {
      "bones": {"arm": {"rotate": [{"value": 0}, {"time": 2, "value": 180}]}},
      "events": [{"time": 0.5, "name": "step", "string": "own"}, {"time": 1, "name": "step"},
                 {"time": 1.5, "name": "bare"}]
    },
    "run": {"bones": {"arm": {"translate": [{"x": 5}]}}, "events": [{"time": 0.2, "name": "bare"}]},
    "wave": {"bones": {"root": {"rotate": [{"value": 0}, {"time": 1.5, "value": 45}]}}},
    "still": {}
  }
})";

// One call of the performOtherEvent hook, copied out of the event_data map. A track of -1 with
// empty strings means the call came without a map.
struct Delivered {
  int subtype;
  std::string name, string;
  double track, integer, floating;
};

// The hooks are lambdas without captures and cannot reach the fixture, so SetUp points this at the
// running test's list.
std::vector<Delivered>* g_delivered = nullptr;
// A made-up address with no object behind it. It must never be dereferenced; the hooks below
// ignore it.
CInstance* const kInstance = reinterpret_cast<CInstance*>(0x1000);
float g_imageSpeed = 1;

// A missing key gives NaN, which equals nothing, so an EXPECT_EQ on the result fails instead of
// passing on a default zero. The map index must name a live map, as the lookup is not checked for
// null.
double MapNumber(int map, const char* key) {
  const QJRValue name(key);
  const MapStore* entry = GetDsMap(map)->Find(&name);
  return entry != nullptr ? entry->m_value.val : std::nan("");
}
// The marker for a missing key differs from the empty string, which is a valid value here: the
// "bare" event is expected to deliver one.
std::string MapText(int map, const char* key) {
  const QJRValue name(key);
  const MapStore* entry = GetDsMap(map)->Find(&name);
  return entry != nullptr ? TextForm(entry->m_value) : "<missing>";
}

// Runs a CSkeletonInstance without a sprite, straight on parsed skeleton data, with the instance
// hooks replaced by recorders. The hooks, frame rate and draw instance are globals, so TearDown
// resets them for the tests that follow.
class SkeletonInstanceAnimationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The loader and the JSON reader live just for this function; the atlas and the data are kept
    // as members because the instance goes on using them.
    atlas = skel::Atlas::Parse(kAtlas, std::strlen(kAtlas), "", nullptr, nullptr);
    skel::AtlasAttachmentLoader loader(atlas.get());
    skel::SkeletonJson json(&loader);
    data = json.ReadSkeletonData(kJson, std::strlen(kJson));
    ASSERT_NE(data, nullptr) << json.Error();
    instance = std::make_unique<CSkeletonInstance>(nullptr);
    // Passes a plain pointer: the fixture keeps ownership of the data, which has to outlive the
    // instance.
    instance->SetupSkeletonData(data.get());
    // One frame is 1/30 s from here on, unless a test sets another rate.
    g_GameTimer.SetFrameRate(30);
    g_delivered = &delivered;
    g_SkeletonInstanceHooks.imageSpeed = [](CInstance*) { return g_imageSpeed; };
    g_SkeletonInstanceHooks.isObjectInstance = [](CInstance*) { return true; };
    g_SkeletonInstanceHooks.performOtherEvent = [](CInstance*, int subtype) {
      // Starts as a call without a map. The map is read during the call because g_EventData goes
      // back to -1 once delivery is over.
      Delivered d{subtype, "", "", -1, 0, 0};
      if (g_EventData >= 0)
        d = {subtype,
             MapText(g_EventData, "name"),
             MapText(g_EventData, "string"),
             MapNumber(g_EventData, "track"),
             MapNumber(g_EventData, "integer"),
             MapNumber(g_EventData, "float")};
      g_delivered->push_back(d);
    };
  }
  void TearDown() override {
    g_SkeletonDrawInstance = nullptr;
    // Removes the recorders before the fixture, and with it the list they write to, is destroyed.
    g_SkeletonInstanceHooks = {};
    g_GameTimer.SetFrameRate(0);
    g_imageSpeed = 1;
  }
  // Requires an animation on track 0, as the current entry is used without a null check.
  float Time() const { return instance->GetAnimationState()->GetCurrent(0)->trackTime; }
  // Place, scale and angle are fixed, so between two calls the frame is the one part of the
  // transform that can change. The result tells whether a new pose was applied.
  bool Pose(float frame, CInstance* who = nullptr, const CSprite* sprite = nullptr) {
    return instance->SetAnimationTransform(frame, 100, 50, 1, 1, 0, who, sprite);
  }
  // Leaves out the animation-update calls, which also go through the hook and would upset the
  // counts of event keys.
  std::vector<Delivered> Events() const {
    std::vector<Delivered> out;
    for (const Delivered& d : delivered)
      if (d.subtype == kOtherAnimationEvent) out.push_back(d);
    return out;
  }

  // Members are destroyed in reverse order, so the instance goes before the data it points to, and
  // the data before the atlas.
  std::unique_ptr<skel::Atlas> atlas;
  std::unique_ptr<skel::SkeletonData> data;
  std::unique_ptr<CSkeletonInstance> instance;
  std::vector<Delivered> delivered;
};

// The JSON names no starting animation; "walk" is expected because it stands first. Tracks without
// an entry, and negative ones, answer with an empty name, false or 0.
TEST_F(SkeletonInstanceAnimationTest, TheFirstAnimationLoopsOnTrackZero) {
  EXPECT_STREQ(instance->GetAnimation(0), "walk");
  EXPECT_TRUE(instance->Looping(0));
  EXPECT_STREQ(instance->GetAnimation(1), "");
  EXPECT_STREQ(instance->GetAnimation(-1), "");
  EXPECT_FALSE(instance->Looping(3));
  // The expected value repeats the float division on purpose: 2 / (1.0f / 30) is a little under
  // 60, so it is not written as 60.
  EXPECT_FLOAT_EQ(instance->FrameCount(nullptr, 0), 2 / (1.0f / 30));
  EXPECT_EQ(instance->FrameCount(nullptr, 1), 0);
}

TEST_F(SkeletonInstanceAnimationTest, FrameStepsBecomeSecondsAtTheSpritesOrTheGamesRate) {
  struct Case {
    int speedType;
    float gameFps, want;
  };
  // Three frames are stepped in both cases. Type 0 uses the sprite's speed of 30, so 3 / 30 = 0.1
  // s; type 1 uses the game's rate of 60, so 3 / 60 = 0.05 s.
  const Case cases[] = {{0, 60, 0.1f}, {1, 60, 0.05f}};
  for (const Case& c : cases) {
    // Gives each case a new instance at time 0. SetUp also puts the rate back to 30, so the case's
    // own rate must be set after it.
    SetUp();
    g_GameTimer.SetFrameRate(c.gameFps);
    CSprite sprite;
    sprite.i_playbackSpeed = 30, sprite.i_playbackSpeedType = c.speedType;
    Pose(10, nullptr, &sprite);
    // Measures the second step alone, leaving out the time added by the first move from frame 0 to
    // 10.
    const float before = Time();
    Pose(13, nullptr, &sprite);
    EXPECT_NEAR(Time() - before, c.want, 1e-5) << "speed type " << c.speedType;
  }
}

TEST_F(SkeletonInstanceAnimationTest, StepsAcrossTheWrapKeepTheirDirection) {
  const float w = 2 / (1.0f / 30);
  EXPECT_FLOAT_EQ(w, 59.999996f);
  Pose(57);  // a jump over half: no direction
  EXPECT_EQ(instance->Direction(), 0);
  // A short step of one frame sets the direction, and the next step, which crosses the wrap, is
  // read by it.
  Pose(58);
  EXPECT_EQ(instance->Direction(), 1);
  float before = Time();
  // The raw step is -56 frames, longer than half the loop. With the direction at 1 it is taken as
  // w + 2 - 58, about 4 frames or 0.133 s forwards.
  Pose(2);  // forwards over the wrap
  EXPECT_NEAR(Time() - before, (1.0f / 30) * (w + 2 - 58), 1e-5);
  EXPECT_FLOAT_EQ(instance->LastFrame(), 2);
  EXPECT_EQ(instance->Direction(), 0);  // the raw step was not shorter than half

  // The step back from 3 to 2 makes the direction -1, ready for the backward crossing.
  Pose(3);
  Pose(2);
  EXPECT_EQ(instance->Direction(), -1);
  // Moves the time near the loop's start without touching the last frame, so that going back 4
  // frames has to pass zero.
  instance->GetAnimationState()->GetCurrent(0)->trackTime = 0.05f;
  Pose(58);  // backwards over the wrap: about 4 frames back
  // 0.05 s minus 4 frames (0.1333 s) is -0.0833 s, which wraps to 2 - 0.0833 = 1.9167 s.
  EXPECT_NEAR(Time(), 2 - (0.05f - 0.05f) - (1.0f / 30) * (w - 56) + 0.05f, 1e-4);
  EXPECT_NEAR(Time(), 1.9167f, 1e-3);
  EXPECT_EQ(instance->Direction(), 0);

  Pose(0);
  Pose(40);  // 0 to 40 of 60: over half
  EXPECT_EQ(instance->Direction(), 0);
}

TEST_F(SkeletonInstanceAnimationTest, PosesOnlyWhenSomethingChanged) {
  EXPECT_TRUE(Pose(5));
  // Bone 1 is "arm"; its rotation is kept to show below that the update with an instance leaves
  // the local pose as it was.
  const float rotation = instance->GetSkeleton()->bones[1].rotation;
  // Same frame, place, scale and angle as the call before, so nothing is posed, and without an
  // instance no event is sent.
  EXPECT_FALSE(Pose(5));
  EXPECT_TRUE(delivered.empty());
  // With an instance the animation update runs and the world transform is
  // recomputed even so.
  instance->GetSkeleton()->bones[1].worldX = -1;
  Pose(5, kInstance);
  ASSERT_EQ(delivered.size(), 1u);
  EXPECT_EQ(delivered[0].subtype, kOtherAnimationUpdate);
  // The skeleton stands at x 100 and the arm 10 to its right. The value replaces the -1 written
  // above, which proves the recompute.
  EXPECT_FLOAT_EQ(instance->GetSkeleton()->bones[1].worldX, 110);
  EXPECT_FLOAT_EQ(instance->GetSkeleton()->bones[1].rotation, rotation);
  // A new place poses again.
  EXPECT_TRUE(instance->SetAnimationTransform(5, 101, 50, 1, 1, 0, nullptr, nullptr));
}

TEST_F(SkeletonInstanceAnimationTest, SelectingWithAndWithoutMix) {
  Pose(10);
  instance->SetAnimationMix("walk", "run", 0.25f);
  // True reports that a mix from the old animation applies: "walk" to "run" has one of 0.25 s. The
  // frame is kept and the instance is not marked dirty.
  EXPECT_TRUE(instance->SelectAnimation("run", true, nullptr));
  EXPECT_FLOAT_EQ(instance->LastFrame(), 10);  // a mix keeps the frame
  EXPECT_FALSE(instance->Dirty());
  // No mix is set from "run" to "wave", so this is a cut: false, back to frame 0 and dirty, so
  // that the next call poses again.
  EXPECT_FALSE(instance->SelectAnimation("wave", false, nullptr));
  EXPECT_FLOAT_EQ(instance->LastFrame(), 0);
  EXPECT_TRUE(instance->Dirty());
  EXPECT_STREQ(instance->GetAnimation(0), "wave");
  // False also stands for a name that is not found, so the result alone does not tell a cut from a
  // failure; the animation on the track shows the difference.
  EXPECT_FALSE(instance->SelectAnimation("missing", true, nullptr));
  EXPECT_STREQ(instance->GetAnimation(0), "wave");
  EXPECT_FALSE(instance->SelectAnimationExt("run", 2, true, nullptr));  // other tracks report false
  EXPECT_STREQ(instance->GetAnimation(2), "run");
  EXPECT_FALSE(instance->SelectAnimationExt(nullptr, 1, true, nullptr));  // a null name only on track 0

  // An instance that does not animate moves the state on a little so the
  // cut takes.
  g_imageSpeed = 0;
  const float before = Time();
  instance->SelectAnimation("walk", true, kInstance);
  EXPECT_EQ(Time(), 0);
  EXPECT_GT(before, -1);

  instance->ClearAnimation(2, false, 0);
  EXPECT_STREQ(instance->GetAnimation(2), "");
  // With a mix time the track is still expected to give an empty name at once, not after the half
  // second.
  instance->ClearAnimation(0, true, 0.5f);
  EXPECT_STREQ(instance->GetAnimation(0), "");
  // Tracks out of range must be ignored; there is no result to check, so returning normally is the
  // whole test.
  instance->ClearAnimation(-1, false, 0);
  instance->ClearAnimation(99, false, 0);
}

TEST_F(SkeletonInstanceAnimationTest, ImageIndexAndFinished) {
  instance->SetImageIndex(0, 45);
  EXPECT_TRUE(instance->Dirty());
  // Frame 45 at 30 frames a second is 1.5 s.
  EXPECT_FLOAT_EQ(Time(), 1.5f);
  EXPECT_FLOAT_EQ(instance->ImageIndex(0), 45);
  instance->SetImageIndex(0, 75);  // wrapped into the 60 frames
  EXPECT_FLOAT_EQ(instance->ImageIndex(0), 15);
  EXPECT_EQ(instance->ImageIndex(4), 0);
  // Setting the index of a track that has no animation must simply do nothing.
  instance->SetImageIndex(4, 3);

  instance->SelectAnimation("wave", false, nullptr);
  EXPECT_FALSE(instance->Finished(0));
  // "wave" lasts 1.5 s and does not loop, so 2 s takes it past its end. An empty track, checked
  // last, does not count as finished.
  instance->GetAnimationState()->Update(2);
  EXPECT_TRUE(instance->Finished(0));
  EXPECT_FALSE(instance->Finished(1));
}

TEST_F(SkeletonInstanceAnimationTest, DurationsFramesAndTheirWarnings) {
  // Collects console output, so the warnings can be compared word for word and their absence
  // checked as well.
  CapturedConsole console;
  EXPECT_FLOAT_EQ(instance->GetDuration("wave"), 1.5f);
  g_GameTimer.SetFrameRate(60);
  EXPECT_EQ(instance->GetFrames("wave"), 90);
  g_GameTimer.SetFrameRate(59.9);
  // 1.5 * 59.9 is 89.85, and the expected 89 shows that the count is cut off, not rounded.
  EXPECT_EQ(instance->GetFrames("wave"), 89);
  EXPECT_TRUE(console.lines.empty());

  g_GameTimer.SetFrameRate(30);
  // The keys at 0.5 s and 1 s become frames 15 and 30, which is why the rate is put back to 30
  // first.
  EXPECT_EQ(instance->GetAnimationEventFrames("walk", "step"), (std::vector<float>{15, 30}));
  struct Case {
    const char* animation;
    const char* event;
    const char* warning;
  };
  // The cases get one stage further each time: no such animation, no timelines, no event timeline,
  // and last an event timeline without that name.
  const Case cases[] = {
      {"nope", "step", "WARNING: Could not find animation \"nope\"\n"},
      {"still", "step", "WARNING: Animation \"still\" has no timelines\n"},
      {"wave", "step", "WARNING: Could not find any events in animation \"wave\"\n"},
      {"run", "step", "WARNING: Could not find event with name \"step\" in animation \"run\"\n"},
  };
  for (const Case& c : cases) {
    console.lines.clear();
    EXPECT_TRUE(instance->GetAnimationEventFrames(c.animation, c.event).empty());
    EXPECT_EQ(console.lines, std::vector<std::string>{c.warning}) << c.animation;
  }
  console.lines.clear();
  EXPECT_EQ(instance->GetDuration("nope"), 0);
  EXPECT_EQ(instance->GetFrames("nope"), 0);
  // GetDuration and GetFrames each warn once about the unknown name and give 0.
  EXPECT_EQ(console.lines.size(), 2u);
}

TEST_F(SkeletonInstanceAnimationTest, EventKeysReachTheDrawInstanceAsMaps) {
  Pose(0);  // keys fire only while an instance is being drawn
  EXPECT_TRUE(Events().empty());
  g_SkeletonDrawInstance = kInstance;
  // 80 steps of 1/30 s play 2.67 s. The keys at frames 15, 30, 45 and, after the wrap, 75 fall
  // inside, which makes the four events expected below. Pose gets no instance here; the events go
  // out for g_SkeletonDrawInstance.
  for (int frame = 1; frame <= 80; ++frame) Pose(float(frame % 60));  // 20 frames into the second loop
  const auto events = Events();
  // Fatal, because the name and string tables below have four entries and are indexed by event
  // number.
  ASSERT_EQ(events.size(), 4u);
  const std::string names[] = {"step", "step", "bare", "step"};
  const std::string strings[] = {"own", "fallback", "", "own"};
  for (size_t i = 0; i < events.size(); ++i) {
    EXPECT_EQ(events[i].name, names[i]);
    EXPECT_EQ(events[i].string, strings[i]);
    EXPECT_EQ(events[i].track, 0);
  }
  // The key sets no integer or float of its own, so the values come from the event's definition.
  EXPECT_EQ(events[0].integer, 4);
  EXPECT_EQ(events[0].floating, 0.5);
  // The global must not keep the index of a map once its event has been delivered.
  EXPECT_EQ(g_EventData, -1);
}

TEST_F(SkeletonInstanceAnimationTest, CopiesPlayWhatTheSourcePlays) {
  instance->SetAnimationMix("walk", "run", 0.25f);
  instance->SelectAnimationExt("wave", 1, true, nullptr);
  instance->SetDrawCollision(true);
  // Gives each value a setting other than its default, so that a member the copy leaves out would
  // show.
  instance->SetAnimationTransform(12, 30, 40, 2, 2, 15, nullptr, nullptr);
  CSkeletonInstance copy(*instance);
  EXPECT_STREQ(copy.GetAnimation(0), "walk");
  EXPECT_STREQ(copy.GetAnimation(1), "wave");
  EXPECT_TRUE(copy.DrawCollision());
  EXPECT_FLOAT_EQ(
      copy.GetAnimationStateData()->GetMix(data->FindAnimation("walk"), data->FindAnimation("run")), 0.25f);
  // The copy takes over the frame and the transform, while the direction starts at 0 and the dirty
  // mark is not set.
  EXPECT_FLOAT_EQ(copy.LastFrame(), 12);
  EXPECT_FLOAT_EQ(copy.GetSkeleton()->x, 30);
  EXPECT_FLOAT_EQ(copy.GetSkeleton()->scaleX, 2);
  EXPECT_FLOAT_EQ(copy.Angle(), 15);
  EXPECT_EQ(copy.Direction(), 0);
  EXPECT_FALSE(copy.Dirty());
}

TEST_F(SkeletonInstanceAnimationTest, NoSkeletonAnswersNothing) {
  // Neither a sprite nor skeleton data is given, so the queries must give false, an empty name or
  // 0, and the last two calls must return without doing anything.
  CSkeletonInstance empty(nullptr);
  EXPECT_FALSE(empty.SetAnimationTransform(3, 0, 0, 1, 1, 0, nullptr, nullptr));
  EXPECT_FALSE(empty.SelectAnimation("walk", true, nullptr));
  EXPECT_STREQ(empty.GetAnimation(0), "");
  EXPECT_EQ(empty.FrameCount(nullptr, 0), 0);
  empty.ClearAnimation(0, true, 1);
  empty.SetImageIndex(0, 3);
}

}  // namespace

namespace {

// Three bounding boxes on the root: a 100 x 10 bar, a thin diagonal sliver
// and a small square (data y up: the bar spans y 0..10 above the origin).
const char* const kBoxesJson = R"({
  "skeleton": {"spine": "4.0"},
  "bones": [{"name": "root"}],
  "slots": [{"name": "bar", "bone": "root", "attachment": "bar"},
            {"name": "sliver", "bone": "root", "attachment": "sliver"},
            {"name": "dot", "bone": "root", "attachment": "dot"}],
  "skins": [{"name": "default", "attachments": {
    "bar": {"bar": {"type": "boundingbox", "vertexCount": 4, "vertices": [0, 0, 100, 0, 100, 10, 0, 10]}},
    "sliver": {"sliver": {"type": "boundingbox", "vertexCount": 3, "vertices": [200, 0, 260, -60, 261, -60]}},
    "dot": {"dot": {"type": "boundingbox", "vertexCount": 4, "vertices": [400, 0, 402, 0, 402, 2, 400, 2]}}}}]
})";

// Like the fixture above but on the three-polygon skeleton and without hooks, since the tests here
// pass no game instance.
class SkeletonBoundsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    atlas = skel::Atlas::Parse(kAtlas, std::strlen(kAtlas), "", nullptr, nullptr);
    skel::AtlasAttachmentLoader loader(atlas.get());
    skel::SkeletonJson json(&loader);
    data = json.ReadSkeletonData(kBoxesJson, std::strlen(kBoxesJson));
    ASSERT_NE(data, nullptr) << json.Error();
    instance = std::make_unique<CSkeletonInstance>(nullptr);
    instance->SetupSkeletonData(data.get());
  }
  std::unique_ptr<skel::Atlas> atlas;
  std::unique_ptr<skel::SkeletonData> data;
  std::unique_ptr<CSkeletonInstance> instance;
};

TEST_F(SkeletonBoundsTest, TheInstanceAngleTurnsThePolygons) {
  instance->SetAnimationTransform(0, 0, 0, 1, 1, 0, nullptr, nullptr);
  std::vector<float> bar;
  ASSERT_TRUE(instance->GetBoundingBoxAttachment(0, nullptr, nullptr, &bar));
  // Screen y grows down: the bar lies 0..10 above the origin.
  const auto extent = [](const std::vector<float>& p, int axis) {
    // Points are stored as x, y pairs, so axis 0 walks the x values and axis 1 the y values. The
    // list must hold at least one point.
    float lo = p[size_t(axis)], hi = lo;
    for (size_t i = size_t(axis); i < p.size(); i += 2) lo = std::min(lo, p[i]), hi = std::max(hi, p[i]);
    return hi - lo;
  };
  EXPECT_NEAR(extent(bar, 0), 100, 1e-3);
  EXPECT_NEAR(extent(bar, 1), 10, 1e-3);
  instance->SetAnimationTransform(0, 0, 0, 1, 1, 90, nullptr, nullptr);
  // The same vector is passed again. Its old points must be replaced: if the new ones were added
  // to them, both extents would be near 100.
  ASSERT_TRUE(instance->GetBoundingBoxAttachment(0, nullptr, nullptr, &bar));
  EXPECT_NEAR(extent(bar, 0), 10, 1e-3);
  EXPECT_NEAR(extent(bar, 1), 100, 1e-3);

  std::string name;
  int count = 0;
  EXPECT_EQ(instance->GetNumBoundingBoxAttachments(), 3);
  // Outputs that are not wanted may be null: here the points, in the calls above the name and the
  // count.
  ASSERT_TRUE(instance->GetBoundingBoxAttachment(1, &name, &count, nullptr));
  EXPECT_EQ(name, "sliver");
  EXPECT_EQ(count, 3);
  // Indices past the last box and below zero are refused with false.
  EXPECT_FALSE(instance->GetBoundingBoxAttachment(5, &name, &count, nullptr));
  EXPECT_FALSE(instance->GetBoundingBoxAttachment(-1, &name, &count, nullptr));
}

TEST_F(SkeletonBoundsTest, RectanglesPointsLinesAndOtherSkeletons) {
  struct Case {
    const char* what;
    float x1, y1, x2, y2;
    bool hits;
  };
  // Screen coordinates: the sliver runs from (200, 0) up-right to (260, 60)
  // above the origin, so y is negated.
  const Case rectangles[] = {
      {"diagonal crosses the sliver", 200, -60, 262, 0, true},
      {"around the dot, off its diagonal", 395, -10, 410, 5, false},
      {"inside the bar", 10, -8, 20, -2, false},
      {"crossing the bar's edge", 90, -5, 110, 5, true},
      {"nowhere", 500, 500, 600, 600, false},
  };
  // Lying inside is not a hit by itself. The rectangle within the bar and the one around the dot
  // meet no polygon edge, so both are expected to give false.
  for (const Case& c : rectangles)
    EXPECT_EQ(instance->RectangleCollision(0, 0, 0, 1, 1, 0, c.x1, c.y1, c.x2, c.y2), c.hits) << c.what;
  // The bar covers screen y -10 to 0, so (50, -5) is inside it and (50, 5) lies below.
  EXPECT_TRUE(instance->PointCollision(0, 0, 0, 1, 1, 0, 50, -5));
  EXPECT_FALSE(instance->PointCollision(0, 0, 0, 1, 1, 0, 50, 5));
  EXPECT_TRUE(instance->LineCollision(0, 0, 0, 1, 1, 0, 50, -20, 50, 20));

  // A second skeleton moved so that its dot lies wholly inside this one's
  // bar and its other polygons touch nothing: no edge crosses.
  CSkeletonInstance other(nullptr);
  other.SetupSkeletonData(data.get());
  // Moved by (-390, -3) the dot covers x 10 to 12 and y -5 to -3, within the bar.
  EXPECT_FALSE(instance->SkeletonCollision(0, 0, 0, 1, 1, 0, other, 0, -390, -3, 1, 1, 0));  // dot inside bar
  // Moved by 50, the two bars overlap from x 50 to 100.
  EXPECT_TRUE(instance->SkeletonCollision(0, 0, 0, 1, 1, 0, other, 0, 50, 0, 1, 1, 0));
}

}  // namespace

namespace {

// Two overlapping 8 x 8 regions ("s" over "t" in draw order) and a bounding
// box wound so that its inside is on the test's side.
const char* const kSlotsJson = R"({
  "skeleton": {"spine": "4.0"},
  "bones": [{"name": "root"}],
  "slots": [{"name": "t", "bone": "root", "attachment": "box"},
            {"name": "s", "bone": "root", "attachment": "box"},
            {"name": "hit", "bone": "root", "attachment": "area"}],
  "skins": [{"name": "default", "attachments": {
    "t": {"box": {"width": 8, "height": 8, "x": 2}},
    "s": {"box": {"width": 8, "height": 8}},
    "hit": {"area": {"type": "boundingbox", "vertexCount": 4, "vertices": [-20, -20, 20, -20, 20, 20, -20, 20]}}}}]
})";

// The expected lists run against the slot order of the JSON: "hit" is the last slot, drawn on top,
// and so comes first.
TEST(SkeletonSlotsAtPoint, TopmostFirstAndOnlyThoseUnderThePoint) {
  auto atlas = skel::Atlas::Parse(kAtlas, std::strlen(kAtlas), "", nullptr, nullptr);
  skel::AtlasAttachmentLoader loader(atlas.get());
  skel::SkeletonJson json(&loader);
  auto data = json.ReadSkeletonData(kSlotsJson, std::strlen(kSlotsJson));
  ASSERT_NE(data, nullptr) << json.Error();
  CSkeletonInstance instance(nullptr);
  instance.SetupSkeletonData(data.get());
  instance.SetAnimationTransform(0, 100, 100, 1, 1, 0, nullptr, nullptr);
  struct Case {
    float x, y;
    std::vector<std::string> slots;
  };
  // Regions are centred on their x: "s" spans 96..104, "t" 98..106.
  const Case cases[] = {
      {101, 101, {"hit", "s", "t"}}, {97, 101, {"hit", "s"}}, {105, 99, {"hit", "t"}},
      {110, 110, {"hit"}},           {150, 150, {}},
  };
  // At x 105 "s" has ended at 104 while "t" still reaches 106. (110, 110) is inside the 80 to 120
  // box alone, and (150, 150) is outside everything.
  for (const Case& c : cases) EXPECT_EQ(instance.SlotsAtPoint(c.x, c.y), c.slots) << c.x << "," << c.y;
}

}  // namespace

namespace {

// The bar spans screen x 0..100 and y -10..0 with the skeleton at the origin.
TEST_F(SkeletonBoundsTest, EllipsesCountOnlyPixelsInsideTheEllipseAndAPolygon) {
  struct Case {
    const char* what;
    float xscale;
    tagQJRECT ellipse;
    bool hits;
  };
  const Case cases[] = {
      {"inside the bar", 1, {40, -8, 60, -2}, true},
      {"past the bar's end", 1, {110, -8, 130, -2}, false},
      // The ellipse's box overlaps the bar's corner; the ellipse does not.
      {"box over the corner only", 1, {98, -40, 140, -8}, false},
      {"reached once the skeleton is wider", 2, {140, -8, 160, -2}, true},
      {"not reached unscaled", 1, {140, -8, 160, -2}, false},
      {"empty range", 1, {1000, 1000, 1010, 1010}, false},
  };
  // In the corner case the ellipse has centre (119, -24) and radii 21 and 16. The bar's nearest
  // corner (100, -10) gives 0.82 + 0.77, more than 1, so it is outside. A scale of 2 stretches the
  // bar to x 200, which brings 140 to 160 within reach.
  for (const Case& c : cases)
    EXPECT_EQ(instance->EllipseCollision(0, 0, 0, c.xscale, 1, 0, c.ellipse), c.hits) << c.what;
  // The same box given as a rectangle does hit: its left side at x 98 runs down to y -8 and
  // crosses the bar's top edge at -10.
  EXPECT_TRUE(instance->RectangleCollision(0, 0, 0, 1, 1, 0, 98, -40, 140, -8));
}

TEST_F(SkeletonBoundsTest, SpriteMasksCollideWhereASolidPixelLiesInAPolygon) {
  struct Case {
    const char* what;
    std::vector<std::string> mask;
    float x, y, angle;
    bool hits;
  };
  const Case cases[] = {
      {"solid column inside the bar", {"#...", "#...", "#...", "#..."}, 98, -5, 0, true},
      {"solid column past the bar", {"...#", "...#", "...#", "...#"}, 98, -5, 0, false},
      {"transparent over the bar", {"....", "....", "....", "...."}, 50, -5, 0, false},
      // Turned a half turn about its origin the column lands at x - 3.
      {"turned onto the bar", {"...#", "...#", "...#", "...#"}, 102, -2, 180, true},
  };
  // At x 98 the mask's first column is over the bar, which ends at 100, while its fourth is at 101
  // and misses. That the two cases differ shows that pixels decide, not the sprite's box.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::unique_ptr<CSprite> other = sprite_test::DrawnSprite({c.mask});
    // Precise collision makes the mask's pixels count.
    other->i_collisionKind = COLLISION_KIND_PRECISE;
    const float radians = c.angle * 3.1415927f / 180;
    // The offset of the 4 x 4 mask's far corner after the turn. At 0 it is (4, 4), at 180 it is
    // (-4, -4).
    const float ex = 4 * std::cos(radians) + 4 * std::sin(radians),
                ey = 4 * std::cos(radians) - 4 * std::sin(radians);
    // The turned corner can lie left of or above the origin, hence min and max. Two opposite
    // corners bound the mask at 0 and 180 degrees; a slanted angle would need all four.
    const tagQJRECT box{std::min(c.x, c.x + ex), std::min(c.y, c.y + ey), std::max(c.x, c.x + ex),
                        std::max(c.y, c.y + ey)};
    EXPECT_EQ(instance->SpriteCollision(0, 0, 0, 1, 1, 0, other.get(), box, 0, c.x, c.y, 1, 1, c.angle),
              c.hits);
  }
  // A null sprite must count as no hit, whatever box comes with it.
  EXPECT_FALSE(instance->SpriteCollision(0, 0, 0, 1, 1, 0, nullptr, {0, 0, 10, 10}, 0, 0, 0, 1, 1, 0));
}

}  // namespace
