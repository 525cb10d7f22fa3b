// Background elements for scripts.
#include <utility>

#include "Files/Sprite/SpriteTable.h"
#include "tests/Files/Function/Layer/LayerBuiltinsTestSupport.h"
#include "tests/Files/Sprite/SpriteTestSupport.h"

namespace layer_builtins_test {
namespace {

using Ops = CLayerManager;

// Runs the layer_background built-ins on a layer that holds one background and one sprite element.
// The fixture makes both in the running room and keeps their ids: the background is the subject,
// and the sprite is the valid id of the wrong kind. Tests write through a setter and then read
// through its getter or look at the record itself. The last test moves the target to a template
// room and follows a background from there into an entered room.
class LayerBackgroundTest : public LayerBuiltinsTest {
 protected:
  void SetUp() override {
    LayerBuiltinsTest::SetUp();
    m_layer = Ops::AddLayer(Room(), 0, "sky");
    m_background = int(Real("layer_background_create", {Str("sky"), Number(instance_test::kSpriteThree)}));
    m_sprite = Ops::AddNewElement(Room(), m_layer, Ops::GetNewSpriteElement(), false);
  }
  CBackKZ2* Record() {
    // The cast is unchecked, so this holds as long as m_background still names the background made
    // in set-up.
    return static_cast<CLayerBackgroundElement*>(Ops::GetElementFromID(Room(), m_background))->m_pBackground;
  }
  CLayer* m_layer = nullptr;
  int m_background = -1;
  int m_sprite = -1;
};

TEST_F(LayerBackgroundTest, EachSetterAndGetterReachesItsFieldAndAnswersItsOwnValueWhenMissing) {
  const struct {
    const char* setter;
    const char* getter;
    double value;
    double stored;   // what the getter answers after the setter
    double missing;  // the getter on an id naming no background
  } cases[] = {
      {"layer_background_visible", "layer_background_get_visible", 0, 0, 1},
      {"layer_background_htiled", "layer_background_get_htiled", 1, 1, 0},
      {"layer_background_vtiled", "layer_background_get_vtiled", 1, 1, 0},
      {"layer_background_stretch", "layer_background_get_stretch", 1, 1, 0},
      {"layer_background_xscale", "layer_background_get_xscale", 2.5, 2.5, 1},
      {"layer_background_yscale", "layer_background_get_yscale", -1, -1, 1},
      {"layer_background_blend", "layer_background_get_blend", -1, 4294967295.0, 0},
      {"layer_background_alpha", "layer_background_get_alpha", 0.5, 0.5, 0},
      {"layer_background_speed", "layer_background_get_speed", 3, 3, 0},
      {"layer_background_sprite", "layer_background_get_sprite", 2, 2, -1},
      {"layer_background_change", "layer_background_get_sprite", 1, 1, -1},
      {"layer_background_index", "layer_background_get_index", 2.5, 2.5, -1},
  };
  // The rows share one background, so their order counts: the change row puts sprite 1 back after
  // the sprite row chose 2, and its three frames let the index row keep 2.5. Blend is stored as 32
  // unsigned bits, so -1 reads back as 4294967295.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setter);
    EXPECT_EQ(Real(c.setter, {Number(m_background), Number(c.value)}), -1);
    EXPECT_EQ(Real(c.getter, {Number(m_background)}), c.stored);
    // A sprite element is not a background: nothing is read or written.
    EXPECT_EQ(Real(c.setter, {Number(m_sprite), Str("not a number")}), -1);
    // The setter was given text where a number belongs and raised nothing, so the element's kind
    // is settled before the value is read. The getter treats the wrong kind like an unknown id
    // such as 999.
    EXPECT_EQ(Real(c.getter, {Number(m_sprite)}), c.missing);
    EXPECT_EQ(Real(c.getter, {Number(999)}), c.missing);
    // layer_background_change reports a wrong count under the name of layer_background_sprite, so
    // its expected text is built from that name.
    const std::string counted =
        std::string(c.setter) == "layer_background_change" ? "layer_background_sprite" : c.setter;
    EXPECT_EQ(ErrorOf(c.setter, {Number(m_background)}), counted + "() - wrong number of arguments");
    EXPECT_EQ(ErrorOf(c.getter, {}), std::string(c.getter) + "() - wrong number of arguments");
  }
}

TEST_F(LayerBackgroundTest, ANewBackgroundHasTheDefaultsAndIsNeverTheLayersOwn) {
  const struct {
    const char* getter;
    double value;
  } defaults[] = {{"layer_background_get_visible", 1},
                  {"layer_background_get_sprite", 1},
                  {"layer_background_get_htiled", 0},
                  {"layer_background_get_xscale", 1},
                  {"layer_background_get_blend", 4294967295.0},
                  {"layer_background_get_alpha", 1},
                  {"layer_background_get_index", 0},
                  {"layer_background_get_speed", 1}};
  for (const auto& d : defaults) {
    SCOPED_TRACE(d.getter);
    EXPECT_EQ(Real(d.getter, {Number(m_background)}), d.value);
  }
  EXPECT_EQ(Real("layer_background_exists", {Str("sky"), Number(m_background)}), 1);
  EXPECT_EQ(Real("layer_background_exists", {Str("sky"), Number(m_sprite)}), 0);
  // The layer already holds a background made by script, yet the answer is -1: being on the layer
  // is not enough to be its own.
  EXPECT_EQ(Real("layer_background_get_id", {Str("sky")}), -1);
  // The one the room data brought bears its layer's name.
  CLayerBackgroundElement* fromData = Ops::GetNewBackgroundElement();
  fromData->m_pBackground = new CBackKZ2();
  // The case differs from the layer's "sky" on purpose: the names are matched without regard to
  // case.
  fromData->m_pName = qj_strdup("SKY");
  const int own = Ops::AddNewElement(Room(), m_layer, fromData, false);
  // A further scripted background on the same layer must not take the place of the layer's own in
  // the next answer.
  Real("layer_background_create", {Str("sky"), Number(2)});
  EXPECT_EQ(Real("layer_background_get_id", {Str("sky")}), own);
  EXPECT_EQ(ErrorOf("layer_background_create", {Str("nope"), Number(2)}),
            "layer_background_create() - could not find specified layer in current room");
}

TEST_F(LayerBackgroundTest, TheIndexWrapsIntoTheSpritesFrames) {
  const struct {
    double given;
    float stored;
  } cases[] = {{-1, 2}, {9, 0}, {2.5, 2.5}, {3, 0}};  // the sprite has 3 frames
  // With three frames, -1 wraps up to 2, 9 is three full rounds and gives 0, and 3 is one past the
  // last frame and gives 0. The fraction of 2.5 is kept.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    Call("layer_background_index", {Number(m_background), Number(c.given)});
    EXPECT_EQ(Record()->imageIndex, c.stored);
  }
  sprite_test::SpriteShape four;
  four.frames = 4;
  // Points the record at a new slot past the existing sprites. The same inputs now wrap by four,
  // so -1 gives 3 and 9 gives 1, which shows that the count comes from the sprite in use.
  Record()->index = Sprite_Number();
  sprite_test::PutSprite(Record()->index, four);
  for (const auto& c : {std::pair{-1.0, 3.0f}, std::pair{9.0, 1.0f}, std::pair{2.5, 2.5f}}) {
    SCOPED_TRACE(c.first);
    Call("layer_background_index", {Number(m_background), Number(c.first)});
    EXPECT_EQ(Record()->imageIndex, c.second);
  }
  Record()->index = 999;  // no such sprite: stored as given
  Call("layer_background_index", {Number(m_background), Number(9)});
  EXPECT_EQ(Record()->imageIndex, 9.0f);
}

