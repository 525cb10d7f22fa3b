// Text elements for scripts: creation, the setters and getters with their
// answers for a missing element, alignment packing, font references, the
// name and id lookups, and who owns the text.
#include <strings.h>

#include <cstring>

#include "Files/Font/Font.h"
#include "Files/Font/FontTable.h"
#include "Files/GameReader/GameImage.h"
#include "Files/Sprite/SpriteTable.h"
#include "tests/Files/Function/Layer/LayerBuiltinsTestSupport.h"
#include "tests/Files/Sprite/SpriteTestSupport.h"

namespace layer_builtins_test {
namespace {

using Ops = CLayerManager;

// Builds a sprite and four fonts made from it, then a text element that uses the last font, and a
// sprite element as the wrong kind. The order matters: the fonts need the sprite, and the text
// needs its font.
class LayerTextTest : public LayerBuiltinsTest {
 protected:
  void SetUp() override {
    LayerBuiltinsTest::SetUp();
    Font_Init();
    gamedata::SpriteSpec spec = sprite_test::Named("spr_font", 1);
    spec.frames = {0};
    spec.width = 8;
    ASSERT_TRUE(sprite_test::LoadSprites({spec}, {gamedata::PageEntrySpec{}}, m_image));
    // The fonts must get the indices 0 to 3: tests use 3 as the highest valid font and 4 as the
    // first invalid one.
    for (int i = 0; i < 4; ++i) ASSERT_EQ(Font_AddSpriteExt(0, "a", true, 0), i);
    m_layer = Ops::AddLayer(Room(), 0, "l");
    m_text = int(Real("layer_text_create", {Str("l"), Number(5), Number(6), Number(3), Str("hello")}));
    m_sprite = Ops::AddNewElement(Room(), m_layer, Ops::GetNewSpriteElement(), false);
  }
  void TearDown() override {
    // The base goes first, so the elements are gone before the fonts, sprites and file image they
    // may refer to.
    LayerBuiltinsTest::TearDown();
    FINALIZE_Font_Main();
    FINALIZE_Sprite_Main();
    Wad_SetImage(nullptr, 0);
  }
  // The cast is unchecked: null for an unknown id, a pointer of the wrong type for another kind of
  // element.
  CLayerTextElement* Text(int id) {
    return static_cast<CLayerTextElement*>(Ops::GetElementFromID(Room(), id));
  }

