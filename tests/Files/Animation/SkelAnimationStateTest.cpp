// Animation state: timelines posing the skeleton (curves, setup-relative
// values, colours, attachments, draw order, deform), tracks set, mixed,
// emptied and cleared, event keys in order across loop wraps, the backward
// step and listeners that change the state while being told.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Files/Animation/SkelAnimation.h"
#include "Files/Animation/SkelAnimationState.h"
#include "Files/Animation/SkelJson.h"
#include "tests/Files/Animation/SkelFixture.h"

namespace skel {
namespace {

// Checks animation playback against one small skeleton, parsed afresh from this JSON for each
// test. Some tests pose the skeleton by applying an animation's timelines directly at a chosen
// time; the others go through the animation state, where Update moves the time on and Apply then
// poses the skeleton and tells the listener. The listener set at start-up records what it is told
// in a list that the tests filter and compare. The expected numbers all derive from the keys
// written here, so changing a key changes them.
const char* const kJson = R"({
  "skeleton": {"spine": "4.0"},
  "bones": [{"name": "root"}, {"name": "arm", "parent": "root", "x": 5, "rotation": 10, "scaleX": 2}],
  "slots": [{"name": "a", "bone": "root", "attachment": "box"}, {"name": "b", "bone": "arm", "attachment": "box2"}],
  "skins": [{"name": "default", "attachments": {
    "a": {"box": {"type": "boundingbox", "vertexCount": 2, "vertices": [0, 0, 4, 0]},
          "other": {"type": "boundingbox", "vertexCount": 1, "vertices": [1, 1]}},
    "b": {"box2": {"type": "boundingbox", "vertexCount": 1, "vertices": [0, 0]}}}}],
  "events": {"hit": {"int": 7, "float": 1.5, "string": "data"}, "tick": {}},
  "animations": {
    "swing": {
      "bones": {"arm": {
        "rotate": [{"value": 0}, {"time": 1, "value": 90}],
        "translate": [{"time": 0.5, "x": 4, "y": 2, "curve": "stepped"}, {"time": 1, "x": 8, "y": 8}],
        "scale": [{"x": 3, "y": 1}]}},
      "slots": {"a": {"rgba": [{"color": "FF000080"}, {"time": 1, "color": "0000FFFF"}],
                      "attachment": [{"time": 0.5, "name": "other"}]}},
      "deform": {"default": {"a": {"box": [{"offset": 2, "vertices": [2, 2]}]}}},
      "drawOrder": [{"time": 0.5, "offsets": [{"slot": "a", "offset": 1}]}],
      "events": [{"time": 0, "name": "tick"}, {"time": 0.25, "name": "hit", "string": "own"},
                 {"time": 0.75, "name": "hit"}]
    },
    "ease": {"bones": {"arm": {"rotate": [{"value": 0, "curve": [0.5, 0, 0.5, 100]}, {"time": 1, "value": 100}]}}},
    "lift": {"bones": {"root": {"translatey": [{"value": 10}]}}}
  }
})";

// A flat copy of one listener call, so that a test can look at it after the call has returned,
// without holding on to the Event pointer.
struct Fired {
  EventType type;
  int track;
  std::string name, string;
  int intValue;
  float time;
};

class SkelAnimationStateTest : public ::testing::Test {
 protected:
  // Each object is built from the one before: atlas, skeleton data, then the skeleton and the
  // state. The loader and the JSON reader are locals and end with this method, while the data they
  // produced stays in use.
  void SetUp() override {
    atlas = Atlas::Parse(fixture::kAtlas, std::strlen(fixture::kAtlas), "", nullptr, nullptr);
    AtlasAttachmentLoader loader(atlas.get());
    SkeletonJson json(&loader);
    data = json.ReadSkeletonData(kJson, std::strlen(kJson));
    ASSERT_NE(data, nullptr) << json.Error();
    skeleton = std::make_unique<Skeleton>(data.get());
    stateData = std::make_unique<AnimationStateData>(data.get());
    state = std::make_unique<AnimationState>(stateData.get());
    state->listener = [this](AnimationState&, EventType type, int track, const Event* event) {
      Fired f{type, track, "", "", 0, 0};
      // Calls that carry no event keep the empty name and the zeros, so only the type and the
      // track mean anything in them.
      if (event != nullptr)
        f = {type,
             track,
             event->data->name,
             event->hasString ? event->stringValue : event->data->stringValue,
             event->intValue,
             event->time};
      fired.push_back(f);
    };
  }
  // Keeps the order of firing and drops the other notification types, so the tests can compare
  // event keys alone.
  std::vector<Fired> Events() const {
    std::vector<Fired> out;
    for (const Fired& f : fired)
      if (f.type == EventType::Event) out.push_back(f);
    return out;
  }
  // Bones keep their order in the JSON: root is 0, arm is 1.
  Bone& Arm() { return skeleton->bones[1]; }
  const Animation* Find(const char* name) { return data->FindAnimation(name); }