TEST_F(LayerBackgroundTest, DestroyTakesAnyKindAndTemplatesGetNoRunTimeSide) {
  // The id names a sprite element, and it is removed all the same; destroy does not check the kind
  // as the setters do.
  EXPECT_EQ(Real("layer_background_destroy", {Number(m_sprite)}), -1);
  EXPECT_EQ(Ops::GetElementFromID(Room(), m_sprite), nullptr);
  EXPECT_TRUE(Ops::GetElementFromID(Room(), m_background)->m_bRuntimeDataInitialised);

  const int stored = Template();
  Ops::AddLayer(Room_Data(stored), 0, "far");
  // From here on the built-ins look up layers and elements in the template, not in the running
  // room, until the target is changed.
  Call("layer_set_target_room", {Number(stored)});
  const int far = int(Real("layer_background_create", {Str("far"), Number(1)}));
  EXPECT_FALSE(Ops::GetElementFromID(Room_Data(stored), far)->m_bRuntimeDataInitialised);
  EXPECT_EQ(Ops::GetElementFromID(Room(), far), nullptr);

  // Entering the room copies the template and builds its run-time side: the
  // background is there, set up, with what the built-ins gave it.
  Call("layer_background_blend", {Number(far), Number(0x00FF00)});
  CRoom entered;
  entered.Assign(Room_Data(stored), false, true);
  // Assign copies the elements, and this call sets them up for running. The copy keeps its id, so
  // the template's id finds it in the entered room.
  Ops::BuildRoomLayerRuntimeData(&entered);
  auto* copy = static_cast<CLayerBackgroundElement*>(Ops::GetElementFromID(&entered, far));
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->m_bRuntimeDataInitialised);
  ASSERT_NE(copy->m_pBackground, nullptr);
  EXPECT_EQ(copy->m_pBackground->index, 1);
  EXPECT_EQ(copy->m_pBackground->blend, 0x00FF00);
  EXPECT_FALSE(Ops::GetElementFromID(Room_Data(stored), far)->m_bRuntimeDataInitialised)
      << "the template itself stays as it was made";
  // The entered room is a local outside the room list that the fixture cleans, so its layers are
  // cleaned here.
  Ops::CleanRoomLayers(&entered);
}

}  // namespace
}  // namespace layer_builtins_test
