/*
 * Checks how names are given indices, how one sprite entry expands into its size and period
 * variants, and how those variants are found again by name. The inputs are built in memory, so no
 * manifest files are read. AssignIndices returns a table whose slot number is the index, and the
 * look-up test runs on a table made the same way, so a change in assignment can fail the look-ups
 * too.
 */
#include <gtest/gtest.h>

#include "tools/gamemanifest/IndexAssignment.h"
#include "tools/gamemanifest/SpriteLookup.h"

namespace {

using manifest::IndexRequest;
using manifest::Problems;

// Pins claim their slots first, wherever they stand in the list; -1 asks for any free index. The
// free names then go in list order: a gets 0, b skips the pinned 1 and gets 2, c and d get 3 and
// 4, e skips 5 and gets 6.
TEST(IndexAssignment, PinnedFirstThenFreeNamesFillTheLowestGapsInOrder) {
  Problems problems;
  const manifest::IndexTable t = manifest::AssignIndices({{"a", -1, "f"},
                                                          {"pinned5", 5, "f"},
                                                          {"b", -1, "f"},
                                                          {"pinned1", 1, "f"},
                                                          {"c", -1, "f"},
                                                          {"d", -1, "f"},
                                                          {"e", -1, "f"},
                                                          {"g", -1, "f"}},
                                                         "object", problems);
  EXPECT_TRUE(problems.Empty()) << problems.Text();
  EXPECT_EQ(t.slots, (std::vector<std::string>{"a", "pinned1", "b", "c", "d", "pinned5", "e", "g"}));
}

TEST(IndexAssignment, GapsStayEmptyBelowAHighPin) {
  Problems problems;
  const manifest::IndexTable t = manifest::AssignIndices({{"a", -1, "f"}, {"far", 6, "f"}}, "room", problems);
  // The table reaches up to the highest pin, so index 6 gives 7 slots, with 1 to 5 left unnamed.
  ASSERT_EQ(t.slots.size(), 7u);
  EXPECT_EQ(t.At(0), "a");
  EXPECT_EQ(t.At(3), "");
  EXPECT_EQ(t.Find("far"), 6);
}

TEST(IndexAssignment, ClashesAndRepeatedNamesAreReported) {
  Problems problems;
  // One call must report both faults. Each message starts with the file of the later request and
  // points back to the earlier holder of the index or name.
  const manifest::IndexTable t = manifest::AssignIndices(
      {{"a", 2, "one.json"}, {"b", 2, "two.json"}, {"a", -1, "three.json"}}, "sprite", problems);
  EXPECT_TRUE(problems.Mentions("two.json: b: sprite index 2 is already pinned by a")) << problems.Text();
  EXPECT_TRUE(problems.Mentions("three.json: a: the sprite name is already used in one.json"))
      << problems.Text();
  EXPECT_EQ(t.Find("a"), 2);
  EXPECT_GE(t.Find("b"), 0);  // still placed, so later checks can go on
}

TEST(SpriteExpansion, PeriodsThenSizesHalfSizedOneKAndPinnedInOrder) {
  manifest::SpriteEntry e;
  e.name = "spr_p";
  e.periods = {"dia", "noite"};
  e.sizes = {"1k", "2k"};
  e.art.width = 101;
  e.art.height = 40;
  e.art.colour = 0xF0F0F0;
  e.origin = "bottom-centre";
  e.textureGroup = "txg_{size}_caatinga";
  // One index per variant in expansion order: the period changes slowest, so dia takes 7 and 8,
  // then noite 9 and 10.
  e.indices = {7, 8, 9, 10};
  e.art.boxed = true;
  e.art.firstBox = {0, 0, 101, 40};
  e.art.lastBox = {11, 5, 60, 33};
  const std::vector<manifest::SpriteAsset> assets = manifest::ExpandSprites({e});
  ASSERT_EQ(assets.size(), 4u);
  const char* names[] = {"spr_p_dia_1k", "spr_p_dia_2k", "spr_p_noite_1k", "spr_p_noite_2k"};
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_EQ(assets[i].name, names[i]);
    EXPECT_EQ(assets[i].pinned, int64_t(7 + i));
  }
  // The entry gives the 2k size. 1k halves it and rounds up, so 101 becomes 51, while the centre
  // of the 2k width rounds down to 50.
  EXPECT_EQ(assets[0].width, 51);
  EXPECT_EQ(assets[0].originY, 20);
  EXPECT_EQ(assets[1].originX, 50);
  EXPECT_EQ(assets[0].textureGroup, "txg_1k_caatinga");
  EXPECT_EQ(assets[3].textureGroup, "txg_2k_caatinga");
  EXPECT_EQ(assets[3].colour, 0x787878u);  // night: darker unless given
  // Frame boxes halve outward for 1k, so they still cover the 2k box.
  EXPECT_TRUE(assets[0].boxed);
  EXPECT_EQ(assets[0].firstBox, (manifest::ArtBox{0, 0, 51, 20}));
  // Left and top round down, right and bottom round up: 11, 5, 60, 33 becomes 5, 2, 30, 17.
  EXPECT_EQ(assets[2].lastBox, (manifest::ArtBox{5, 2, 30, 17}));
  EXPECT_EQ(assets[3].lastBox, (manifest::ArtBox{11, 5, 60, 33}));
}

// The game's look-ups by name, against a small sprite table.
TEST(SpriteLookup, SizeAndPeriodRulesResolveAsTheGameLooksThemUp) {
  Problems problems;
  const manifest::IndexTable t = manifest::AssignIndices({{"spr_a_1k", -1, ""},
                                                          {"spr_a_2k", -1, ""},
                                                          {"spr_b_1K", -1, ""},
                                                          {"spr_b_2k", -1, ""},
                                                          {"spr_c", -1, ""},
                                                          {"spr_d_dia_1k", -1, ""},
                                                          {"spr_d_dia_2k", -1, ""},
                                                          {"spr_d_noite_1k", -1, ""},
                                                          {"spr_d_noite_2k", -1, ""}},
                                                         "sprite", problems);
  using Pair = std::array<int64_t, 2>;
  EXPECT_EQ(manifest::TextureSizePair(t, "spr_a"), (Pair{0, 1}));
  EXPECT_EQ(manifest::TextureSizePair(t, "spr_a_2k"), (Pair{0, 1}));
  EXPECT_EQ(manifest::TextureSizePair(t, "spr_b"), (Pair{2, 3}));
  EXPECT_EQ(manifest::TextureSizePair(t, "spr_c"), (Pair{-1, -1}));  // a plain sprite is never a variant
  using Set = std::array<int64_t, 4>;
  // The set runs dia 1k, dia 2k, noite 1k, noite 2k. Without period variants, the one size pair
  // fills both halves.
  EXPECT_EQ(manifest::BattleSpriteSet(t, "spr_a"), (Set{0, 1, 0, 1}));
  EXPECT_EQ(manifest::BattleSpriteSet(t, "spr_d"), (Set{5, 6, 7, 8}));
  EXPECT_EQ(manifest::BattleSpriteSet(t, "spr_d_noite_2k"), (Set{5, 6, 7, 8}));
  EXPECT_EQ(manifest::BattleSpriteSet(t, "spr_d_1k_dia"),
            (Set{-1, -1, -1, -1}));  // suffixes in the wrong order
}

}  // namespace