  // Members are destroyed in reverse order, so the state and the skeleton go before the data they
  // were built from. Keep the declarations in this order.
  std::unique_ptr<Atlas> atlas;
  std::unique_ptr<SkeletonData> data;
  std::unique_ptr<Skeleton> skeleton;
  std::unique_ptr<AnimationStateData> stateData;
  std::unique_ptr<AnimationState> state;
  std::vector<Fired> fired;
};

TEST_F(SkelAnimationStateTest, TimelinesPoseRelativeToSetup) {
  struct Case {
    float time;
    float rotation, x, y, scaleX, red, alpha;
    const char* attachment;
    int firstDrawn;  // slot index drawn first
  };
  // Rotation adds to the setup 10, translation to x 5 (stepped until 1 s),
  // scale multiplies the setup 2; colours are absolute.
  const Case cases[] = {
      {0, 10, 5, 0, 6, 1, 128 / 255.f, "box", 0},
      {0.25f, 32.5f, 5, 0, 6, 0.75f, 128 / 255.f + (1 - 128 / 255.f) / 4, "box", 0},
      {0.5f, 55, 9, 2, 6, 0.5f, 128 / 255.f + (1 - 128 / 255.f) / 2, "other", 1},
      {0.75f, 77.5f, 9, 2, 6, 0.25f, 128 / 255.f + (1 - 128 / 255.f) * 3 / 4, "other", 1},
      {3, 100, 13, 8, 6, 0, 1, "other", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time);
    // Without the reset a case would start from the pose of the previous one. The translate,
    // attachment and draw order keys begin at 0.5 s, so the two earlier cases expect setup values
    // there.
    skeleton->SetToSetupPose();
    // At 0.25 s the rotation is 10 + 90 * 0.25 = 32.5. At 0.75 s the stepped key still holds x at
    // 5 + 4 = 9, and at 3 s, past the last key, x stays at 5 + 8 = 13.
    Animation_Apply(*Find("swing"), *skeleton, c.time, {});
    EXPECT_NEAR(Arm().rotation, c.rotation, 1e-4);
    EXPECT_NEAR(Arm().x, c.x, 1e-4);
    EXPECT_NEAR(Arm().y, c.y, 1e-4);
    EXPECT_NEAR(Arm().scaleX, c.scaleX, 1e-4);
    EXPECT_NEAR(skeleton->slots[0].color.r, c.red, 1e-4);
    EXPECT_NEAR(skeleton->slots[0].color.a, c.alpha, 1e-4);
    ASSERT_NE(skeleton->slots[0].attachment, nullptr);
    EXPECT_EQ(skeleton->slots[0].attachment->name, c.attachment);
    // The key moves slot a one place later, which leaves slot b, index 1, to be drawn first.
    EXPECT_EQ(skeleton->drawOrder[0]->data->index, c.firstDrawn);
  }
}

TEST_F(SkelAnimationStateTest, DeformAddsToTheVerticesOfTheShownAttachment) {
  Animation_Apply(*Find("swing"), *skeleton, 0, {});
  // The key's offset 2 skips the first vertex, and its (2, 2) is added to the second, (4, 0),
  // giving (6, 2).
  EXPECT_EQ(skeleton->slots[0].deform, (std::vector<float>{0, 0, 6, 2}));
  // Not applied while the slot shows another attachment.
  skeleton->slots[0].SetAttachment(nullptr);
  // The time stays short of the attachment key at 0.5 s, which would show another attachment in
  // the slot.
  Animation_Apply(*Find("swing"), *skeleton, 0.1f, {});
  EXPECT_TRUE(skeleton->slots[0].deform.empty());
}

