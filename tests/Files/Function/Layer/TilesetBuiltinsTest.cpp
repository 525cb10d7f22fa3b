// tileset_get_name and tileset_get_info over tilesets read from a BGND chunk.
#include "Files/Code/Conversions.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Function/Layer/TilesetBuiltins.h"
#include "tests/Files/Function/Common/BuiltinTestSupport.h"
#include "tests/Files/Tileset/TilesetTestSupport.h"

namespace {

// Checks the name and info queries on a tileset that is written into a game-data image and loaded
// back, so the numbers pass through the real reader. SetUp registers the names with this empty
// function, installs the real ones over it and then loads one animated tileset. The tests call the
// built-ins and walk the returned object with Member and Row. TearDown finalizes the tilesets
// before it detaches the image they were read from.
void F_Placeholder(RValue&, CInstance*, CInstance*, int, RValue*) {}

class TilesetBuiltins : public BuiltinTest {
 protected:
  void SetUp() override {
    BuiltinTest::SetUp();
    // The layer group registers the names; the tileset module fills them.
    Function_Add("tileset_get_name", F_Placeholder, 1, true);
    Function_Add("tileset_get_info", F_Placeholder, 1, true);
    InstallTilesetFunctions();
    Tileset_Init();
    gamedata::TilesetSpec animated = tileset_test::Grid("ts_anim", 16, 8, 4, 6);
    animated.frameCount = 3;
    // Given in microseconds; the info object reports it in milliseconds, so 100000 is expected
    // back as 100.
    animated.frameLengthUs = 100000;
    animated.separatorX = 2;
    // Three frames for each of the six tiles, in tile order: (0, 0, 0), (1, 1, 0), (3, 4, 0), (3,
    // 3, 3), (0, 9, 9) and (5, 5, 5). Tile 2 is the one that changes to another tile before its
    // first 0.
    animated.tiles = {0, 0, 0, 1, 1, 0, 3, 4, 0, 3, 3, 3, 0, 9, 9, 5, 5, 5};
    ASSERT_TRUE(tileset_test::LoadTilesets({animated}, {{0, 0, 80, 24, 0, 0, 80, 24, 80, 24, 7}}, m_image));
  }
  void TearDown() override {
    FINALIZE_Tileset();
    Wad_SetImage(nullptr, 0);
    BuiltinTest::TearDown();
  }
  // A null result covers both a missing key and a value that is no object, so a failed query shows
  // up as a failed check and not as a bad read.
  static const RValue* Member(const RValue& object, const char* key) {
    return object.Kind() == VALUE_OBJECT ? object.pObj->FindValue(key) : nullptr;
  }
  static std::vector<double> Row(const RValue* array) {
    std::vector<double> row;
    if (array == nullptr || array->Kind() != VALUE_ARRAY) return row;
    for (int i = 0; i < array->pRefArray->m_length; ++i) row.push_back(array->pRefArray->m_Array[i].val);
    return row;
  }
  std::vector<uint8_t> m_image;
};

TEST_F(TilesetBuiltins, NameOfAMissingTilesetIsUndefinedText) {
  EXPECT_EQ(String("tileset_get_name", {0}), "ts_anim");
  // There is one tileset, so index 1 is the first past the end; a negative index is treated the
  // same way.
  EXPECT_EQ(String("tileset_get_name", {1}), "<undefined>");
  EXPECT_EQ(String("tileset_get_name", {-1}), "<undefined>");
}

TEST_F(TilesetBuiltins, InfoReportsGeometryTimingAndOnlyTheAnimatedTiles) {
  const RValue& info = Call("tileset_get_info", {Number(0)});
  ASSERT_EQ(info.Kind(), VALUE_OBJECT);
  struct Case {
    const char* key;
    double value;
  } cases[] = {{"width", 80},           {"height", 24},     {"texture", 7},
               {"tile_width", 16},      {"tile_height", 8}, {"tile_horizontal_separator", 2},
               {"tile_columns", 4},     {"tile_count", 6},  {"frame_count", 3},
               {"frame_length_ms", 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const RValue* member = Member(info, c.key);
    // Asserting here ends the test before the null pointer could be read by the conversion below.
    ASSERT_NE(member, nullptr);
    EXPECT_EQ(REAL_RValue_Ex(member), c.value);
  }
  const RValue* frames = Member(info, "frames");
  ASSERT_NE(frames, nullptr);
  // The frames object is keyed by tile index as text, so "2" names the third tile and not a
  // position in the list.
  EXPECT_EQ(Row(Member(*frames, "2")), (std::vector<double>{3, 4}));  // up to the first 0
  EXPECT_EQ(Member(*frames, "0"), nullptr);                           // starts with 0
  EXPECT_EQ(Member(*frames, "1"), nullptr);                           // its own index up to the first 0
  EXPECT_EQ(Member(*frames, "3"), nullptr);                           // its own index throughout
  EXPECT_EQ(Member(*frames, "4"), nullptr);                           // starts with 0
  EXPECT_EQ(Member(*frames, "5"), nullptr);                           // (5, 5, 5)
}

TEST_F(TilesetBuiltins, InfoOfAMissingTilesetLeavesTheResultUntouched) {
  const RValue& info = Call("tileset_get_info", {Number(3)});
  EXPECT_EQ(info.Kind(), VALUE_UNDEFINED);
}

}  // namespace
