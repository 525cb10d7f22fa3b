// The animation curve built-ins: finding curves by struct and handle, the
// channel lookups, evaluation, creating and destroying, and the quiet exists.
#include "Files/Code/RefTypes.h"
#include "Files/Function/Resource/AnimCurveBuiltins.h"
#include "Files/GameReader/GameImage.h"
#include "Files/Sequence/AnimCurve.h"
#include "Files/Sequence/AnimCurveLoad.h"
#include "Files/Sequence/AnimCurveManager.h"
#include "tests/Files/Function/Common/BuiltinTestSupport.h"
#include "tools/gamedata/AnimCurveWriter.h"

namespace {

// Calls the animation curve built-ins by name and checks which curve, channel or point object
// comes back, or which error is raised. Curves come from two sources: LoadDataCurve builds a small
// data file in memory and loads it, while animcurve_create makes them at run time. Both kinds live
// in the global g_AnimCurveManager, which is cleared before and after each test so that ids start
// again at 0, and the tests count on those ids.
class AnimCurveBuiltins : public BuiltinTest {
 protected:
  void SetUp() override {
    BuiltinTest::SetUp();
    InitAnimCurveFunctions();
    g_AnimCurveManager.Clear();
  }
  void TearDown() override {
    // The curves are dropped while the image is still in place, and the image pointer is cleared
    // before m_image is destroyed.
    g_AnimCurveManager.Clear();
    Wad_SetImage(nullptr, 0);
    BuiltinTest::TearDown();
  }

  // One data-file curve "ac_data" with channels "x" (linear (0, 0)-(1, 10))
  // and "y".
  void LoadDataCurve() {
    gamedata::CurveSpec curve;
    curve.name = "ac_data";
    gamedata::CurveChannelSpec x;
    x.name = "x";
    x.points = {{0, 0}, {1, 10}};
    gamedata::CurveChannelSpec y;
    y.name = "y";
    // Channel order matters: x becomes index 0 and y index 1, and the lookups rely on it. Channel
    // y has no points of its own set.
    curve.channels = {x, y};
    gamedata::GameDataWriter writer;
    gamedata::WriteAnimCurves(writer, {curve});
    // Kept in a member because Wad_SetImage receives a bare pointer into it; a local vector would
    // leave that pointer dangling once this helper returned.
    m_image = writer.Finish();
    Wad_SetImage(m_image.data(), uint32_t(m_image.size()));
    // The size is read at byte 12 and the data begins at byte 16, which fits only while the curves
    // are the first chunk written. A failed ASSERT leaves this helper but not the test that called
    // it.
    ASSERT_TRUE(AnimCurve_Load(m_image.data() + 16, ReadU32LE(m_image.data() + 12), m_image.data()));
  }
  // Makes a typed curve reference, as opposed to the plain number that Number gives; the built-ins
  // are tested with both.
  static RValue Handle(int id) {
    RValue value;
    RValue_SetRef(&value, REFTYPE_ANIMCURVE, id);
    return value;
  }
  static RValue Object(QJObjectBase* object) {
    RValue value;
    RValue_SetObject(&value, object);
    return value;
  }

