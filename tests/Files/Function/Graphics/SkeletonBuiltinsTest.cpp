// The skeleton built-ins on an instance whose sprite is a skeleton sprite:
// results without a skeleton, selecting with and without mix, track and
// position queries and their frame arithmetic, event frames.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Files/Animation/SkelScramble.h"
#include "Files/Base/GameTimer.h"
#include "Files/Code/ArrayBuild.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/RefArray.h"
#include "Files/DataStructures/DsList.h"
#include "Files/DataStructures/DsPools.h"
#include "Files/DataStructures/DsService.h"
#include "Files/Function/Graphics/GraphicFunctions.h"
#include "Files/Instance/Instance.h"
#include "Files/Room/LayerManager.h"
#include "Files/Sprite/SkeletonInstance.h"
#include "Files/Sprite/SkeletonSprite.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteTable.h"
#include "tests/Files/Code/ValueTestSupport.h"
#include "tests/Files/Function/Common/BuiltinTestSupport.h"
#include "tests/Files/Sprite/SpriteDrawFixture.h"
#include "tests/Files/Sprite/SpriteTestSupport.h"
#include "tests/common/graphics/CapturedConsole.h"
#include "tools/gamedata/SkeletonWriter.h"

namespace {

// Builds a skeleton sprite in memory and two instances: m_self shows the skeleton, and m_plain
// shows sprite 0, an ordinary bitmap. Running a built-in on m_plain gives its answer without a
// skeleton. Later fixtures in this file derive from this one and add id lookup or collision
// shapes.
class SkeletonBuiltins : public sprite_test::SpriteDrawFixture {
 protected:
  void SetUp() override {
    SpriteDrawFixture::SetUp();
    FINALIZE_Code_Function();
    InitGraphicFunctions();
    // The frame numbers expected below rest on this rate: one frame lasts 1/30 s. TearDown sets it
    // back to 0.
    g_GameTimer.SetFrameRate(30);
    m_bitmap = Load(ThreeFrames());
    gamedata::SkeletonFileSpec files = gamedata::OneRegionSkeleton("hero", 40, 20);
    // The lengths are chosen for the frame arithmetic. "wave" lasts slightly over a second, so
    // 1.001 s at 30 fps is 30.03 frames and cuts down to 30 whole ones. "idle" comes first and is
    // therefore the animation a new skeleton starts with.
    files.animations = {{"idle", "root", 2}, {"wave", "root", 1.001f}, {"jump", "root", 1}};
    std::string json = gamedata::SkeletonJsonText(files), atlas = gamedata::SkeletonAtlasText(files);
    std::vector<uint8_t> jsonBytes(json.begin(), json.end()), atlasBytes(atlas.begin(), atlas.end());
    // CSkeletonSprite is given scrambled text, so both the JSON and the atlas pass through
    // SkelText_Scramble before it is constructed.
    skel::SkelText_Scramble(jsonBytes.data(), jsonBytes.size());
    skel::SkelText_Scramble(atlasBytes.data(), atlasBytes.size());
    m_skeletonIndex = Sprite_AddEmpty();
    CSprite* sprite = Sprite_Data(m_skeletonIndex);
    sprite->i_kind = SPRITE_KIND_SKELETON;
    // The atlas page borrows a page entry of the loaded bitmap, so the skeleton needs no texture
    // of its own. The 40 and 20 are the page size and match the region asked of OneRegionSkeleton.
    sprite->i_skeleton =
        new CSkeletonSprite(jsonBytes.data(), uint32_t(jsonBytes.size()), atlasBytes.data(),
                            uint32_t(atlasBytes.size()), {{m_bitmap->i_pageEntries[1], 40, 20, 0}});
    // Unreadable data would leave later tests comparing the defaults of a sprite without a
    // skeleton, so set-up stops here.
    ASSERT_TRUE(sprite->i_skeleton->HasData());
    m_self = std::make_unique<CInstance>(0.0f, 0.0f, 100001, -1, false);
    m_self->i_spriteindex = m_skeletonIndex;
    m_plain = std::make_unique<CInstance>(0.0f, 0.0f, 100002, -1, false);
    m_plain->i_spriteindex = 0;
  }
  // The instances go before the base fixture's TearDown, because the skeleton m_self holds was
  // made from a sprite of that fixture's table.
  void TearDown() override {
    for (RValue& value : m_kept) FREE_RValue(&value);
    m_kept.clear();
    m_self.reset();
    m_plain.reset();
    g_GameTimer.SetFrameRate(0);
    FINALIZE_Code_Function();
    SpriteDrawFixture::TearDown();
  }
  // Calls the handler through the registry table, with g_pFunction pointing at its entry for the
  // length of the call and restored afterwards. Arguments and result are kept until TearDown. The
  // reference returned lies in m_kept, so it must be read before the next Call, which may move the
  // elements.
  const RValue& Call(const char* name, std::vector<RValue> args, CInstance* self) {
    for (const RValue& value : args) m_kept.push_back(value);
    const int index = Function_FindBuiltin(name);
    EXPECT_GE(index, 0) << name;
    RValue result;
    RValue_SetUndefined(&result);
    RFunction* saved = g_pFunction;
    g_pFunction = &the_functions[index];
    the_functions[index].f_routine(result, self, nullptr, int(args.size()), args.data());
    g_pFunction = saved;
    m_kept.push_back(result);
    return m_kept.back();
  }
  // A null self means m_self, so this helper cannot run a built-in without an instance; tests that
  // need that use Call with nullptr.
  double Real(const char* name, std::vector<RValue> args, CInstance* self = nullptr) {
    return Call(name, std::move(args), self != nullptr ? self : m_self.get()).val;
  }
  std::string Text(const char* name, std::vector<RValue> args) {
    return TextForm(Call(name, std::move(args), m_self.get()));
  }
  // Makes a string value that somebody has to release. Passing it to Call is enough, since Call
  // keeps its arguments for TearDown.
  static RValue S(const char* text) {
    RValue value{};
    QJSetString(&value, text);
    return value;
  }
  static RValue N(double value) { return Number(value); }
  CSkeletonInstance* Skeleton() { return m_self->SkeletonAnimation(); }