TEST_F(SkelAnimationStateTest, BezierCurvesEaseAndStayInsideTheirKeys) {
  const Timeline& rotate = Find("ease")->timelines[0];
  // Control points at mid-time pull the curve flat at both ends.
  EXPECT_NEAR(Timeline_Value(rotate, 0.5f, 0), 50, 0.5);
  // A straight line would give exactly 10 here and 90 at 0.9 s, so these two strict bounds tell
  // the eased curve from a linear one.
  EXPECT_LT(Timeline_Value(rotate, 0.1f, 0), 10);
  EXPECT_GT(Timeline_Value(rotate, 0.9f, 0), 90);
  // Starts below the first key's value 0, so the first sample passes; after that no sample may
  // fall below the one before.
  float previous = -1;
  for (float t = 0; t <= 1.0f; t += 0.05f) {
    const float v = Timeline_Value(rotate, t, 0);
    EXPECT_GE(v, previous);
    previous = v;
  }
}

TEST_F(SkelAnimationStateTest, EventKeysFireOnceInOrderAcrossLoopWraps) {
  state->SetAnimation(0, Find("swing"), true);
  std::vector<std::string> seen;
  for (int step = 0; step < 10; ++step) {  // 0, 0.3, ... 2.7 s: two wraps
    // The first round applies at time 0 without an update, which is what fires the tick key there.
    // The step to 1.2 s crosses the loop's end and fires the second tick; the last step, to 2.7 s,
    // stops short of the hit at 2.75 s.
    if (step > 0) state->Update(0.3f);
    state->Apply(*skeleton);
  }
  std::vector<std::string> want;
  // The time recorded is the key's own place in the animation, not the track's running time, so it
  // repeats in each loop.
  for (const Fired& f : Events()) seen.push_back(f.name + "@" + std::to_string(int(f.time * 100)));
  want = {"tick@0", "hit@25", "hit@75", "tick@0", "hit@25", "hit@75", "tick@0", "hit@25"};
  EXPECT_EQ(seen, want);
  const auto events = Events();
  EXPECT_EQ(events[1].string, "own");   // the key's own string
  EXPECT_EQ(events[2].string, "data");  // else the event's
  EXPECT_EQ(events[1].intValue, 7);
}

TEST_F(SkelAnimationStateTest, OneShotEntriesStopAtTheirEnd) {
  TrackEntry* entry = state->SetAnimation(0, Find("swing"), false);
  state->Update(5);
  state->Apply(*skeleton);
  EXPECT_TRUE(entry->IsComplete());
  // The track has run for 5 s, but without looping the animation time stops at the last key, 1 s.
  EXPECT_FLOAT_EQ(entry->AnimationTime(), 1);
  EXPECT_NEAR(Arm().rotation, 100, 1e-4);
  // Counted after the first apply, which has already fired the keys passed on the way to the end.
  const size_t before = Events().size();
  state->Update(1);
  state->Apply(*skeleton);
  EXPECT_EQ(Events().size(), before);  // nothing fires past the end
}

TEST_F(SkelAnimationStateTest, MixBlendsFromTheOldEntryAndPutsItsPropertiesBack) {
  stateData->SetMix(Find("lift"), Find("swing"), 0.5f);
  state->SetAnimation(0, Find("lift"), true);
  state->Apply(*skeleton);
  // The lift has to be posed first, so that there is a raised bone to blend away from: setup 0
  // plus 10.
  EXPECT_FLOAT_EQ(skeleton->bones[0].y, 10);
  TrackEntry* entry = state->SetAnimation(0, Find("swing"), true);
  ASSERT_NE(entry->mixingFrom, nullptr);
  EXPECT_FLOAT_EQ(entry->mixDuration, 0.5f);
  state->Update(0.25f);
  state->Apply(*skeleton);
  // A quarter of a second into a mix of half a second leaves half of the lift, 10 * 0.5.
  EXPECT_NEAR(skeleton->bones[0].y, 5, 1e-4);  // halfway back to setup
  state->Update(0.5f);
  // The mix time is now 0.75 s, past its 0.5 s, and the update alone lets go of the old entry.
  EXPECT_EQ(entry->mixingFrom, nullptr);
  state->Apply(*skeleton);
  // The swing has no timeline for the root bone, so the 0 shows that the state itself put the
  // lift's property back.
  EXPECT_FLOAT_EQ(skeleton->bones[0].y, 0);
}

TEST_F(SkelAnimationStateTest, ACutResetsWhatTheOldAnimationKeyed) {
  state->SetAnimation(0, Find("lift"), true);
  state->Apply(*skeleton);
  TrackEntry* entry = state->SetAnimation(0, Find("ease"), true);
  // No mix was set for this pair, so the change is immediate and no old entry is kept to blend
  // from.
  EXPECT_EQ(entry->mixingFrom, nullptr);
  state->Apply(*skeleton);
  EXPECT_FLOAT_EQ(skeleton->bones[0].y, 0);
}

