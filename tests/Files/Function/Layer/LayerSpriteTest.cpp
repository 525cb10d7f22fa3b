// Sprite elements for scripts.
#include <cmath>

#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteTable.h"
#include "tests/Files/Function/Layer/LayerBuiltinsTestSupport.h"
#include "tests/Files/Sprite/SpriteTestSupport.h"

namespace layer_builtins_test {
namespace {

using Ops = CLayerManager;

// Each test starts with one layer holding a sprite element and a background element; the
// background serves as an existing id of the wrong kind.
class LayerSpriteTest : public LayerBuiltinsTest {
 protected:
  void SetUp() override {
    LayerBuiltinsTest::SetUp();
    m_layer = Ops::AddLayer(Room(), 0, "l");
    m_sprite = Ops::AddNewElement(Room(), m_layer, Ops::GetNewSpriteElement(), false);
    m_background = Ops::AddNewElement(Room(), m_layer, Ops::GetNewBackgroundElement(), false);
  }
  // The cast is unchecked and the element is looked up anew on each call, so it holds only while
  // m_sprite still names a sprite element.
  CLayerSpriteElement* Sprite() {
    return static_cast<CLayerSpriteElement*>(Ops::GetElementFromID(Room(), m_sprite));
  }
  CLayer* m_layer = nullptr;
  int m_sprite = -1;
  int m_background = -1;
};

// One table drives all ten pairs: write, read back, then try the wrong kind, an unknown id and
// wrong argument counts. The values have exact float forms, so plain equality works whatever the
// field's width.
TEST_F(LayerSpriteTest, EachSetterAndGetterReachesItsFieldAndAnswersItsOwnValueWhenMissing) {
  const struct {
    const char* setter;
    const char* getter;
    double value;
    double missing;  // the getter on an id naming no sprite element
  } cases[] = {
      {"layer_sprite_change", "layer_sprite_get_sprite", 2, -1},
      {"layer_sprite_index", "layer_sprite_get_index", 6.5, -1},
      {"layer_sprite_speed", "layer_sprite_get_speed", 0.5, 0},
      {"layer_sprite_xscale", "layer_sprite_get_xscale", 2, 1},
      {"layer_sprite_yscale", "layer_sprite_get_yscale", -3, 1},
      {"layer_sprite_angle", "layer_sprite_get_angle", 45, 0},
      {"layer_sprite_blend", "layer_sprite_get_blend", 0x00FF00, 0},
      {"layer_sprite_alpha", "layer_sprite_get_alpha", 0.25, 0},
      {"layer_sprite_x", "layer_sprite_get_x", 12, 0},
      {"layer_sprite_y", "layer_sprite_get_y", -7, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setter);
    // The index setter alone answers 0; the other nine answer -1.
    const double setAnswer = std::string(c.setter) == "layer_sprite_index" ? 0 : -1;
    EXPECT_EQ(Real(c.setter, {Number(m_sprite), Number(c.value)}), setAnswer);
    EXPECT_EQ(Real(c.getter, {Number(m_sprite)}), c.value);
    // A background is not a sprite: nothing is read or written.
    EXPECT_EQ(Real(c.setter, {Number(m_background), Str("not a number")}), setAnswer);
    // An element of another kind and an id that names nothing give the same fallback, which
    // differs by getter: 1 for the scales, -1 for sprite and index, 0 for the rest.
    EXPECT_EQ(Real(c.getter, {Number(m_background)}), c.missing);
    EXPECT_EQ(Real(c.getter, {Number(999)}), c.missing);
    EXPECT_EQ(ErrorOf(c.setter, {Number(m_sprite)}),
              std::string(c.setter) + "() - wrong number of arguments");
    EXPECT_EQ(ErrorOf(c.getter, {}), std::string(c.getter) + "() - wrong number of arguments");
  }
  // On a sprite the value is read, and a text that is no number is refused.
  EXPECT_EQ(ErrorOf("layer_sprite_x", {Number(m_sprite), Str("x")})
                .rfind("layer_sprite_x argument 2 incorrect type (string)", 0),
            0u);
}

TEST_F(LayerSpriteTest, ANewElementHasItsDefaultsAndRunTimeDataOnlyInTheRunningRoom) {
  // The layer was added as "l" but is asked for as "L": layer names are matched without regard to
  // case.
  const int made = int(Real("layer_sprite_create", {Str("L"), Number(3), Number(4), Number(1)}));
  auto* element = static_cast<CLayerSpriteElement*>(Ops::GetElementFromID(Room(), made));
  ASSERT_NE(element, nullptr);
  EXPECT_EQ(element->m_spriteIndex, 1);
  EXPECT_EQ(element->m_x, 3);
  EXPECT_EQ(element->m_y, 4);
  EXPECT_EQ(element->m_pName, nullptr);
  EXPECT_TRUE(element->m_bRuntimeDataInitialised);
  // The default blend has all 32 bits set and reads back unsigned; a signed reading would give -1.
  EXPECT_EQ(Real("layer_sprite_get_blend", {Number(made)}), 4294967295.0);
  EXPECT_EQ(Real("layer_sprite_exists", {Str("l"), Number(made)}), 1);
  EXPECT_EQ(Real("layer_sprite_exists", {Str("l"), Number(m_background)}), 0);

  const int stored = Template();
  Ops::AddLayer(Room_Data(stored), 0, "far");
  // From here on the built-ins look in the stored room. The element made there has no run-time
  // data yet, and the last call fails because that room has a layer "far" but none called "l".
  Call("layer_set_target_room", {Number(stored)});
  const int far = int(Real("layer_sprite_create", {Str("far"), Number(0), Number(0), Number(1)}));
  CLayerElementBase* farElement = Ops::GetElementFromID(Room_Data(stored), far);
  ASSERT_NE(farElement, nullptr);
  EXPECT_FALSE(farElement->m_bRuntimeDataInitialised);
  EXPECT_EQ(ErrorOf("layer_sprite_create", {Str("l"), Number(0), Number(0), Number(1)}),
            "layer_sprite_create() - could not find specified layer in current room\n");
}

TEST_F(LayerSpriteTest, GetIdAnswersOnlyWhenTheFirstElementOfThatNameIsASprite) {
  CLayerElementBase* sequence = Ops::GetNewSequenceElement();
  Ops::AddNewElement(Room(), m_layer, sequence, false);
  sequence->m_pName = qj_strdup("shared");
  Sprite()->m_pName = qj_strdup("Only");
  // The sequence element stands before a sprite named alike.
  CLayerSpriteElement* late = Ops::GetNewSpriteElement();
  late->m_pName = qj_strdup("shared");
  // AddNewElement would set the id itself; AddElementToLayer is called directly here, so the id is
  // taken from the counter by hand.
  late->m_id = Ops::m_CurrentElementID++;
  Ops::AddElementToLayer(Room(), m_layer, late, true);
  EXPECT_EQ(Real("layer_sprite_get_id", {Str("l"), Str("only")}), m_sprite);
  // The search stops at the first element with the name and only then looks at its kind, so the
  // sequence element hides the sprite behind it.
  EXPECT_EQ(Real("layer_sprite_get_id", {Str("l"), Str("SHARED")}), -1);
  EXPECT_EQ(Real("layer_sprite_get_id", {Str("nope"), Str("only")}), -1);
}

TEST_F(LayerSpriteTest, DestroyRemovesAnElementOfAnyKindAndTheDynamicLayerItEmpties) {
  // The id belongs to the background, and it goes all the same: this built-in does not check the
  // kind.
  Call("layer_sprite_destroy", {Number(m_background)});
  EXPECT_EQ(Ops::GetElementFromID(Room(), m_background), nullptr);
  const int lone = Ops::AddNewElementAtDepth(Room(), 50, Ops::GetNewSpriteElement(), false, true);
  // The layer's id is read now, because both the element and its layer are gone after the destroy.
  const int dynamicId = Ops::GetElementFromID(Room(), lone)->m_pLayer->m_id;
  EXPECT_EQ(Real("layer_sprite_destroy", {Number(lone)}), -1);
  EXPECT_EQ(Ops::GetLayerFromID(Room(), dynamicId), nullptr);
}

TEST_F(LayerSpriteTest, TheImageIndexOfASequenceSpriteCountsKeyframes) {
  Sprite()->m_spriteIndex = instance_test::kSpriteThree;
  Call("layer_sprite_index", {Number(m_sprite), Number(6.5)});
  EXPECT_EQ(Sprite()->m_imageIndex, 6.5f) << "a plain sprite is wrapped by the next step, not here";
  // On four frames 6.5 reads back as given until a step, which wraps it
  // (the element stands still so only the wrap shows).
  sprite_test::SpriteShape four;
  four.frames = 4;
  // Uses the index just past the table's last sprite, so no existing sprite is overwritten.
  Sprite()->m_spriteIndex = Sprite_Number();
  sprite_test::PutSprite(Sprite()->m_spriteIndex, four);
  Call("layer_sprite_speed", {Number(m_sprite), Number(0)});
  Call("layer_sprite_index", {Number(m_sprite), Number(6.5)});
  EXPECT_EQ(Real("layer_sprite_get_index", {Number(m_sprite)}), 6.5);
  Ops::UpdateLayers(Room());
  // The step wraps over the four frames: 6.5 - 4 = 2.5.
  EXPECT_EQ(Real("layer_sprite_get_index", {Number(m_sprite)}), 2.5);
  Sprite()->m_spriteIndex = instance_test::kSpriteThree;

  // A sequence read from a sprite record: 4 keyframes of length 2 at keys
  // 0, 2, 4 and 6.
  CSprite carrier;
  std::vector<uint8_t> image;
  ASSERT_TRUE(sprite_test::LoadSequenceSprite(carrier, sprite_test::SpriteFramesSequence(4), image));
  ASSERT_EQ(Sprite_SequenceKeyframeCount(&carrier), 4);
  CSprite* sprite = Sprite_Data(instance_test::kSpriteThree);
  // Lends the carrier's sequence to the table's sprite. It is declared after the carrier and so is
  // destroyed before it.
  Setting<CSequence*> sequence(sprite->i_sequence, carrier.i_sequence);
  Call("layer_sprite_index", {Number(m_sprite), Number(5.5)});
  // With a sequence the wrap comes at once: 5.5 over 4 keyframes gives 1.5. The position then lies
  // halfway through keyframe 1, which starts at 2 and is 2 long: 2 + 0.5 * 2 = 3.
  EXPECT_EQ(Sprite()->m_imageIndex, 1.5f);
  EXPECT_EQ(Sprite()->m_sequencePos, 3.0f);
}

}  // namespace
}  // namespace layer_builtins_test
