// Legacy tile elements for scripts.
#include "tests/Files/Function/Layer/LayerBuiltinsTestSupport.h"

namespace layer_builtins_test {
namespace {

using Ops = CLayerManager;

// Calls the legacy tile built-ins by name with script values, then reads the outcome back through
// the matching getters or the layer manager. The fixture puts a tile and a sprite element on one
// named layer; the sprite stands for an id that exists but is not a tile, and 999 for an id that
// does not exist. The layer has to be added before the tile, because the create call looks it up
// by name. Googletest builds a fresh fixture per test, so a test may change or destroy these
// elements.
class LayerTileTest : public LayerBuiltinsTest {
 protected:
  void SetUp() override {
    LayerBuiltinsTest::SetUp();
    m_layer = Ops::AddLayer(Room(), 0, "tiles");
    // The layer was added as "tiles" and is asked for as "TILES", so creation depends on a lookup
    // that ignores case. The position (3, 4) and sprite 1 given here are what the fresh-tile test
    // expects to read back.
    m_tile = int(Real("layer_tile_create", {Str("TILES"), Number(3), Number(4), Number(1), Number(0),
                                            Number(0), Number(16), Number(16)}));
    m_sprite = Ops::AddNewElement(Room(), m_layer, Ops::GetNewSpriteElement(), false);
  }
  CLayer* m_layer = nullptr;
  int m_tile = -1;
  int m_sprite = -1;
};

std::string Quoted(const char* name) { return std::string("\"") + name + "\"() - wrong number of arguments"; }

TEST_F(LayerTileTest, EachSetterAndGetterReachesItsFieldAndAnswersItsOwnValueWhenMissing) {
  const struct {
    const char* setter;
    const char* getter;
    double value;
    // Differs from the value passed where the setter normalises it: a visibility of 0.5 reads back
    // as 1.
    double stored;
    // What the getter answers both for the sprite's id and for an unknown id. It varies by
    // property: -1 for the sprite, 1 for the scales, 0 for the others.
    double missing;
  } cases[] = {
      {"layer_tile_change", "layer_tile_get_sprite", 2, 2, -1},
      {"layer_tile_xscale", "layer_tile_get_xscale", 2, 2, 1},
      {"layer_tile_yscale", "layer_tile_get_yscale", 0.5, 0.5, 1},
      {"layer_tile_blend", "layer_tile_get_blend", 0xFF, 0xFF, 0},
      {"layer_tile_alpha", "layer_tile_get_alpha", 0.25, 0.25, 0},
      {"layer_tile_x", "layer_tile_get_x", -8, -8, 0},
      {"layer_tile_y", "layer_tile_get_y", 9, 9, 0},
      {"layer_tile_visible", "layer_tile_get_visible", 0, 0, 0},
      {"layer_tile_visible", "layer_tile_get_visible", 0.5, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.setter) + " " + std::to_string(c.value));
    EXPECT_EQ(Real(c.setter, {Number(m_tile), Number(c.value)}), -1);
    EXPECT_EQ(Real(c.getter, {Number(m_tile)}), c.stored);
    EXPECT_EQ(Real(c.setter, {Number(m_sprite), Str("not a number")}), -1);
    EXPECT_EQ(Real(c.getter, {Number(m_sprite)}), c.missing);
    EXPECT_EQ(Real(c.getter, {Number(999)}), c.missing);
    EXPECT_EQ(ErrorOf(c.setter, {Number(m_tile)}), Quoted(c.setter));
    EXPECT_EQ(ErrorOf(c.getter, {}), Quoted(c.getter));
  }
  // The value is converted after the tile is found. With id 999 the text "x" raises nothing, while
  // the same text for the real tile is an error.
  EXPECT_EQ(ErrorOf("layer_tile_x", {Number(999), Str("x")}), "");
  EXPECT_NE(ErrorOf("layer_tile_x", {Number(m_tile), Str("x")}), "");
  EXPECT_EQ(ErrorOf("layer_tile_region", {Number(m_tile)}),
            "layer_tile_region() - wrong number of arguments");
  EXPECT_EQ(ErrorOf("layer_tile_get_region", {}), "layer_tile_get_region() - wrong number of arguments");
  EXPECT_EQ(ErrorOf("layer_tile_create", {}), "layer_tile_create() - wrong number of arguments");
  EXPECT_EQ(ErrorOf("layer_tile_destroy", {}), "layer_tile_destroy() - wrong number of arguments");
  EXPECT_EQ(ErrorOf("layer_tile_exists", {}), "layer_tile_exists() - takes one or two parameters");
}

TEST_F(LayerTileTest, ANewTileHasThePoolValuesAndShowsItsRegion) {
  const struct {
    const char* getter;
    // The fresh blend is 4294967295, all 32 bits set, so the getter must answer it as an unsigned
    // number and not as -1.
    double value;
  } fresh[] = {{"layer_tile_get_xscale", 1},  {"layer_tile_get_yscale", 1},
               {"layer_tile_get_alpha", 1},   {"layer_tile_get_blend", 4294967295.0},
               {"layer_tile_get_visible", 1}, {"layer_tile_get_sprite", 1},
               {"layer_tile_get_x", 3},       {"layer_tile_get_y", 4}};
  for (const auto& f : fresh) {
    SCOPED_TRACE(f.getter);
    EXPECT_EQ(Real(f.getter, {Number(m_tile)}), f.value);
  }
  Call("layer_tile_region", {Number(m_tile), Number(16), Number(32), Number(8), Number(8)});
  const RValue& region = Call("layer_tile_get_region", {Number(m_tile)});
  ASSERT_EQ(region.Kind(), VALUE_ARRAY);
  ASSERT_EQ(region.pRefArray->m_length, 4);
  const double expected[] = {16, 32, 8, 8};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(region.pRefArray->m_Array[i].val, expected[i]);
  // A missing tile gives the plain number -1 in place of the four-element array, so a caller has
  // to check the kind before indexing.
  EXPECT_EQ(Real("layer_tile_get_region", {Number(999)}), -1);
}

TEST_F(LayerTileTest, ExistsCountsAnyElementByIdOrOnlyTilesOnALayer) {
  // With one argument the sprite's id counts as existing; adding the layer argument turns on the
  // check that the element is a tile, and the same id gives 0.
  EXPECT_EQ(Real("layer_tile_exists", {Number(m_sprite)}), 1);
  EXPECT_EQ(Real("layer_tile_exists", {Str("tiles"), Number(m_sprite)}), 0);
  EXPECT_EQ(Real("layer_tile_exists", {Str("tiles"), Number(m_tile)}), 1);
  EXPECT_EQ(Real("layer_tile_exists", {Number(999)}), 0);
}

TEST_F(LayerTileTest, CreateOnAMissingLayerLogsAndReadsNoMoreArguments) {
  m_lines.lines.clear();
  // The undefined value sits in the fourth argument, behind the layer name. Comparing the whole
  // log with a single line shows that nothing else was reported.
  EXPECT_EQ(Real("layer_tile_create", {Str("nope"), Number(0), Number(0), Undefined(), Number(0), Number(0),
                                       Number(1), Number(1)}),
            -1);
  EXPECT_EQ(m_lines.lines, std::vector<std::string>{
                               "layer_tile_create() - could not find specified layer in current room\n"});
}

TEST_F(LayerTileTest, DestroyingTheLastElementOfADynamicLayerRemovesTheLayer) {
  const int lone = Ops::AddNewElementAtDepth(Room(), 70, Ops::GetNewTileElement(), false, true);
  // The layer id is taken while the tile still exists, since the path from element to layer is
  // gone once the tile is destroyed.
  const int dynamicId = Ops::GetElementFromID(Room(), lone)->m_pLayer->m_id;
  Call("layer_tile_destroy", {Number(lone)});
  EXPECT_EQ(Ops::GetLayerFromID(Room(), dynamicId), nullptr);
  // Destroy does not check the element's type: given the sprite's id, it removes the sprite.
  Call("layer_tile_destroy", {Number(m_sprite)});
  EXPECT_EQ(Ops::GetElementFromID(Room(), m_sprite), nullptr);
  EXPECT_NE(Ops::GetLayerFromID(Room(), m_layer->m_id), nullptr) << "a named layer stays";
}

}  // namespace
}  // namespace layer_builtins_test