TEST_F(SkelAnimationStateTest, EmptyAndClearedTracks) {
  state->SetAnimation(1, Find("lift"), true);
  // The count reaches up to the highest track used, so the unused track 0 is included.
  EXPECT_EQ(state->TrackCount(), 2);
  EXPECT_EQ(state->GetCurrent(0), nullptr);
  state->Apply(*skeleton);
  // An empty animation keys nothing; mixing into it lets the lift fade back to the setup pose over
  // 0.5 s.
  TrackEntry* empty = state->SetEmptyAnimation(1, 0.5f);
  EXPECT_EQ(empty->animation->name, "");
  state->Update(0.25f);
  state->Apply(*skeleton);
  EXPECT_NEAR(skeleton->bones[0].y, 5, 1e-4);
  state->Update(0.5f);
  EXPECT_EQ(state->GetCurrent(1), nullptr);  // mixed out: the track is empty
  state->Apply(*skeleton);
  EXPECT_FLOAT_EQ(skeleton->bones[0].y, 0);

  state->SetAnimation(1, Find("lift"), true);
  // Clearing drops the entry at once, with no mix, and with no track left to play Apply answers
  // false.
  state->ClearTrack(1);
  EXPECT_EQ(state->GetCurrent(1), nullptr);
  EXPECT_FALSE(state->Apply(*skeleton));
  // Bad tracks are refused, not grown into.
  EXPECT_EQ(state->SetAnimation(-1, Find("lift"), true), nullptr);
  // kMaxTracks is itself the first index refused.
  EXPECT_EQ(state->SetAnimation(AnimationState::kMaxTracks, Find("lift"), true), nullptr);
  EXPECT_EQ(state->SetAnimation(0, nullptr, true), nullptr);
  // These pass by returning: neither a negative track nor one past those in use may be touched.
  state->ClearTrack(-1);
  state->ClearTrack(50);
}

TEST_F(SkelAnimationStateTest, StepBackWrapsLoopingEntriesAndFiresNothing) {
  struct Case {
    bool loop;
    float start, back, want;
  };
  const Case cases[] = {
      {true, 0.05f, 4.0f / 30, 1 - (4.0f / 30 - 0.05f)}, {false, 0.05f, 0.1f, 0}, {true, 0.5f, 0.25f, 0.25f}};
  for (const Case& c : cases) {
    // A new entry starts at time 0, so no case inherits the track time of the one before.
    state->SetAnimation(0, Find("swing"), c.loop);
    state->Update(c.start);
    state->Apply(*skeleton);
    // The forward apply fires the tick at 0, so the list is emptied to leave only what the step
    // back would add.
    fired.clear();
    state->StepBack(c.back);
    state->Apply(*skeleton);
    // In the first case 0.05 - 0.1333 falls 0.0833 below zero and wraps to 0.9167; without
    // looping, the second stops at 0 instead.
    EXPECT_NEAR(state->GetCurrent(0)->trackTime, c.want, 1e-5);
    EXPECT_TRUE(Events().empty());
  }
}

TEST_F(SkelAnimationStateTest, ListenersMayChangeTheStateWhileTold) {
  // Replaces the recording listener, so this test checks the tracks and the pose rather than the
  // list.
  state->listener = [this](AnimationState& s, EventType type, int, const Event*) {
    if (type == EventType::Event) {
      // This runs inside Apply, on the very track whose event is being told, so the state must
      // cope with its current entry being replaced under it.
      s.SetAnimation(0, Find("lift"), true);
      s.ClearTrack(2);
    }
  };
  state->SetAnimation(0, Find("swing"), true);
  state->SetAnimation(2, Find("ease"), true);
  state->Apply(*skeleton);  // "tick" at 0 swaps track 0 and clears track 2
  EXPECT_EQ(state->GetCurrent(0)->animation, Find("lift"));
  EXPECT_EQ(state->GetCurrent(2), nullptr);
  // The lift has no event keys, so the listener makes no further change and this apply simply
  // poses the new animation.
  state->Apply(*skeleton);
  EXPECT_FLOAT_EQ(skeleton->bones[0].y, 10);
}

}  // namespace
}  // namespace skel
