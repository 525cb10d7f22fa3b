// The variant pairs of the texture sizes and the battle sprite sets, built
// over a world whose sprites are names only (asset_get_index, sprite_exists
// and sprite_get_name answer over them).
#include <string>

#include "Files/Code/GameCodeApi.h"
#include "tests/game/code/GameWorld.h"

namespace {

using game_world::Array;
using game_world::Call;
using game_world::ErrorOf;
using game_world::Show;

class SpriteVariants : public game_world::GameCodeTest {
 protected:
  void SetUp() override {
    GameCodeTest::SetUp();
    game_world::SetAssets({{"spr_a_1k", 1},
                           {"spr_a_2k", 2},
                           {"spr_b_1K", 3},
                           {"spr_b_2k", 4},
                           {"spr_c", 5},
                           {"spr_d_2kx_1k", 7},
                           {"spr_d_1k", 8},
                           {"spr_d_2K", 9},
                           {"spr_h_dia_1k", 10},
                           {"spr_h_dia_2k", 11},
                           {"spr_h_noite_1k", 12},
                           {"spr_h_noite_2k", 13},
                           {"spr_e_dia_1k", 14},
                           {"spr_e_dia_2k", 15},
                           {"spr_h_1k_dia_1k", 16}});
  }
};

TEST_F(SpriteVariants, PairsResolveByTheBaseNameAndItsSizeSuffixes) {
  const struct {
    QJRValue sprite;
    const char* pair;
  } cases[] = {
      {"spr_a", "[1, 2]"},      {"spr_a_2k", "[1, 2]"},      {1.0, "[1, 2]"},  // the sprite spr_a_1k itself
      {"spr_b", "[3, 4]"},                                    // "_1K" stands in for a missing "_1k"
      {"spr_c", "[-1, -1]"},                                  // the plain sprite is no variant
      {5.0, "[-1, -1]"},        {"spr_d_2K", "[8, 9]"},       // "_2K" is cut; "_2K" is the fallback of "_2k"
      {"spr_d_2kx", "[7, -1]"},                               // not a suffix: looked up as spr_d_2kx_1k
      {"spr_d_3k", "[-1, -1]"}, {"spr_a_1k_2k", "[-1, -1]"},  // one suffix off: spr_a_1k_1k
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Show(c.sprite));
    EXPECT_EQ(Show(Call("texture_size_get_sprites", {c.sprite})), c.pair);
  }
  game_world::TakeCalls();
  Call("texture_size_get_sprites", {"spr_d_3k"});
  EXPECT_EQ(
      game_world::TakeCalls(),
      (std::vector<std::string>{"asset_get_index(\"spr_d_3k_1k\")", "asset_get_index(\"spr_d_3k_2k\")",
                                "asset_get_index(\"spr_d_3k_1K\")", "asset_get_index(\"spr_d_3k_2K\")"}));
}

TEST_F(SpriteVariants, AnArrayComesBackUncheckedAndANonSpriteFailsAtTheJoin) {
  const QJRValue pair = Array({"x", 1.0, 2.0});
  EXPECT_EQ(Call("texture_size_get_sprites", {pair}).pRefArray, pair.pRefArray);
  // The runtime's errors for adding text to a value that is no text.
  EXPECT_EQ(ErrorOf("texture_size_get_sprites", {QJRValue()}),
            "invalid type for += lhs=undefined (type=5), rhs=_1k (type=1)");
  EXPECT_EQ(ErrorOf("sprite_peleja_create", {QJRValue()}),
            "invalid type for += lhs=undefined (type=5), rhs=_dia (type=1)");
  EXPECT_EQ(ErrorOf("sprite_peleja_create", {99.0}), "unable to convert string \"_dia\" to number");
}

TEST_F(SpriteVariants, SetsGatherTheDayAndNightPairsOfTheBaseName) {
  const char* const full = "[[10, 11], [12, 13]]";
  const struct {
    QJRValue sprite;
    const char* set;
  } cases[] = {
      {"spr_h", full},
      {"spr_h_1k", full},
      {"spr_h_dia", full},
      {"spr_h_noite_2k", full},
      {10.0, full},                              // the sprite spr_h_dia_1k
      {"spr_h_1k_dia", "[[16, -1], [-1, -1]]"},  // only "_dia" comes off: base spr_h_1k
      {"spr_h_1k_2k", "[[16, -1], [-1, -1]]"},   // one size suffix off: base spr_h_1k
      {"spr_e", "[[14, 15], [-1, -1]]"},         // day only
      {"spr_a", "[[1, 2], [1, 2]]"},             // no periods: the plain pair twice
      {"spr_z", "[[-1, -1], [-1, -1]]"},         // nothing at all
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Show(c.sprite));
    EXPECT_EQ(Show(Call("sprite_peleja_create", {c.sprite})), c.set);
  }
}

}  // namespace
