// The tilemap built-ins over the tilemap fixture: tile words, cells by cell
// and by pixel, resizing, empty maps, the tile-index test and the masks.
#include "Files/Base/Setting.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/RefTypes.h"
#include "Files/Function/Layer/TilemapBuiltins.h"
#include "Files/Function/Layer/TilesetBuiltins.h"
#include "tests/Files/Function/Common/BuiltinTestSupport.h"
#include "tests/Files/Function/Game/TilemapFixture.h"
#include "tests/common/ConsoleCapture.h"

namespace commands_test {
namespace {

// Exercises the tilemap and tileset built-ins through the function registry, against the small map
// that the base fixture supplies. The names are first registered with this empty function and the
// two install calls then put the real functions behind them, so registration has to come first.
// Tests reach the functions through Call, which keeps each result until TearDown; Real and Map are
// shortcuts that build numeric arguments, Map putting the tilemap handle in front. Results are
// checked by value, by raised error text or by captured console lines, as failures are reported in
// different ways.
void F_Placeholder(RValue&, CInstance*, CInstance*, int, RValue*) {}

// A built-in that a test calls by name needs its entry here, because SetUp registers just these
// names before installing.
constexpr const char* kNames[] = {"layer_tilemap_get_id",
                                  "layer_tilemap_exists",
                                  "layer_tilemap_create",
                                  "layer_tilemap_destroy",
                                  "tilemap_tileset",
                                  "tilemap_x",
                                  "tilemap_y",
                                  "tilemap_set",
                                  "tilemap_set_at_pixel",
                                  "tilemap_get_tileset",
                                  "tilemap_get_tile_width",
                                  "tilemap_get_tile_height",
                                  "tilemap_get_width",
                                  "tilemap_get_height",
                                  "tilemap_set_width",
                                  "tilemap_set_height",
                                  "tilemap_get_x",
                                  "tilemap_get_y",
                                  "tilemap_get",
                                  "tilemap_get_at_pixel",
                                  "tilemap_get_cell_x_at_pixel",
                                  "tilemap_get_cell_y_at_pixel",
                                  "tilemap_clear",
                                  "draw_tilemap",
                                  "draw_tile",
                                  "tilemap_set_global_mask",
                                  "tilemap_get_global_mask",
                                  "tilemap_set_mask",
                                  "tilemap_get_mask",
                                  "tilemap_get_frame",
                                  "tile_set_empty",
                                  "tile_set_index",
                                  "tile_set_flip",
                                  "tile_set_mirror",
                                  "tile_set_rotate",
                                  "tile_get_empty",
                                  "tile_get_index",
                                  "tile_get_flip",
                                  "tile_get_mirror",
                                  "tile_get_rotate",
                                  "tileset_get_texture",
                                  "tileset_get_uvs"};

class TilemapBuiltins : public TilemapGame {
 protected:
  void SetUp() override {
    TilemapGame::SetUp();
    // The registry is finalized before the names are added, so the table is built from this list,
    // and again in TearDown so that the entries do not outlast the test.
    FINALIZE_Code_Function();
    for (const char* name : kNames) Function_Add(name, F_Placeholder, -1, true);
    InstallTilemapFunctions();
    InstallTilesetFunctions();
  }
  void TearDown() override {
    // Kept results are released before the registry and the game fixture are torn down, as they
    // may hold strings or arrays.
    for (RValue& value : m_kept) FREE_RValue(&value);
    FINALIZE_Code_Function();
    TilemapGame::TearDown();
  }
  // The reference points into a vector that grows with each call, so it may dangle after the next
  // Call, Real or Map. Finish reading one result, or copy what is needed, before making another
  // call.
  const RValue& Call(const char* name, std::vector<RValue> args) {
    m_kept.push_back(CallRegistered(name, args));
    return m_kept.back();
  }
  double Real(const char* name, std::initializer_list<double> numbers) {
    std::vector<RValue> args;
    for (double n : numbers) args.push_back(Number(n));
    return Call(name, args).val;
  }
  double Map(const char* name, std::initializer_list<double> rest) {
    std::vector<RValue> args = {Tilemap()};
    for (double n : rest) args.push_back(Number(n));
    return Call(name, args).val;
  }
  // Builds a typed handle from the fixture's element id. Other tests pass the bare id as a number,
  // and the built-ins called that way accept it too.
  RValue Tilemap() const {
    RValue value;
    RValue_SetRef(&value, REFTYPE_TILEMAP, m_id);
    return value;
  }
  std::vector<RValue> m_kept;
};

TEST_F(TilemapBuiltins, TileWordsAreBuiltAndTakenApartBitByBit) {
  EXPECT_EQ(Real("tilemap_get_global_mask", {}), 2147483647.0);
  // The flip flag is bit 29: setting it on 0 gives 536870912, and adding index 5 gives 536870917.
  // Setting the index must leave the flag alone.
  const double flipped = Real("tile_set_index", {Real("tile_set_flip", {0, 1}), 5});
  EXPECT_EQ(flipped, 536870917.0);
  EXPECT_EQ(Real("tile_get_index", {flipped}), 5);
  EXPECT_EQ(Real("tile_get_flip", {flipped}), 1);
  EXPECT_EQ(Real("tile_get_mirror", {flipped}), 0);
  EXPECT_EQ(Real("tile_get_empty", {flipped}), 0);
  // Emptying clears the index bits and keeps the flags: 0x40000007 becomes 0x40000000, whose bit
  // 30 is the rotate flag checked next.
  EXPECT_EQ(Real("tile_set_empty", {double(0x40000007)}), double(0x40000000));
  EXPECT_EQ(Real("tile_get_rotate", {double(0x40000000)}), 1);
  // 0x80005 has bit 19 set above the index 5. The setter lets that bit through into the word,
  // while the getter cuts it off and answers 5.
  const double unmasked = Real("tile_set_index", {0, double(0x80005)});
  EXPECT_EQ(unmasked, double(0x80005));
  EXPECT_EQ(Real("tile_get_index", {unmasked}), 5);
  EXPECT_EQ(Real("tile_set_mirror", {double(0x10000003), 0.4}), 3);  // flags above 0.5 only
  // A word with bit 31 comes back as a negative number from the setters.
  EXPECT_EQ(Real("tile_set_flip", {2147483648.0, 1}), -1610612736.0);
  // The message names the function with a "tilemap_" prefix that the registered name lacks, so the
  // search is for that spelling.
  EXPECT_NE(ErrorOf([&] {
              Real("tile_get_index", {1, 2});
            }).find("tilemap_tile_get_index() - wrong number"),
            std::string::npos);
}

// The origin is (100, 50) and cells are 4 by 4 pixels in a map of 3 columns and 2 rows. Pixel
// (111.9, 57.9) lies 11.9 and 7.9 from the origin, which gives column 2, row 1. Pixel 99.5 is half
// a pixel left of the map and must give -1; truncating -0.5 / 4 toward zero would wrongly name
// column 0. Pixel (104, 54) is inside on an empty cell, so its word is 0 and not -1.
TEST_F(TilemapBuiltins, PixelsNameCellsFromTheOriginWithTheLayerOffset) {
  SetCell(0, 0, 1);
  SetCell(2, 1, 2);
  struct Case {
    float x, y;
    double word, column, row;
  } cases[] = {{100, 50, 1, 0, 0},    {99.5f, 50, -1, -1, -1}, {111.9f, 57.9f, 2, 2, 1},
               {112, 50, -1, -1, -1}, {100, 58, -1, -1, -1},   {104, 54, 0, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    EXPECT_EQ(Map("tilemap_get_at_pixel", {c.x, c.y}), c.word);
    EXPECT_EQ(Map("tilemap_get_cell_x_at_pixel", {c.x, c.y}), c.column);
    EXPECT_EQ(Map("tilemap_get_cell_y_at_pixel", {c.x, c.y}), c.row);
  }
  // The layer offset moves the map's left edge from 100 to 200, so the old corner pixel now falls
  // outside. Pixel (211, 57) is then 11 and 7 from the origin, which is cell (2, 1).
  m_layer->m_xoffset = 100;
  EXPECT_EQ(Map("tilemap_get_at_pixel", {200, 50}), 1);
  EXPECT_EQ(Map("tilemap_get_at_pixel", {100, 50}), -1);
  EXPECT_TRUE(Call("tilemap_set_at_pixel", {Tilemap(), Number(3), Number(211), Number(57)}).val != 0);
  EXPECT_EQ(Map("tilemap_get", {2, 1}), 3);
}

TEST_F(TilemapBuiltins, CellsKeepWholeWordsAndRefuseIndicesPastTheTileset) {
  runner_test::ConsoleCapture console;
  // Bit 31 is masked off for the index test but kept in the cell.
  const RValue& set = Call("tilemap_set", {Tilemap(), Number(2147483651.0), Number(1), Number(1)});
  EXPECT_EQ(set.Kind(), VALUE_BOOL);
  EXPECT_NE(set.val, 0);
  const double word = Map("tilemap_get", {1, 1});
  EXPECT_EQ(word, 2147483651.0);
  EXPECT_EQ(Real("tile_get_index", {word}), 3);
  // A word read from one cell can be written to another unchanged, bit 31 included.
  EXPECT_EQ(Call("tilemap_set", {Tilemap(), Number(word), Number(0), Number(0)}).val, 1);
  EXPECT_EQ(Map("tilemap_get", {0, 0}), word);

  EXPECT_EQ(Call("tilemap_set", {Tilemap(), Number(4), Number(0), Number(1)}).val, 0);  // the tile count
  EXPECT_TRUE(console.Has("tilemap_set() - tile index outside tile set size\n"));
  EXPECT_EQ(Call("tilemap_set", {Tilemap(), Number(1), Number(3), Number(0)}).val, 0);  // outside: silent
  // With a global mask of 0 the index test sees 7 & 0 = 0, which is below the tile count of 4, so
  // the write passes. The cell still receives the unmasked 7.
  Real("tilemap_set_global_mask", {0});
  EXPECT_EQ(Call("tilemap_set", {Tilemap(), Number(7), Number(0), Number(1)}).val, 1);
  EXPECT_EQ(Map("tilemap_get", {0, 1}), 7);
  EXPECT_EQ(Map("tilemap_get", {3, 0}), -1);
}

TEST_F(TilemapBuiltins, ResizingKeepsCellsAtTheirCoordinates) {
  // Fills the cells row by row with 1, 2, 3 and then 4, 5, 6, so a cell's word tells where it came
  // from.
  for (int i = 0; i < 6; ++i) SetCell(i % 3, i / 3, uint32_t(i + 1));
  // A width of 0 is raised to 1. Cell (0, 1) must still hold 4: had the words merely been cut off
  // in storage order, it would hold 2.
  Map("tilemap_set_width", {0});
  EXPECT_EQ(Map("tilemap_get_width", {}), 1);
  EXPECT_EQ(Map("tilemap_get", {0, 0}), 1);
  EXPECT_EQ(Map("tilemap_get", {0, 1}), 4);
  Map("tilemap_set_width", {4});
  Map("tilemap_set_height", {3});
  EXPECT_EQ(Map("tilemap_get_height", {}), 3);
  EXPECT_EQ(Map("tilemap_get", {0, 1}), 4);
  // Cell (1, 0) held 2 before the shrink; after growing back it must read 0, like the cells that
  // are new.
  for (auto [column, row] : {std::pair{1, 0}, {3, 1}, {0, 2}})
    EXPECT_EQ(Map("tilemap_get", {double(column), double(row)}), 0);
  EXPECT_NE(ErrorOf([&] { Map("tilemap_set_width", {}); }).find("tilemap_set_width() - wrong number"),
            std::string::npos);
}

TEST_F(TilemapBuiltins, AMapWithoutCellsRefusesToBeSetOrRead) {
  runner_test::ConsoleCapture console;
  RValue layer;
  RValue_SetRef(&layer, REFTYPE_LAYER, m_layer->m_id);
  // Width 0 with height 5 still makes a map, but one without cells, which the log line below
  // reports as 0 by 0.
  const RValue& made =
      Call("layer_tilemap_create", {layer, Number(0), Number(0), Number(0), Number(0), Number(5)});
  ASSERT_EQ(made.Kind(), VALUE_REF);
  // The low 32 bits of a reference value hold the element id.
  const int id = int32_t(made.v64);
  EXPECT_EQ(Call("tilemap_set", {Number(id), Number(1), Number(0), Number(0)}).val, 0);
  EXPECT_TRUE(console.Has("tilemap_set() - tilemap is 0 by 0, not setting anything\n"));
  // Reading a map without cells raises a script error, whereas writing to it just logs and answers
  // 0.
  EXPECT_EQ(ErrorOf([&] {
              Call("tilemap_get", {Number(id), Number(0), Number(0)});
            }),
            "tilemap_get() - tilemap element corrupted");
  // New elements go in before the older ones: the tilemap nearer the list's
  // tail is the first one; by name too.
  EXPECT_EQ(int32_t(Call("layer_tilemap_get_id", {layer}).v64), m_id);
  RValue name;
  RValue_SetUndefined(&name);
  QJCreateString(&name, "TILES");
  EXPECT_EQ(int32_t(Call("layer_tilemap_get_id", {name}).v64), m_id);
  FREE_RValue(&name);
  EXPECT_EQ(Call("layer_tilemap_exists", {layer, Number(m_id)}).val, 1);
  EXPECT_EQ(Call("layer_tilemap_exists", {layer, Number(id)}).val, 1);
  Call("layer_tilemap_destroy", {Number(m_id)});
  // The destroy call removed the element behind this fixture pointer, so it is cleared to keep
  // later code from using it.
  m_tilemap = nullptr;
  EXPECT_EQ(Call("layer_tilemap_exists", {layer, Number(m_id)}).val, 0);
  // With the first map gone, the lookup moves on to the remaining one, even though that map has no
  // cells.
  EXPECT_EQ(int32_t(Call("layer_tilemap_get_id", {layer}).v64), id);
}

// The layer argument is read as every layer built-in reads it: a handle of
// another kind is refused, and without a room nothing is read at all.
TEST_F(TilemapBuiltins, TheLayerArgumentIsReadAsTheLayerGroupReadsIt) {
  runner_test::ConsoleCapture console;
  RValue sprite;
  RValue_SetRef(&sprite, REFTYPE_SPRITE, 0);
  // A search from the back limited to position 0 is a prefix test, so the rest of the message is
  // left open.
  EXPECT_EQ(ErrorOf([&] {
              Call("layer_tilemap_get_id", {sprite});
            }).rfind("layer_tilemap_get_id argument 1 incorrect type", 0),
            0u);
  Setting<CRoom*> noRoom(Run_Room, nullptr);
  RValue undefined;
  RValue_SetUndefined(&undefined);
  // The empty error text also shows that Call returned normally and stored its result, which is
  // what lets the next line read it from the back of the kept list.
  EXPECT_EQ(ErrorOf([&] { Call("layer_tilemap_exists", {undefined, Number(m_id)}); }), "");
  EXPECT_EQ(m_kept.back().val, 0);
  EXPECT_TRUE(console.Has("layer_tilemap_exists() - specified tilemap not found\n"));
}

TEST_F(TilemapBuiltins, MasksAndPropertiesOfTheMapAndItsTileset) {
  runner_test::ConsoleCapture console;
  EXPECT_EQ(Map("tilemap_get_mask", {}), 2147483647.0);
  // All 32 bits of the mask must survive and read back as a positive number, so it cannot pass
  // through a signed integer.
  Map("tilemap_set_mask", {4294967295.0});
  EXPECT_EQ(Map("tilemap_get_mask", {}), 4294967295.0);
  EXPECT_EQ(Map("tilemap_get_tile_width", {}), 4);
  EXPECT_EQ(Map("tilemap_get_x", {}), 100);
  // Tileset 7 does not exist, yet assigning it raises nothing here. The failure appears once a
  // property has to be fetched from the tileset.
  Map("tilemap_tileset", {7});
  EXPECT_EQ(ErrorOf([&] { Map("tilemap_get_tile_height", {}); }),
            "tilemap_get_tile_height() - could not find tileset for this map");
  // An unknown map gives -1 and a log line, unlike a known map with a missing tileset, which
  // raises an error.
  EXPECT_EQ(Real("tilemap_get_frame", {999}), -1);
  EXPECT_TRUE(console.Has("tilemap_get_frame() - couldn't find specified tilemap\n"));
  EXPECT_EQ(Real("tilemap_get_width", {999}), -1);
  Map("tilemap_tileset", {0});
  Map("tilemap_clear", {2});
  // Column 2, row 1 is the last cell of the 3 by 2 map, so the clear must have run to the end.
  EXPECT_EQ(Map("tilemap_get", {2, 1}), 2);
  // The tileset has 4 tiles, so 4 is the first index past the end and is refused.
  Real("draw_tile", {0, 4, 0, 0, 0});
  EXPECT_TRUE(console.Has("draw_tile() - tile index outside tile set count\n"));
  const RValue& uvs = Call("tileset_get_uvs", {Number(0)});
  ASSERT_EQ(uvs.Kind(), VALUE_ARRAY);
  EXPECT_EQ(uvs.pRefArray->m_length, 8);
  EXPECT_EQ(ErrorOf([&] { Call("tileset_get_texture", {Number(3)}); }),
            "Trying to get texture from non-existing tileset.");
}

}  // namespace
}  // namespace commands_test