  CSprite* m_bitmap = nullptr;
  int m_skeletonIndex = -1;
  std::unique_ptr<CInstance> m_self, m_plain;
  std::vector<RValue> m_kept;
};

TEST_F(SkeletonBuiltins, WithoutASkeletonEachGivesItsDefault) {
  CInstance* plain = m_plain.get();
  // The defaults differ between related built-ins: the short setter answers 0 and the _ext form
  // -1, so one cannot stand in for the other.
  EXPECT_EQ(Real("skeleton_animation_set", {S("idle")}, plain), 0);
  EXPECT_EQ(Real("skeleton_animation_set_ext", {S("idle"), N(0)}, plain), -1);
  EXPECT_EQ(Real("skeleton_animation_get_duration", {S("idle")}, plain), 0);
  EXPECT_EQ(Real("skeleton_animation_get_frames", {S("idle")}, plain), 0);
  EXPECT_EQ(Real("skeleton_animation_get_frame", {N(0)}, plain), -1);
  EXPECT_EQ(Real("skeleton_animation_set_position", {N(0), N(0.5)}, plain), 0);
  EXPECT_EQ(TextForm(Call("skeleton_animation_get", {}, plain)), "");
  EXPECT_EQ(Call("skeleton_animation_is_looping", {N(0)}, plain).Kind(), VALUE_BOOL);
  EXPECT_EQ(Real("skeleton_animation_is_looping", {N(0)}, plain), 0);
  // No event frames is reported as an array holding the single entry -1, not as an empty array.
  const RValue& frames = Call("skeleton_animation_get_event_frames", {S("idle"), S("x")}, plain);
  ASSERT_EQ(frames.Kind(), VALUE_ARRAY);
  ASSERT_EQ(frames.pRefArray->m_length, 1);
  EXPECT_EQ(frames.pRefArray->m_Array[0].val, -1);
  // None of the calls above may have created a skeleton on the plain instance.
  EXPECT_EQ(plain->SkeletonAnimation(), nullptr);
}

TEST_F(SkeletonBuiltins, SettingAnimationsAndReadingTracks) {
  EXPECT_EQ(Text("skeleton_animation_get", {}), "idle");  // the first, made on first use
  // Values other than zero, so that the reset made by the next call can be seen.
  m_self->SetImageIndexExt(7);
  m_self->i_imagedelta = 3;
  EXPECT_EQ(Real("skeleton_animation_set", {S("wave"), N(0)}), 1);
  // No mix: the instance starts the new animation from frame 0.
  EXPECT_EQ(m_self->i_imageindex, 0);
  EXPECT_EQ(m_self->i_imagedelta, 0);
  EXPECT_EQ(Text("skeleton_animation_get", {}), "wave");
  // The 0 passed as the second argument of skeleton_animation_set above turned looping off.
  EXPECT_EQ(Real("skeleton_animation_is_looping", {N(0)}), 0);

  // With a mix time stored for "wave" to "jump", the next switch blends instead of restarting. The
  // index is set to 7 again first, so that keeping it can be told apart from the reset to 0 seen
  // above.
  EXPECT_EQ(Real("skeleton_animation_mix", {S("wave"), S("jump"), N(0.5)}), 1);
  m_self->SetImageIndexExt(7);
  EXPECT_EQ(Real("skeleton_animation_set_ext", {S("jump"), N(0), N(1)}), 1);
  EXPECT_EQ(m_self->i_imageindex, 7);  // mixed in: the frame stays

  // Track 2 is set without a loop argument and is expected to loop; track 0 keeps "jump" beside
  // it.
  EXPECT_EQ(Real("skeleton_animation_set_ext", {S("idle"), N(2)}), 1);
  EXPECT_EQ(Text("skeleton_animation_get_ext", {N(2)}), "idle");
  EXPECT_EQ(Text("skeleton_animation_get_ext", {N(2), N(5)}), "jump");  // two arguments: track 0
  EXPECT_EQ(Real("skeleton_animation_is_looping", {N(2)}), 1);
  EXPECT_EQ(Real("skeleton_animation_clear", {N(2)}), 0);
  EXPECT_EQ(Text("skeleton_animation_get_ext", {N(2)}), "");
  // A track number with nothing on it is accepted with the same answer of 0.
  EXPECT_EQ(Real("skeleton_animation_clear", {N(40), N(1), N(0.5)}), 0);

  EXPECT_FLOAT_EQ(Real("skeleton_animation_get_duration", {S("idle")}), 2);
  // Here "idle" has 60 frames, while FrameCount gives 59 for the same two seconds, so the two
  // counts are not interchangeable.
  EXPECT_EQ(Real("skeleton_animation_get_frames", {S("idle")}), 60);
  EXPECT_EQ(Real("skeleton_collision_draw_set", {N(1)}), 1);
  EXPECT_TRUE(Skeleton()->DrawCollision());
}

TEST_F(SkeletonBuiltins, PositionsPickWholeFramesWithinTheAnimation) {
  // idle: 2 s at 30 fps counts 59 whole frames (2 / (1 / 30) is just under 60).
  const int count = int(Skeleton()->FrameCount(nullptr, 0));
  ASSERT_EQ(count, 59);
  struct Case {
    double position;
    float frame;
  };
  // The position is wrapped into 0..1 before it is scaled and cut to a whole frame. 1.25 and -0.75
  // both become 0.25, and 59 * 0.25 = 14.75 gives frame 14. 0.99999 gives 58.999 and so the last
  // frame, 58. Whole numbers such as 1 and -3 wrap to 0, and NaN also ends at frame 0.
  const Case cases[] = {
      {1.25, float(int(count * 0.25f))},
      {-0.75, float(int(count * 0.25f))},
      {1.0, 0},
      {0.99999, float(count - 1)},
      {-3, 0},
      {std::nan(""), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    EXPECT_EQ(Real("skeleton_animation_set_position", {N(0), N(c.position)}), 0);
    // The frame is compared with a tolerance because it is kept in floating point and need not
    // come back as an exact whole number.
    EXPECT_NEAR(Skeleton()->ImageIndex(0), c.frame, 1e-3);
  }
}

TEST_F(SkeletonBuiltins, FrameAndPositionQueriesPoseFirst) {
  Real("skeleton_animation_set", {S("wave")});  // 1.001 s: 30 whole frames
  EXPECT_EQ(Real("skeleton_animation_set_frame", {N(0), N(29)}), 0);
  EXPECT_NEAR(Real("skeleton_animation_get_frame", {N(0)}), 29, 1e-3);
  // The position is the frame divided by the whole frame count, here 29 / 30.
  EXPECT_NEAR(Real("skeleton_animation_get_position", {N(0)}), 29.0 / 30, 1e-6);
  // The instance's own index moves the skeleton when asked: five frames on
  // from 29, wrapped into the 30.03 the animation lasts.
  m_self->SetImageIndexExt(5);
  // 29 + 5 = 34 runs past the end, and 34 - 30.03 leaves 3.97. The wrap uses the exact length of
  // the animation, not the 30 whole frames.
  EXPECT_NEAR(Real("skeleton_animation_get_frame", {N(0)}), 34 - 1.001 * 30, 1e-3);
  EXPECT_EQ(Real("skeleton_animation_get_position", {N(3)}), -1);  // no track 3
  EXPECT_EQ(Real("skeleton_animation_is_finished", {N(0)}), 0);

  // An event name that "wave" does not have gives the same single -1 as an instance without a
  // skeleton.
  const RValue& none = Call("skeleton_animation_get_event_frames", {S("wave"), S("step")}, m_self.get());
  ASSERT_EQ(none.pRefArray->m_length, 1);
  EXPECT_EQ(none.pRefArray->m_Array[0].val, -1);
}

TEST_F(SkeletonBuiltins, SkeletonsFollowTheInstancesSpriteAndCopies) {
  CSkeletonInstance* first = Skeleton();
  ASSERT_NE(first, nullptr);
  // A second request returns the same object: the skeleton is created once and then kept by the
  // instance.
  EXPECT_EQ(Skeleton(), first);
  Real("skeleton_animation_set", {S("jump")});
  CInstance copy(0.0f, 0.0f, 100003, -1, false);
  copy.i_spriteindex = m_skeletonIndex;
  // Assign must carry the animation over without sharing the skeleton itself. Two instances
  // holding one skeleton would move each other's pose, so the test checks for a different pointer
  // that plays the same "jump".
  copy.Assign(m_self.get(), false);
  ASSERT_NE(copy.SkeletonAnimation(), nullptr);
  EXPECT_NE(copy.SkeletonAnimation(), first);
  EXPECT_STREQ(copy.SkeletonAnimation()->GetAnimation(0), "jump");
  // Changing to a bitmap sprite drops the skeleton, so the pointer in first must not be used after
  // this line.
  m_self->SetSpriteIndex(0);
  EXPECT_EQ(m_self->SkeletonAnimation(), nullptr);
}

}  // namespace

namespace {

TEST_F(SkeletonBuiltins, SlotsSkinsAndAttachmentsAnswerForMissingNames) {
  // The writer's skeleton: slot "body" showing region "body", skin "default".
  EXPECT_EQ(Real("skeleton_slot_colour_get", {S("nope")}), 4294967295.0);
  // A missing slot still answers as opaque white: all 32 colour bits set, and an alpha of 1.
  EXPECT_EQ(Real("skeleton_slot_alpha_get", {S("nope")}), 1);
  EXPECT_EQ(Real("skeleton_slot_colour_set", {S("body"), N(0x0000FF), N(0.5)}), 1);
  // The colour word comes back with a full alpha byte although the slot's alpha was set to 0.5;
  // the alpha has to be asked for separately.
  EXPECT_EQ(Real("skeleton_slot_color_get", {S("body")}), double(0xFF0000FFu));
  EXPECT_FLOAT_EQ(Real("skeleton_slot_alpha_get", {S("body")}), 0.5f);

  EXPECT_EQ(Text("skeleton_attachment_get", {S("body")}), "body");
  // A number in place of an attachment name empties the slot, and setting the name again brings
  // the attachment back.
  EXPECT_EQ(Real("skeleton_attachment_set", {S("body"), N(-1)}), 1);
  EXPECT_EQ(Text("skeleton_attachment_get", {S("body")}), "");
  EXPECT_EQ(Real("skeleton_attachment_set", {S("body"), S("body")}), 1);
  EXPECT_EQ(Text("skeleton_attachment_get", {S("body")}), "body");
  EXPECT_EQ(Call("skeleton_attachment_exists", {S("body")}, m_self.get()).Kind(), VALUE_BOOL);
  EXPECT_EQ(Real("skeleton_attachment_exists", {S("body")}), 0);  // skins' attachments do not count

  EXPECT_EQ(Text("skeleton_skin_get", {}), "default");
  EXPECT_EQ(Real("skeleton_skin_set", {S("default")}), 1);
  RValue names{};
  CreateArray(&names, 0);
  RValue element = S("default");
  AddRValueToArray(&names, &element);
  // The array holds its own reference to the text, so the local one is released here. The array
  // itself goes to Call as an argument and is released in TearDown.
  FREE_RValue(&element);
  const RValue& skin = Call("skeleton_skin_create", {S("mix"), names}, m_self.get());
  ASSERT_EQ(skin.Kind(), VALUE_OBJECT);
  // The skin reference points into m_kept, but the braces copy it into the argument list before
  // Call can grow that vector. Selecting by name answers 1, whereas selecting by skin object
  // writes no result.
  EXPECT_EQ(Real("skeleton_skin_set", {skin}), -1);  // selected, result unchanged
  EXPECT_EQ(Text("skeleton_skin_get", {}), "mix");
  // The message counts arguments from one, so the number 3 in the second place is reported as
  // argument 2.
  EXPECT_EQ(ErrorOf([&] {
              Call("skeleton_skin_create", {S("x"), N(3)}, m_self.get());
            }),
            "skeleton_skin_create argument 2 incorrect type (number) expecting an Array");

  // Both list built-ins take a sprite index and run here with no instance at all. Sprite 0 is a
  // bitmap, so each raises an error under its own name.
  EXPECT_EQ(ErrorOf([&] {
              Call("skeleton_animation_list", {N(0), N(0)}, nullptr);
            }),
            "skeleton_animation_list: Sprite is not a Skeleton");
  EXPECT_EQ(ErrorOf([&] {
              Call("skeleton_skin_list", {N(0), N(0)}, nullptr);
            }),
            "skeleton_skin_list: Sprite is not a Skeleton");
}

}  // namespace

namespace {

TEST_F(SkeletonBuiltins, BoundsOfASkeletonWithoutBoundingBoxes) {
  EXPECT_EQ(Real("skeleton_get_num_bounds", {}), 0);
  EXPECT_EQ(Real("skeleton_get_num_bounds", {}, m_plain.get()), 0);
  // A valid-looking index, one far too high and a negative one all give the same two entries: a
  // count of 0 and an empty name. Callers therefore get an array of the usual shape for any of
  // them.
  for (double index : {0.0, 5.0, -1.0}) {
    const RValue& bounds = Call("skeleton_get_bounds", {N(index)}, m_self.get());
    ASSERT_EQ(bounds.Kind(), VALUE_ARRAY);
    ASSERT_EQ(bounds.pRefArray->m_length, 2);
    EXPECT_EQ(bounds.pRefArray->m_Array[0].val, 0);
    EXPECT_EQ(TextForm(bounds.pRefArray->m_Array[1]), "");
  }
  // With no bounding boxes the extent is four zeros rather than an inverted or unset range.
  const RValue& box = Call("skeleton_get_minmax", {}, m_self.get());
  ASSERT_EQ(box.pRefArray->m_length, 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(box.pRefArray->m_Array[i].val, 0);
}

}  // namespace

namespace {

// Layers animate a skeleton sprite over its first animation's frames.
TEST_F(SkeletonBuiltins, LayerFrameCountsOfSkeletonSprites) {
  // The expected value repeats the single-precision division on purpose. A float 1/30 is slightly
  // above the true value, so the quotient falls just short of 60 and is cut to 59; a literal 60
  // would fail.
  EXPECT_EQ(_GetSpriteFrames(m_skeletonIndex), int(2 / (1.0f / 30)));  // idle: 2 s at the sprite's 30
  // The sprite's own playback speed decides the count, since the game timer still runs at 30.
  Sprite_Data(m_skeletonIndex)->i_playbackSpeed = 10;
  EXPECT_EQ(_GetSpriteFrames(m_skeletonIndex), int(2 / (1.0f / 10)));
  const int empty = Sprite_AddEmpty();
  Sprite_Data(empty)->i_kind = SPRITE_KIND_SKELETON;
  EXPECT_EQ(_GetSpriteFrames(empty), 1);  // no skeleton data
}

}  // namespace

namespace {

TEST_F(SkeletonBuiltins, FindSlotListsTheSlotsUnderThePoint) {
  // The list is placed in the global table by hand so that the built-in can find it by index. From
  // then on the table owns it, and DestroyDsList at the end frees it; the local pointer must not
  // be deleted as well.
  const int index = thelists.FindFree();
  auto* list = new CDS_List();
  thelists.items[index] = list;
  // Centred on (100, 50), the body covers x 80 to 120 and y 40 to 60. The first query point lies
  // in the middle and the second, at x = 130, is 10 pixels outside.
  m_self->i_x = 100, m_self->i_y = 50;
  Call("skeleton_find_slot", {N(100), N(50), N(index)}, m_self.get());  // the 40 x 20 body, centred
  ASSERT_EQ(list->Size(), 1);
  EXPECT_EQ(TextForm(*list->GetValue(0)), "body");
  Call("skeleton_find_slot", {N(130), N(50), N(index)}, m_self.get());
  EXPECT_EQ(list->Size(), 1);  // nothing more
  // An index with no list behind it raises a script error.
  EXPECT_EQ(ErrorOf([&] {
              Call("skeleton_find_slot", {N(0), N(0), N(index + 50)}, m_self.get());
            }),
            "Data structure with index does not exist.");
  DestroyDsList(index);
}

}  // namespace

namespace {

// Adds both instances to the id map, because draw_skeleton_instance looks its target up by id.
class SkeletonDrawBuiltins : public SkeletonBuiltins {
 protected:
  void SetUp() override {
    SkeletonBuiltins::SetUp();
    m_self->SetID(m_self->i_id, true);
    m_plain->SetID(m_plain->i_id, true);
  }
  // The instances leave the id map before the base TearDown destroys them; otherwise the map would
  // keep pointers to freed objects.
  void TearDown() override {
    m_self->LeaveIdMap();
    m_plain->LeaveIdMap();
    SkeletonBuiltins::TearDown();
  }
  // Vertices of every triangle list drawn since the last call.
  std::vector<BatchVertex> Drawn() {
    std::vector<BatchVertex> all;
    // Type 4 is the triangle list. Requests of other types are left out of the result but are
    // cleared along with the rest, so each call starts the next measurement from nothing.
    for (const VertexRequest& r : backEnd.requests)
      if (r.type == 4) all.insert(all.end(), r.vertices.begin(), r.vertices.end());
    backEnd.requests.clear();
    return all;
  }
  static float Left(const std::vector<BatchVertex>& v) {
    // at(0) throws on an empty list, so callers check that something was drawn before asking for
    // the left edge.
    float x = v.at(0).x;
    for (const BatchVertex& b : v) x = std::min(x, b.x);
    return x;
  }
};

TEST_F(SkeletonDrawBuiltins, EachDrawBuiltinDrawsTheSkeletonWhereAsked) {
  const RValue sprite = N(m_skeletonIndex);
  struct Case {
    const char* name;
    std::vector<RValue> args;
  };
  // After the sprite or instance come the animation, skin, frame, x, y, the two scales, the angle,
  // colour and alpha. All three cases use (100, 50), unit scales and opaque white, so one set of
  // expectations fits them.
  const Case cases[] = {
      {"draw_skeleton",
       {sprite, S("idle"), S("default"), N(0), N(100), N(50), N(1), N(1), N(0), N(0xFFFFFF), N(1)}},
      {"draw_skeleton_time",
       {sprite, S("wave"), S("default"), N(0), N(100), N(50), N(1), N(1), N(0), N(0xFFFFFF), N(1)}},
      {"draw_skeleton_instance",
       {N(m_self->i_id), S("idle"), S("default"), N(0), N(100), N(50), N(1), N(1), N(0), N(0xFFFFFF), N(1)}},
  };
  // Throws away whatever set-up has already sent to the recording back end.
  Drawn();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The draw built-ins write no result, which Real reads as -1; it does not mean that drawing
    // failed.
    EXPECT_EQ(Real(c.name, c.args), -1);
    const std::vector<BatchVertex> v = Drawn();
    ASSERT_EQ(v.size(), 6u);               // one region: two triangles
    EXPECT_NEAR(Left(v), 100 - 20, 0.01);  // the 40-wide region centred on the skeleton
    for (const BatchVertex& b : v) EXPECT_EQ(b.colour, 0xFFFFFFFFu);
  }
}

TEST_F(SkeletonDrawBuiltins, TheColourWordMultipliesTheDrawColourAndAlpha) {
  Drawn();
  Real("draw_skeleton", {N(m_skeletonIndex), S("idle"), S("default"), N(0), N(0), N(0), N(1), N(1), N(0),
                         N(0x0080FF), N(0.5)});
  const std::vector<BatchVertex> v = Drawn();
  ASSERT_FALSE(v.empty());
  // Alpha 0.5 scales 255 to 127.5, cut to 0x7F in the top byte, and the colour 0x0080FF stays as
  // given below it.
  EXPECT_EQ(v[0].colour, 0x7F0080FFu);
}

TEST_F(SkeletonDrawBuiltins, DrawingTheInstancesOwnSpriteKeepsItsPose) {
  // Drawn from the instance whose sprite it is, the instance's own skeleton
  // takes the animation; another instance draws a temporary one.
  Real("draw_skeleton",
       {N(m_skeletonIndex), S("wave"), S("default"), N(0), N(0), N(0), N(1), N(1), N(0), N(0xFFFFFF), N(1)});
  EXPECT_STREQ(Skeleton()->GetAnimation(0), "wave");
  Real("draw_skeleton",
       {N(m_skeletonIndex), S("jump"), S("default"), N(0), N(0), N(0), N(1), N(1), N(0), N(0xFFFFFF), N(1)},
       m_plain.get());
  // Still "wave": drawing "jump" from the plain instance must not touch the skeleton that m_self
  // owns.
  EXPECT_STREQ(Skeleton()->GetAnimation(0), "wave");
}

TEST_F(SkeletonDrawBuiltins, DrawInstanceReadsOnlyTheArgumentsGivenAndSaysWhatIsMissing) {
  CapturedConsole console;
  Drawn();
  struct Case {
    const char* what;
    std::vector<RValue> args;
    const char* line;  // null: none
    size_t vertices;
  };
  // With no arguments the id counts as -1, which no instance has. Failures print one line and draw
  // nothing, and no script error is raised. The last case leaves out everything after the frame,
  // so position, scale, angle, colour and alpha take their defaults.
  const Case cases[] = {
      {"no arguments", {}, "skeleton_draw_instance: could not find specified instance -1\n", 0},
      {"unknown id", {N(987654)}, "skeleton_draw_instance: could not find specified instance 987654\n", 0},
      {"instance without skeleton",
       {N(m_plain->i_id), S("idle")},
       "skeleton_draw_instance: specified instance 100002 does not have skeleton data\n",
       0},
      {"four arguments draw at the origin", {N(m_self->i_id), S("idle"), S("default"), N(0)}, nullptr, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Emptied for each case, so the count below covers this call alone.
    console.lines.clear();
    EXPECT_EQ(Real("draw_skeleton_instance", c.args), -1);
    if (c.line != nullptr) {
      ASSERT_EQ(console.lines.size(), 1u);
      EXPECT_EQ(console.lines[0], c.line);
    } else {
      EXPECT_TRUE(console.lines.empty());
    }
    const std::vector<BatchVertex> v = Drawn();
    EXPECT_EQ(v.size(), c.vertices);
    if (!v.empty()) {
      // At the origin the 40-wide region reaches from -20 to 20.
      EXPECT_NEAR(Left(v), -20, 0.01);
    }
  }
}

// Sprite 0 is a bitmap: each of these skips it quietly, with no error even though most arguments
// are left out.
TEST_F(SkeletonDrawBuiltins, SpritesThatAreNotSkeletonsDrawNothing) {
  Drawn();
  for (const char* name : {"draw_skeleton", "draw_skeleton_time", "draw_skeleton_collision"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Real(name, {N(0), S("idle")}), -1);
    EXPECT_TRUE(Drawn().empty());
  }
}

}  // namespace

namespace {

// A right triangle of bounding box on the root: with the skeleton at
// (100, 100) its corners lie at (100, 100), (200, 100) and (100, 0), so the
// box's top-right corner is outside it.
const char* const kTriangleJson = R"({
  "skeleton": {"spine": "4.0"},
  "bones": [{"name": "root"}],
  "slots": [{"name": "hit", "bone": "root", "attachment": "hit"}],
  "skins": [{"name": "default", "attachments": {"hit": {"hit": {"type": "boundingbox", "vertexCount": 3,
            "vertices": [0, 0, 100, 0, 0, 100]}}}}]
})";

// Adds a sprite whose skeleton has nothing but a bounding-box triangle, and two instances of it:
// m_a at (100, 100), which the tests aim at, and m_b, which is moved against it. A triangle fills
// half of its own box, so the box test and the precise test can be made to disagree.
class SkeletonCollisions : public SkeletonBuiltins {
 protected:
  void SetUp() override {
    SkeletonBuiltins::SetUp();
    std::vector<uint8_t> json(kTriangleJson, kTriangleJson + std::strlen(kTriangleJson));
    // A minimal atlas to go with the JSON; no attachment uses its region, because the only
    // attachment is the bounding box.
    const std::string atlasText = "p.png\nsize: 4,4\nx\n  bounds: 0,0,4,4\n";
    std::vector<uint8_t> atlas(atlasText.begin(), atlasText.end());
    skel::SkelText_Scramble(json.data(), json.size());
    skel::SkelText_Scramble(atlas.data(), atlas.size());
    m_triangle = Sprite_AddEmpty();
    CSprite* sprite = Sprite_Data(m_triangle);
    sprite->i_kind = SPRITE_KIND_SKELETON;
    sprite->i_numFrames = kSkeletonFrameCount;
    // This kind is what makes precise tests use the skeleton's polygon; the collision tests of
    // this fixture depend on it.
    sprite->i_collisionKind = COLLISION_KIND_SKELETON;
    sprite->i_skeleton = new CSkeletonSprite(json.data(), uint32_t(json.size()), atlas.data(),
                                             uint32_t(atlas.size()), {{m_bitmap->i_pageEntries[1], 4, 4, 0}});
    ASSERT_TRUE(sprite->i_skeleton->HasData());
    m_a = Place(100, 100);
    m_b = Place(0, 0);
  }
  void TearDown() override {
    m_a.reset();
    m_b.reset();
    SkeletonBuiltins::TearDown();
  }
  // Each instance gets the next id from 100010 upward, clear of the base fixture's two. The sprite
  // index is written directly to the field, so the box is marked dirty to have it computed again
  // from the triangle.
  std::unique_ptr<CInstance> Place(float x, float y) {
    auto instance = std::make_unique<CInstance>(x, y, 100010 + int(m_placed++), -1, false);
    instance->i_spriteindex = m_triangle;
    instance->MarkBoxDirty();
    return instance;
  }
  // Writing the coordinates directly does not refresh the box, so it is marked dirty here; without
  // that, collisions could be tested at the old place.
  static void MoveTo(CInstance* instance, float x, float y) {
    instance->i_x = x, instance->i_y = y;
    instance->MarkBoxDirty();
  }
  int m_triangle = -1;
  size_t m_placed = 0;
  std::unique_ptr<CInstance> m_a, m_b;
};

TEST_F(SkeletonCollisions, TheBoxAndPreciseTestsFollowTheBoundingBoxPolygon) {
  // The skeleton's y axis points up and the room's points down, so the vertex (0, 100) of an
  // instance at (100, 100) lands at (100, 0). The box therefore extends above the instance, from y
  // = 0 to 100.
  m_a->Maybe_Compute_BoundingBox(false);
  EXPECT_NEAR(m_a->i_bbox.left, 100, 1e-3);
  EXPECT_NEAR(m_a->i_bbox.top, 0, 1e-3);
  EXPECT_NEAR(m_a->i_bbox.right, 200, 1e-3);
  EXPECT_NEAR(m_a->i_bbox.bottom, 100, 1e-3);
  EXPECT_TRUE(m_a->UseSkeletonCollision());
  struct Case {
    const char* what;
    float x, y;
    bool precise, hits;
  };
  for (const Case& c : {Case{"inside the triangle", 110, 90, true, true},
                        Case{"in the box, off the triangle", 190, 10, true, false},
                        Case{"the box alone answers imprecise tests", 190, 10, false, true}}) {
    SCOPED_TRACE(c.what);
    // The hypotenuse follows y = x - 100, with the inside below it on screen. At x = 110 it lies
    // at y = 10, so (110, 90) is inside; at x = 190 it lies at 90, so (190, 10) is in the box but
    // off the triangle.
    EXPECT_EQ(m_a->Collision_Point(c.x, c.y, c.precise), c.hits);
    // A small ellipse around the same point must agree with the point test, also when it lies
    // wholly inside the polygon, which is where rectangles behave differently.
    EXPECT_EQ(m_a->Collision_Ellipse(c.x - 3, c.y - 3, c.x + 3, c.y + 3, c.precise), c.hits);
  }
  // Rectangles collide through the polygon's edges: one across the
  // hypotenuse does, one wholly inside the triangle does not.
  EXPECT_TRUE(m_a->Collision_Rectangle(145, 45, 155, 55, true));
  EXPECT_FALSE(m_a->Collision_Rectangle(110, 86, 114, 90, true));
  // The same rectangle is tried twice in the empty corner of the box: the precise test misses and
  // the box test hits.
  EXPECT_FALSE(m_a->Collision_Rectangle(186, 6, 194, 14, true));
  EXPECT_TRUE(m_a->Collision_Rectangle(186, 6, 194, 14, false));
  EXPECT_TRUE(m_a->Collision_Line(150, 0, 150, 200, true));  // crosses the hypotenuse
  // A short segment within the box: the hypotenuse is at y = 85 to 95 over these x values, far
  // from the segment's 5 to 15.
  EXPECT_FALSE(m_a->Collision_Line(185, 5, 195, 15, true));
}

TEST_F(SkeletonCollisions, InstancesCollideWhenTheirPolygonsCross) {
  struct Case {
    const char* what;
    float x, y;
    bool hits;
  };
  // Boxes overlap in every case; only the first has crossing edges.
  for (const Case& c : {Case{"corner inside the other", 110, 95, true},
                        Case{"boxes overlap, triangles apart", 180, 20, false}}) {
    SCOPED_TRACE(c.what);
    // At (110, 95) the flat edge of m_b runs along y = 95 and meets the hypotenuse of m_a at x =
    // 195. At (180, 20) m_b reaches down only to y = 20, while m_a starts at y = 80 for x = 180,
    // so no edges cross.
    MoveTo(m_b.get(), c.x, c.y);
    // Asked from both sides, because the answer must not depend on which instance does the
    // testing.
    EXPECT_EQ(m_a->Collision_Instance(m_b.get(), true), c.hits);
    EXPECT_EQ(m_b->Collision_Instance(m_a.get(), true), c.hits);
  }
  // A plain sprite without skeleton collides by the skeleton's box unless
  // its mask is precise.
  m_plain->i_x = 195, m_plain->i_y = 5;
  CSprite* plain = Sprite_Data(m_plain->i_spriteindex);
  // The mask kind belongs to the shared sprite, not to the instance, so it is saved here and put
  // back after the loop.
  const int kind = plain->i_collisionKind;
  struct Mask {
    int kind;
    bool hits;
  };
  // At (195, 5) the plain instance lies in the corner of m_a's box that the triangle leaves empty.
  // A box mask is compared with the box and hits; a precise mask is compared with the polygon and
  // misses.
  for (const Mask& m : {Mask{COLLISION_KIND_BOX, true}, Mask{COLLISION_KIND_PRECISE, false}}) {
    SCOPED_TRACE(m.kind);
    plain->i_collisionKind = m.kind;
    // The kind was changed behind the instance's back, so its box has to be computed again for
    // each mask.
    m_plain->MarkBoxDirty();
    EXPECT_EQ(m_a->Collision_Instance(m_plain.get(), true), m.hits);
    EXPECT_EQ(m_plain->Collision_Instance(m_a.get(), true), m.hits);
  }
  plain->i_collisionKind = kind;
}

TEST_F(SkeletonCollisions, AMaskSpriteWithSkeletonCollisionGetsItsOwnSkeleton) {
  // The instance keeps its bitmap sprite and borrows only the collision shape. A separate skeleton
  // is made for the mask and follows the instance's position.
  m_plain->i_maskindex = m_triangle;
  m_plain->i_x = 100, m_plain->i_y = 100;
  m_plain->MarkBoxDirty();
  CSkeletonInstance* mask = m_plain->MaskCollisionSkeleton();
  ASSERT_NE(mask, nullptr);
  EXPECT_EQ(m_plain->MaskCollisionSkeleton(), mask);  // kept while the mask stays
  EXPECT_EQ(m_plain->CollisionImageIndex(false), 0);
  // The same two points as for m_a give the same answers, since the mask's triangle now stands at
  // (100, 100) too.
  EXPECT_TRUE(m_plain->Collision_Point(110, 90, true));
  EXPECT_FALSE(m_plain->Collision_Point(190, 10, true));
  m_plain->i_maskindex = -1;
  // Removing the mask also drops its skeleton, so the mask pointer fetched above is not to be used
  // from here on.
  EXPECT_EQ(m_plain->MaskCollisionSkeleton(), nullptr);
  EXPECT_FALSE(m_plain->UseSkeletonCollision());
}

}  // namespace
