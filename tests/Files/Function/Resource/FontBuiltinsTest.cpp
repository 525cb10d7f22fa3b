// The font built-ins: quiet and lenient reads, the four messages, the
// antialias switch for later fonts and the sprite-font forms.
#include "Files/Code/RefTypes.h"
#include "Files/Font/Font.h"
#include "Files/Font/FontTable.h"
#include "Files/Function/Resource/ResourceFunctions.h"
#include "Files/GameReader/GameImage.h"
#include "tests/Files/Function/Common/BuiltinTestSupport.h"
#include "tests/Files/Sprite/SpriteTestSupport.h"

namespace {

// Exercises the font built-ins against a live font table and one loaded sprite, index 0, which the
// sprite-font calls turn into font 0. Set-up registers the resource functions and the font table
// before loading that sprite; each test then adds the font it needs and addresses it by index.
// Tear-down empties the tables while the image bytes still exist, and puts back the global
// antialias switch, which one test turns off.
class FontBuiltins : public BuiltinTest {
 protected:
  void SetUp() override {
    BuiltinTest::SetUp();
    InitResourceFunctions();
    Font_Init();
    gamedata::SpriteSpec spec = sprite_test::Named("spr_font", 3);
    // Three frames, all drawn from entry 0, the only page entry passed to LoadSprites.
    spec.frames = {0, 0, 0};
    spec.width = 8;
    ASSERT_TRUE(sprite_test::LoadSprites({spec}, {gamedata::PageEntrySpec{}}, m_image));
  }
  void TearDown() override {
    FINALIZE_Font_Main();
    FINALIZE_Sprite_Main();
    Wad_SetImage(nullptr, 0);
    g_FontAntialias = true;
    BuiltinTest::TearDown();
  }
  static RValue Ref(uint32_t type, int index) {
    RValue value;
    RValue_SetRef(&value, type, index);
    return value;
  }
  std::vector<uint8_t> m_image;
};

TEST_F(FontBuiltins, QuietAndLenientReadsAnswerWithoutErrors) {
  const RValue& added = Call("font_add_sprite", {Number(0), Number('a'), Number(1), Number(0)});
  EXPECT_EQ(added.Kind(), VALUE_REF);
  EXPECT_EQ(Real("font_exists", {0}), 1);
  // Index 0 is a live font, so the 0 here comes from the reference's kind alone.
  EXPECT_EQ(Call("font_exists", {Ref(REFTYPE_SPRITE, 0)}).val, 0);
  EXPECT_EQ(String("font_get_name", {0}), "__newfont0");
  // Index 5 is past the table: the name read stays quiet, while font_get_size below raises for the
  // same index.
  EXPECT_EQ(String("font_get_name", {5}), "<undefined>");
  EXPECT_EQ(String("font_get_fontname", {0}), "spr_font");
  EXPECT_EQ(Real("font_get_first", {0}), ' ');  // the appended space is the lowest code
  EXPECT_EQ(Real("font_get_size", {0}), 12);
  EXPECT_EQ(Real("font_set_cache_size", {0, 10}), 0);
  EXPECT_NE(ErrorOf([&] { Call("font_get_size", {Number(5)}); }), "");
}

TEST_F(FontBuiltins, TheFourMessages) {
  Call("font_add_sprite", {Number(0), Number('a'), Number(1), Number(0)});
  struct Case {
    const char* name;
    std::vector<double> arguments;
    const char* error;
  } cases[] = {
      {"font_add_sprite", {4, 'a', 0, 0}, "Trying to create font from non-existing sprite."},
      {"font_replace_sprite", {0, 4, 'a', 0, 0}, "Trying to replace font from non-existing sprite."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<RValue> arguments;
    for (double n : c.arguments) arguments.push_back(Number(n));
    EXPECT_EQ(ErrorOf([&] { Call(c.name, arguments); }), c.error);
  }
  // The ext form takes its characters as a string, which the table of doubles above cannot hold.
  std::vector<RValue> text = {Number(4), Text("ab"), Number(0), Number(0)};
  EXPECT_EQ(ErrorOf([&] { Call("font_add_sprite_ext", text); }),
            "Trying to create font from non-existing sprite.");
  // Deleting empties slot 0 but keeps it in the table, so the calls below get past the range check
  // and reach their own messages.
  ASSERT_TRUE(Font_Delete(0));
  EXPECT_EQ(ErrorOf([&] {
              // Sprite 0 exists, so the missing font is the sole cause of this error.
              Call("font_replace_sprite", {Number(0), Number(0), Number('a'), Number(0), Number(0)});
            }),
            "Trying to replace non-existing font.");
  EXPECT_EQ(ErrorOf([&] { Call("font_delete", {Number(0)}); }), "Trying to delete non-existing font.");
  // Past the table the strict read raises the reference error first.
  EXPECT_NE(ErrorOf([&] { Call("font_delete", {Number(1)}); }), "Trying to delete non-existing font.");
}

TEST_F(FontBuiltins, TheAntialiasSwitchOnlyReachesLaterFonts) {
  EXPECT_EQ(Real("font_add_get_enable_aa", {}), 1);
  Call("font_add_enable_aa", {Number(0)});
  EXPECT_EQ(Real("font_add_get_enable_aa", {}), 0);
  EXPECT_FALSE(g_FontAntialias);
  // A missing file: font reference -1.
  const RValue& missing =
      Call("font_add", {Text("absent.ttf"), Number(12), Number(0), Number(0), Number(32), Number(127)});
  EXPECT_EQ(missing.Kind(), VALUE_REF);
  // The low 32 bits hold the index; narrowing to uint32_t drops the kind bits above it, and
  // 0xFFFFFFFF then reads as -1.
  EXPECT_EQ(int32_t(uint32_t(missing.v64)), -1);
}

TEST_F(FontBuiltins, ReplacingAFontKeepsItsIndexAndName) {
  Call("font_add_sprite", {Number(0), Number('a'), Number(1), Number(0)});
  EXPECT_EQ(Real("font_replace_sprite", {0, 0, 'x', 1, 0}), 1);
  // The space (32) is below 'x' (120), so this shows that the replacement gets an appended space
  // too.
  EXPECT_EQ(Real("font_get_first", {0}), ' ');
  EXPECT_EQ(Font_Data(0)->GetGlyph('x', false)->ch, 'x');
  EXPECT_EQ(String("font_get_name", {0}), "__newfont0");
  EXPECT_EQ(Real("font_delete", {0}), 1);
  EXPECT_EQ(Real("font_exists", {0}), 0);
}

}  // namespace