  // A member and not a local of SetUp, because the file image must stay in memory through the
  // whole test. TearDown detaches it before this buffer is destroyed.
  std::vector<uint8_t> m_image;
  CLayer* m_layer = nullptr;
  int m_text = -1;
  int m_sprite = -1;
};

TEST_F(LayerTextTest, ANewElementReadsItsDefaultsAndWhatCreateGaveIt) {
  ASSERT_GE(m_text, 0);
  ASSERT_NE(Text(m_text), nullptr);
  EXPECT_TRUE(Text(m_text)->m_bRuntimeDataInitialised);
  // The position comes from the create call and the rest are defaults. A frame size of -1 is the
  // starting value for both width and height, and the blend is 0xFFFFFF.
  const struct {
    const char* getter;
    double expected;
  } cases[] = {
      {"layer_text_get_x", 5},
      {"layer_text_get_y", 6},
      {"layer_text_get_xscale", 1},
      {"layer_text_get_yscale", 1},
      {"layer_text_get_angle", 0},
      {"layer_text_get_alpha", 1},
      {"layer_text_get_blend", 16777215},
      {"layer_text_get_framew", -1},
      {"layer_text_get_frameh", -1},
      {"layer_text_get_wrap", 0},
      {"layer_text_get_xorigin", 0},
      {"layer_text_get_charspacing", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(Real(c.getter, {Number(m_text)}), c.expected) << c.getter;
  for (const char* align : {"layer_text_get_halign", "layer_text_get_valign"}) {
    const RValue& value = Call(align, {Number(m_text)});
    // The kind is checked first because v32 is meaningful only for an int32; these two getters do
    // not answer with a real.
    EXPECT_EQ(value.Kind(), VALUE_INT32) << align;
    EXPECT_EQ(value.v32, 0) << align;
  }
  const RValue& text = Call("layer_text_get_text", {Number(m_text)});
  ASSERT_EQ(text.Kind(), VALUE_STRING);
  EXPECT_STREQ(RValue_StringText(&text), "hello");
  EXPECT_EQ(Real("layer_text_exists", {Str("L"), Number(m_text)}), 1);
  EXPECT_EQ(Real("layer_text_exists", {Str("l"), Number(m_sprite)}), 0);
}

// The same walk as for sprites, over fourteen pairs. Text, font and alignment have tests of their
// own, since their setters answer 0 and their getters give other kinds of value.
TEST_F(LayerTextTest, EachSetterAndGetterReachesItsFieldAndAnswersItsOwnValueWhenMissing) {
  const struct {
    const char* setter;
    const char* getter;
    double value;
    double missing;  // the getter on an id naming no text element
  } cases[] = {
      {"layer_text_x", "layer_text_get_x", 12, 0},
      {"layer_text_y", "layer_text_get_y", -7, 0},
      {"layer_text_angle", "layer_text_get_angle", 45, 0},
      {"layer_text_xscale", "layer_text_get_xscale", 2, 1},
      {"layer_text_yscale", "layer_text_get_yscale", -3, 1},
      {"layer_text_blend", "layer_text_get_blend", 0x00FF00, 16777215},
      {"layer_text_alpha", "layer_text_get_alpha", 0.25, 1},
      {"layer_text_xorigin", "layer_text_get_xorigin", 3, 0},
      {"layer_text_yorigin", "layer_text_get_yorigin", 4, 0},
      {"layer_text_charspacing", "layer_text_get_charspacing", 1.5, 0},
      {"layer_text_linespacing", "layer_text_get_linespacing", 2.5, 0},
      {"layer_text_framew", "layer_text_get_framew", 40, -1},
      {"layer_text_frameh", "layer_text_get_frameh", 10, -1},
      {"layer_text_wrap", "layer_text_get_wrap", 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setter);
    EXPECT_EQ(Real(c.setter, {Number(m_text), Number(c.value)}), -1);
    EXPECT_EQ(Real(c.getter, {Number(m_text)}), c.value);
    // A sprite element is not a text: nothing is read or written.
    EXPECT_EQ(ErrorOf(c.setter, {Number(m_sprite), Str("not a number")}), "");
    // The fallbacks are not those of sprite elements: a missing text has alpha 1 and blend
    // 16777215, where a missing sprite gives 0 for both.
    EXPECT_EQ(Real(c.getter, {Number(m_sprite)}), c.missing);
    EXPECT_EQ(Real(c.getter, {Number(999)}), c.missing);
    EXPECT_EQ(ErrorOf(c.setter, {Number(m_text)}), std::string(c.setter) + "() - wrong number of arguments");
    EXPECT_EQ(ErrorOf(c.getter, {}), std::string(c.getter) + "() - wrong number of arguments");
  }
  // Blend reads back unsigned.
  Call("layer_text_blend", {Number(m_text), Number(-1)});
  // All 32 bits of -1 are kept and read as unsigned, which gives 4294967295.
  EXPECT_EQ(Real("layer_text_get_blend", {Number(m_text)}), 4294967295.0);
  // On a text element the value is read, and a text that is no number is refused.
  EXPECT_EQ(
      ErrorOf("layer_text_x", {Number(m_text), Str("x")}).rfind("layer_text_x argument 2 incorrect type", 0),
      0u);
}

// The horizontal half is the low byte of the word and the vertical half the byte above it. Each
// setter keeps only the low 8 bits of its value: 258 is 0x102 and becomes 2, 0x1FF becomes 255,
// and -1 becomes 255 without spilling into the other half.
TEST_F(LayerTextTest, AlignmentKeepsEachHalfInItsByte) {
  const struct {
    std::vector<std::pair<const char*, int>> calls;
    // The two halves as the getters give them, and the low 16 bits of the field: halign 2 with
    // valign 1 makes 0x102.
    int halign, valign, word;
  } cases[] = {
      {{{"layer_text_halign", 258}}, 2, 0, 0x002},
      {{{"layer_text_halign", 2}, {"layer_text_valign", 1}}, 2, 1, 0x102},
      {{{"layer_text_valign", 0x1FF}, {"layer_text_halign", 1}}, 1, 255, 0xFF01},
      {{{"layer_text_valign", 2}, {"layer_text_halign", -1}}, 255, 2, 0x2FF},
  };
  for (const auto& c : cases) {
    Text(m_text)->m_alignment = 0x00AB0000;  // bits the valign setter drops
    for (const auto& [name, value] : c.calls)
      EXPECT_EQ(Real(name, {Number(m_text), Number(value)}), 0) << name;
    const RValue& h = Call("layer_text_get_halign", {Number(m_text)});
    const RValue& v = Call("layer_text_get_valign", {Number(m_text)});
    ASSERT_EQ(h.Kind(), VALUE_INT32);
    ASSERT_EQ(v.Kind(), VALUE_INT32);
    EXPECT_EQ(h.v32, c.halign);
    EXPECT_EQ(v.v32, c.valign);
    // Masked because the first case never calls the vertical setter, so the bits set above the
    // word may still be there.
    EXPECT_EQ(Text(m_text)->m_alignment & 0xFFFF, c.word);
  }
  // Missing element: the real 0, not an int32.
  EXPECT_EQ(Call("layer_text_get_halign", {Number(999)}).Kind(), VALUE_REAL);
}

TEST_F(LayerTextTest, FontsAreReferencesCheckedOnlyOnATextElement) {
  const RValue& font = Call("layer_text_get_font", {Number(m_text)});
  ASSERT_EQ(font.Kind(), VALUE_REF);
  EXPECT_EQ(RefTypeOf(font.v64), uint32_t(REFTYPE_FONT));
  // Font 3 is the one SetUp passed to the create call, now answered as a typed reference and not
  // as a plain number.
  EXPECT_EQ(RefIndexOf(font.v64), 3);
  const RValue& missing = Call("layer_text_get_font", {Number(999)});
  ASSERT_EQ(missing.Kind(), VALUE_REAL);
  EXPECT_EQ(missing.val, 0);

  // The element is looked up before the font is read, so a font that does not exist raises nothing
  // when the id names no text element. The same index on a real text element is an error below.
  EXPECT_EQ(ErrorOf("layer_text_font", {Number(999), Number(99999)}), "");
  EXPECT_EQ(ErrorOf("layer_text_font", {Number(m_sprite), Number(99999)}), "");
  EXPECT_NE(ErrorOf("layer_text_font", {Number(m_text), Number(99999)}).find("invalid reference to"),
            std::string::npos);
  EXPECT_NE(ErrorOf("layer_text_font", {Number(m_text), Ref(REFTYPE_SPRITE, 0)}).find("incorrect type"),
            std::string::npos);
  // Both refused calls must have left the font from SetUp in place.
  EXPECT_EQ(Text(m_text)->m_fontIndex, 3);
  EXPECT_EQ(Real("layer_text_font", {Number(m_text), Ref(REFTYPE_FONT, 1)}), 0);
  EXPECT_EQ(Text(m_text)->m_fontIndex, 1);
}

TEST_F(LayerTextTest, CreateErrorsAndLookups) {
  const struct {
    std::vector<RValue> args;
    const char* error;
  } errors[] = {
      {{Str("l"), Number(0), Number(0), Number(0)}, "layer_textitem_create() - wrong number of arguments"},
      {{Str("nope"), Number(0), Number(0), Number(0), Str("t")},
       "layer_textitem_create() - could not find specified layer in current room\n"},
  };
  // The whole message is compared. It names layer_textitem_create although the script calls
  // layer_text_create, and the one for a missing layer ends in a newline.
  for (const auto& e : errors) EXPECT_EQ(ErrorOf("layer_text_create", e.args), e.error);
  const int before = Ops::m_CurrentElementID;
  // Font 4 is one past the last font that SetUp made.
  EXPECT_NE(ErrorOf("layer_text_create", {Str("l"), Number(0), Number(0), Number(4), Str("t")})
                .find("invalid reference to"),
            std::string::npos);
  EXPECT_EQ(Ops::m_CurrentElementID, before) << "a refused font makes no element";

  // The first element of a name answers: a sprite element hides a later text.
  Text(m_text)->m_pName = qj_strdup("Caption");
  const int later = int(Real("layer_text_create", {Str("l"), Number(0), Number(0), Number(0), Str("t")}));
  const int sprite = Ops::AddNewElement(Room(), m_layer, Ops::GetNewSpriteElement(), false);
  Ops::GetElementFromID(Room(), sprite)->m_pName = qj_strdup("shared");
  Text(later)->m_pName = qj_strdup("SHARED");
  // Walks the list in stored order to confirm that the sprite stands before the text. Without
  // this, the -1 expected for "shared" could not be put down to the sprite hiding it.
  CLayerElementBase* first = m_layer->m_elements.m_pFirst;
  while (first != nullptr && (first->m_pName == nullptr || strcasecmp(first->m_pName, "shared") != 0))
    first = first->m_pNext;
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(first->m_id, sprite) << "the sprite must come first in the layer";
  // The name was stored as "Caption", so the match ignores case.
  EXPECT_EQ(Real("layer_text_get_id", {Str("l"), Str("caption")}), m_text);
  EXPECT_EQ(Real("layer_text_get_id", {Str("l"), Str("shared")}), -1);
  EXPECT_EQ(Real("layer_text_get_id", {Str("nope"), Str("caption")}), -1);

  // The layer is looked up first and the id read only if it exists: an undefined id is an error on
  // layer "l" but plain 0 on a missing layer.
  EXPECT_NE(ErrorOf("layer_text_exists", {Str("l"), Undefined()}).find("incorrect type"), std::string::npos);
  EXPECT_EQ(ErrorOf("layer_text_exists", {Str("nope"), Undefined()}), "");
  EXPECT_EQ(Real("layer_text_exists", {Str("nope"), Undefined()}), 0);

  // Destroy takes any kind by id.
  EXPECT_EQ(Real("layer_text_destroy", {Number(m_sprite)}), -1);
  // The sprite element is gone, although a text built-in was asked to destroy it.
  EXPECT_EQ(Ops::GetElementFromID(Room(), m_sprite), nullptr);
  EXPECT_EQ(Real("layer_text_destroy", {Number(later)}), -1);
  EXPECT_EQ(Real("layer_text_exists", {Str("l"), Number(later)}), 0);
}

// A text that lies in the loaded game file is never freed; the copies made
// later are (the sanitizer reports a wrong free or a leak).
TEST_F(LayerTextTest, ReplacingARoomLoadedTextFreesOnlyTheLaterCopies) {
  // A small buffer plays the loaded game file, with the text placed inside it at offset 8. The 14
  // bytes are 13 characters and the terminator.
  std::vector<uint8_t> wad(64, 0);
  std::memcpy(wad.data() + 8, "from the room", 14);
  // The buffer has to be the current image before the text is replaced, so that the pointer counts
  // as lying in the file.
  Wad_SetImage(wad.data(), uint32_t(wad.size()));
  char* loaded = reinterpret_cast<char*>(wad.data() + 8);
  // The copy that the create call made is released by hand, since the next line overwrites the
  // only pointer to it.
  qj_free(Text(m_text)->m_pText);
  Text(m_text)->m_pText = loaded;  // as the room's load leaves it
  // The first replacement meets a pointer into the file and must leave it alone. The number 42 is
  // stored as the text "42".
  EXPECT_EQ(Real("layer_text_text", {Number(m_text), Number(42)}), 0);
  EXPECT_STREQ(Text(m_text)->m_pText, "42");
  // The file's own bytes must be unchanged, so the new text went into a copy and was not written
  // over the old one.
  EXPECT_STREQ(loaded, "from the room");
  // The second replacement meets the copy "42", which has to be freed; the destroy below does the
  // same for "again".
  Call("layer_text_text", {Number(m_text), Str("again")});
  const RValue& read = Call("layer_text_get_text", {Number(m_text)});
  EXPECT_STREQ(RValue_StringText(&read), "again");
  EXPECT_EQ(Real("layer_text_destroy", {Number(m_text)}), -1);
  // The buffer is local and ends with this test, so the image from SetUp is put back before
  // TearDown runs.
  Wad_SetImage(m_image.data(), uint32_t(m_image.size()));
}

}  // namespace
}  // namespace layer_builtins_test