  std::vector<uint8_t> m_image;
};

TEST_F(AnimCurveBuiltins, GetFindsCurvesByStructAndHandleAndChannelsByNameAndIndex) {
  LoadDataCurve();
  CAnimCurve* curve = g_AnimCurveManager.GetCurveFromID(0);
  // A reference, a plain number and the struct itself must all lead to the same object, so the
  // pointers are compared and not the contents.
  EXPECT_EQ(Call("animcurve_get", {Handle(0)}).pObj, curve);
  EXPECT_EQ(Call("animcurve_get", {Number(0)}).pObj, curve);
  EXPECT_EQ(Call("animcurve_get", {Object(curve)}).pObj, curve);
  EXPECT_EQ(Call("animcurve_get_channel", {Object(curve), Text("y")}).pObj, curve->channels[1]);
  EXPECT_EQ(Call("animcurve_get_channel", {Number(0), Number(0)}).pObj, curve->channels[0]);
  // An unknown channel name is answered with -1, while an index out of range raises an error, as
  // the next test shows.
  EXPECT_EQ(Call("animcurve_get_channel", {Object(curve), Text("none")}).val, -1);
  EXPECT_EQ(Call("animcurve_get_channel", {Number(7), Number(0)}).val, -1);  // no curve: quiet
  EXPECT_EQ(Call("animcurve_get_channel_index", {Handle(0), Text("y")}).val, 1);
  EXPECT_EQ(Call("animcurve_get_channel_index", {Handle(0), Text("z")}).val, -1);
  const RValue channel = Call("animcurve_get_channel", {Handle(0), Text("x")});
  // Channel x runs in a straight line from (0, 0) to (1, 10), so 0.25 gives 2.5.
  EXPECT_EQ(Call("animcurve_channel_evaluate", {channel, Number(0.25)}).val, 2.5);
}

TEST_F(AnimCurveBuiltins, ErrorsOfTheCurveFunctions) {
  LoadDataCurve();
  CAnimCurve* curve = g_AnimCurveManager.GetCurveFromID(0);
  // A valid object of the wrong kind, which separates the type checks from the null checks.
  QJObjectBase* plain = NewStruct();
  struct Case {
    const char* expected;
    const char* name;
    std::vector<RValue> args;
  };
  // The expected texts are compared whole. Passing the curve where a channel is wanted shows that
  // the object's kind is checked, not merely that it is an object.
  const std::vector<Case> cases = {
      {"animcurve_get_channel() - specified channel index out of range",
       "animcurve_get_channel",
       {Object(curve), Number(5)}},
      {"animcurve_get_channel() - invalid object specified as curve object (either null or wrong type)",
       "animcurve_get_channel",
       {Object(plain), Number(0)}},
      {"animcurve_get_channel() - wrong number of arguments", "animcurve_get_channel", {Object(curve)}},
      {"animcurve_destroy() - can't delete a curve created in the IDE", "animcurve_destroy", {Object(curve)}},
      {"animcurve_get() - specified curve not valid", "animcurve_get", {Object(plain)}},
      {"animcurve_get() - requires a curve ID", "animcurve_get", {}},
      {"animcurve_channel_evaluate() - first parameter is not valid animation curve channel",
       "animcurve_channel_evaluate",
       {Object(curve), Number(0)}},
      {"animcurve_get_channel_index() - second parameter must be the channel name",
       "animcurve_get_channel_index",
       {Object(curve), Number(0)}},
      {"animcurve_exists() - requires an animcurve ID or struct", "animcurve_exists", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ScriptErrorOf([&] { Call(c.name, c.args); }), c.expected);
  }
  // The refused animcurve_destroy in the table must not have removed the curve before it raised
  // its error.
  EXPECT_TRUE(g_AnimCurveManager.IsLiveCurve(curve));  // the data-file curve stays
  // A handle past the table is the standard argument error.
  EXPECT_NE(
      ScriptErrorOf([&] { Call("animcurve_get", {Handle(5)}); }).find("invalid reference to (animcurve)"),
      std::string::npos);
}

TEST_F(AnimCurveBuiltins, CreateReusesTheLowestSlotAndExistsIsQuiet) {
  const RValue first = Call("animcurve_create");
  const RValue second = Call("animcurve_create");
  // The third curve takes id 2, so destroying id 1 leaves a gap between two live curves. Adding at
  // the end would then give 3, which tells reuse from growth.
  Call("animcurve_create");
  ASSERT_EQ(first.Kind(), uint32_t(VALUE_OBJECT));
  EXPECT_EQ(first.pObj->m_kind, OBJECT_KIND_ANIMCURVE);
  EXPECT_EQ(Call("animcurve_exists", {first}).val, 1);
  EXPECT_EQ(Call("animcurve_exists", {Handle(1)}).val, 1);
  Call("animcurve_destroy", {second});
  // The struct value is still held after the destroy, yet it no longer counts as an existing
  // curve; the handle to its slot gives the same answer.
  EXPECT_EQ(Call("animcurve_exists", {second}).val, 0);
  EXPECT_EQ(Call("animcurve_exists", {Handle(1)}).val, 0);
  EXPECT_EQ(Call("animcurve_exists", {Object(NewStruct())}).val, 0);
  RValue otherKind;
  // Index 0 is a live curve, so the 0 answered below comes from the reference type alone.
  RValue_SetRef(&otherKind, REFTYPE_ANIMCURVE - 1, 0);
  EXPECT_EQ(Call("animcurve_exists", {otherKind}).val, 0);
  EXPECT_EQ(static_cast<CAnimCurve*>(Call("animcurve_create").pObj)->id, 1);
  // Slot 1 is in use again by now, but the old struct must still be refused: a curve is matched by
  // its object and not only by its id.
  EXPECT_EQ(ScriptErrorOf([&] { Call("animcurve_destroy", {second}); }),
            "animcurve_destroy() - specified curve not valid");
}

TEST_F(AnimCurveBuiltins, NewChannelsAndPointsHaveTheirDefaults) {
  const RValue channel = Call("animcurve_channel_new");
  ASSERT_EQ(channel.Kind(), uint32_t(VALUE_OBJECT));
  auto* made = static_cast<CAnimCurveChannel*>(channel.pObj);
  EXPECT_EQ(made->m_kind, OBJECT_KIND_ANIMCURVE_CHANNEL);
  EXPECT_EQ(made->type, ANIMCURVE_LINEAR);
  // Scripts see these defaults on a fresh channel, so changing them in the constructor changes
  // what new channels do.
  EXPECT_EQ(made->iterations, 16);
  EXPECT_TRUE(made->points.empty());
  // Evaluating a channel with no points must give 0 and not read past an empty list.
  EXPECT_EQ(Call("animcurve_channel_evaluate", {channel, Number(0.5)}).val, 0);
  const RValue point = Call("animcurve_point_new");
  EXPECT_EQ(point.pObj->m_kind, OBJECT_KIND_ANIMCURVE_POINT);
  EXPECT_EQ(static_cast<CCurvePoint*>(point.pObj)->value, 0.0f);
}

}  // namespace
