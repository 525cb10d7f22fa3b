/*
 * Tests the manifest checks on a small game held as JSON texts. The fixture reads the texts into
 * one manifest, assigns the indexes and runs the manifest and demand checks, which add to one list
 * of problems. One test shows that the unchanged texts give no problems; the others edit a text by
 * replacing a piece of it and look for the message this must cause. A changed fixture text
 * therefore has to stay valid and still contain the pieces the cases search for.
 */
#include <gtest/gtest.h>

#include <functional>

#include "tools/gamemanifest/DemandChecks.h"
#include "tools/gamemanifest/ManifestChecks.h"
#include "tools/gamemanifest/ManifestReader.h"

namespace {

using manifest::ManifestFile;
using manifest::Problems;

// A small game that meets its own demands; each case below breaks one thing.
struct Fixture {
  std::string project = R"({"name": "t", "room_order": ["rm_start", "rm_battle"],
    "texture_groups": [{"name": "default"}]})";
  // Only obj_child pins its index; the others are given theirs. Its sprite is the name of a size
  // variant, because the entry name spr_icon is not itself a sprite, as a case below shows.
  std::string objects = R"({"objects": [
    {"name": "obj_parent"},
    {"name": "obj_child", "index": 3, "parent": "obj_parent", "sprite": "spr_icon_2k"},
    {"name": "obj_keeper", "persistent": true}]})";
  // An entry can stand for several sprites. By default it makes a _1k and a _2k variant: spr_icon
  // at 4 gives spr_icon_1k at 4 and spr_icon_2k at 5. The art size is that of the 2k variant, so
  // 20 x 10 becomes 10 x 5 at 1k, and frame boxes halve likewise. An empty sizes list keeps the
  // plain name, periods add their own name part, and {1..3} makes three entries in a row from
  // index 20.
  std::string sprites = R"({"sprites": [
    {"name": "spr_icon", "index": 4, "art": {"size": [20, 10]}},
    {"name": "spr_bar", "index": 30, "sizes": [], "art": {"size": [6, 64], "colour": "#ffffff"}, "origin": [3, 0]},
    {"name": "spr_hero", "periods": ["dia", "noite"], "frames": 8,
     "art": {"size": [20, 30], "frame_box": {"first": [0, 0, 20, 30], "last": [4, 6, 16, 20]}}},
    {"name": "spr_ground_{1..3}", "index": 20, "sizes": [], "art": {"size": [16, 16]}}]})";
  // The instance says "main" while the layer is "Main": layer names match whatever their case, and
  // the fixture would report a problem otherwise.
  std::string start = R"({"name": "rm_start", "index": 0, "size": [100, 100],
    "layers": [{"name": "Main"}], "instances": [{"object": "obj_keeper", "layer": "main", "at": [0, 0]}]})";
  // The order of the instances matters: obj_child comes before obj_keeper on the same layer, which
  // meets both the creation order and the drawing order in the demands. The creation function's
  // name must carry the room name and the number 0 for this first placement.
  std::string battle = R"({"name": "rm_battle", "index": 3, "size": [100, 100],
    "layers": [{"name": "Player"}, {"name": "Chao", "kind": "assets", "sprites": [{"sprite": "spr_icon_1k", "at": [1, 2]}]}],
    "instances": [{"object": "obj_child", "layer": "Player", "at": [5, 5],
                   "precreate": "kzl_RoomCC_rm_battle_0_PreCreate"},
                  {"object": "obj_keeper", "layer": "Player", "at": [0, 0]}]})";
  // The raw string needs the delimiter x, since cells such as "Cura (VEXO/RUZU)" contain a bracket
  // and a quote that would end a plain one. Demands name columns by position from 0: KIND is 2,
  // SINAL 6 and PRECO 9. In row CA001, KIND 8 requires its ARMA link to reach a row with SINAL 1,
  // which CA000 has. KIND 8 is not in the negative list, so its price 40 must be above 0.
  std::string content = R"x({"table": "CARTAS", "id_prefix": "CA", "columns": [
      {"title": "ID", "kind": "id"}, {"title": "TITULO", "kind": "text"}, {"title": "KIND", "kind": "enum", "max": 8},
      {"title": "ARMA", "kind": "link", "table": "CARTAS",
       "linked_by_kind": {"kind_column": "KIND", "linked_column": "SINAL", "values": [[8, 1], [5, -1]]}}, {"title": "SPRITE", "kind": "sprite"},
      {"title": "FUNCAO", "kind": "function", "keys": ["ATAQUE_A"]}, {"title": "SINAL", "kind": "signed"},
      {"title": "ATRIBUTO", "kind": "attribute", "required_by": ["ATAQUE_A"]}, {"title": "OUTRO", "kind": "attribute"},
      {"title": "PRECO", "kind": "real", "sign_by_kind": {"kind_column": "KIND", "negative": [5, 6, 7]}},
      {"title": "DIA", "kind": "sprite-day"}],
    "rows": [["CA000", "T_A", 0, "", "spr_hero", "ATAQUE_A", 1, "Cura (VEXO/RUZU)", "", 10, "spr_icon"],
             ["CA001", "T_A", 8, "CA000", "spr_icon", "ATAQUE_A", -1, "Sorte (GERAL/VEXO/RUZU)", "Re-rolls (GERAL)", 40, "spr_hero_dia"]]})x";
  // These rows mark the limits of the check for texts that only repeat their id. "Go" and "Oasis"
  // equal one word of their ids and pass. The Portuguese "Mais ouro" equals the middle words of
  // its id and passes too, although the same words in the English column are reported.
  std::string strings =
      R"({"languages": ["EN", "PT"], "rows": [["T_A", "a", "a"], ["BT_GO", "Go", "Vai"],
          ["BENZEDEIRA_MAIS_OURO_TITULO", "More gold", "Mais ouro"], ["MAP_OASIS", "Oasis", "Oásis"]]})";
  // Each entry is met by the texts above, so a case can break one by editing either side. A null
  // room name accepts whatever room sits at that index. Cells are pairs of column and value: [2,
  // 8] and [6, -1] must both hold in one row, here CA001. The two minimum entries reach that same
  // row, once by id and once by position. Index 0 in the art list is spr_hero_dia_1k, whose centre
  // [5, 7] is that of a 10 x 15 sprite, rounded down.
  std::string demands = R"({
    "objects": [{"index": 3, "name": "obj_child"}], "rooms": [{"index": 0, "name": null}, {"index": 3, "name": "rm_battle"}],
    "sprites": [4, 5], "sprite_pairs": [[4, 5]], "texture_size_sprites": [4],
    "sprite_names": ["spr_icon"], "battle_sprite_names": ["spr_hero"], "min_frames": {"spr_hero": 8},
    "sprite_art": [{"index": 30, "origin": [3, 0], "colour": "#ffffff"},
                   {"index": 0, "origin": [5, 7], "frame_box": {"first": [0, 0, 10, 15], "last": [2, 3, 8, 10]}},
                   {"name": "spr_icon_1k", "origin": [5, 2], "size": [10, 5]}],
    "consecutive_sprites": [["spr_ground_1", "spr_ground_2", "spr_ground_3"]],
    "descends": [["obj_child", "obj_parent"]], "persistent": ["obj_keeper"], "object_names": ["obj_parent", "obj_keeper"],
    "room_layers": {"rm_battle": ["player", "Chao"]}, "room_instances": {"rm_battle": ["obj_child"]},
    "creation_order": [["rm_battle", "obj_child", "obj_keeper"]], "drawn_over": [["rm_battle", "obj_child", "obj_keeper"]],
    "not_assets": ["obj_player"],
    "content_ids": {"CARTAS": ["CA000", "CA001"]}, "content_rows": {"CARTAS": 2},
    "content_rows_with": [{"table": "CARTAS", "cells": [[2, 8], [6, -1]]}],
    "content_cells_at_least": [{"table": "CARTAS", "row": "CA001", "column": 2, "at_least": 5},
                               {"table": "CARTAS", "row": 1, "column": 2, "at_least": 8}],
    "strings": ["BT_GO"]})";

  // Builds a new manifest and a new problem list on every call, so a test can edit the texts
  // further and check again without leftovers from the call before.
  Problems Check() const {
    manifest::Manifest m;
    Problems problems;
    m.root = ".";
    // Pointers to the members avoid copying the texts and pick up edits made before the call. Room
    // appears twice because each room has its own text.
    const std::pair<ManifestFile, const std::string*> files[] = {
        {ManifestFile::Project, &project}, {ManifestFile::Objects, &objects},
        {ManifestFile::Sprites, &sprites}, {ManifestFile::Room, &start},
        {ManifestFile::Room, &battle},     {ManifestFile::Content, &content},
        {ManifestFile::Strings, &strings}, {ManifestFile::Demands, &demands}};
    for (const auto& [kind, text] : files) manifest::ReadManifestText(kind, *text, "f.json", m, problems);
    // Indexes can be assigned only after all texts are read, and both checks below need the
    // assigned result. Problems from reading and assigning stay in the same list, so a case may
    // expect a message from any stage.
    const manifest::AssignedManifest assigned = manifest::AssignAll(m, problems);
    manifest::CheckManifest(m, assigned, problems);
    manifest::CheckDemands(m, assigned, problems);
    return problems;
  }
};

// Changes the first match only, so the searched piece must be long enough to reach the intended
// place. A piece that is not found fails the test, which keeps a case from passing over an edit
// that did nothing. The assertion returns from this function alone; the caller carries on.
void Replace(std::string& text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
}

// The baseline for the cases below: with no problems here, a message found after an edit comes
// from that edit.
TEST(ManifestChecks, TheFixtureMeetsEveryDemand) {
  const Problems problems = Fixture().Check();
  EXPECT_TRUE(problems.Empty()) << problems.Text();
}

// A sprite the code only places names its origin alone: its art may take
// any colour, but not another origin.
TEST(ManifestChecks, APlacedSpriteWithoutATintKeepsItsOriginInAnyColour) {
  Fixture f;
  // Drops the colour from the demand but keeps the origin, so the black art set on the next line
  // is accepted.
  Replace(f.demands, "\"origin\": [3, 0], \"colour\": \"#ffffff\"}", "\"origin\": [3, 0]}");
  Replace(f.sprites, "\"colour\": \"#ffffff\"}", "\"colour\": \"#000000\"}");
  EXPECT_TRUE(f.Check().Empty()) << f.Check().Text();
  // The centre of the 6 x 64 art is [3, 32]: x still agrees with the demand and only y differs.
  Replace(f.sprites, "\"origin\": [3, 0]", "\"origin\": \"centre\"");
  EXPECT_TRUE(f.Check().Mentions(
      "art of sprite 30: \"spr_bar\" has its origin at [3, 32]; the code draws it from [3, 0]"))
      << f.Check().Text();
}

// One edit and the message it must cause. The expected text may be just a part of the message, so
// a case can leave out the numbers that do not matter to it.
struct BreakCase {
  const char* name;
  std::function<void(Fixture&)> breakIt;
  const char* expected;
};

TEST(ManifestChecks, EachBrokenDemandIsReported) {
  // Some cases edit the game's texts and others the demands, whichever isolates the rule. The
  // split pair [4, 0] names two sprites that exist, since index 0 holds spr_hero_dia_1k, so what
  // fails is that they are not variants of one name. Cases on values sit right beside the limit: 7
  // frames where 8 are needed, KIND 9 where the maximum is 8, a price of exactly 0, and a minimum
  // of 8.5 against a cell of 8.
  const BreakCase cases[] = {
      {"pinned object moved", [](Fixture& f) { Replace(f.objects, "\"index\": 3", "\"index\": 9"); },
       "object 3: no object sits at index 3"},
      {"pinned room missing", [](Fixture& f) { Replace(f.battle, "\"index\": 3", "\"index\": 2"); },
       "room 3: no room sits at index 3"},
      {"pair split", [](Fixture& f) { Replace(f.demands, "[[4, 5]]", "[[4, 0]]"); },
       "sprite pair 4/0: \"spr_icon_1k\" and \"spr_hero_dia_1k\" must be the 1k and 2k variants of one name"},
      {"twin missing",
       [](Fixture& f) { Replace(f.sprites, "\"index\": 4, ", "\"index\": 4, \"sizes\": [\"1k\"], "); },
       "texture-size sprite 4: \"spr_icon_1k\" needs a _1k/_2k name and a twin of the other size"},
      {"night variant missing", [](Fixture& f) { Replace(f.sprites, "[\"dia\", \"noite\"]", "[\"dia\"]"); },
       "battle sprite spr_hero: needs its _1k and _2k variants"},
      {"too few frames", [](Fixture& f) { Replace(f.sprites, "\"frames\": 8", "\"frames\": 7"); },
       "\"spr_hero_dia_1k\" has 7 frames; the code needs 8"},
      {"drawn sprite's origin moved",
       [](Fixture& f) { Replace(f.sprites, "\"origin\": [3, 0]", "\"origin\": \"centre\""); },
       "art of sprite 30: \"spr_bar\" has its origin at [3, 32]; the code draws it from [3, 0]"},
      {"tinted sprite's art not white",
       [](Fixture& f) { Replace(f.sprites, "\"colour\": \"#ffffff\"}", "\"colour\": \"#000000\"}"); },
       "art of sprite 30: \"spr_bar\" has art of another colour; the code tints it, so it must be #ffffff"},
      {"laid-out sprite of another size",
       [](Fixture& f) {
         // The width 6 agrees with the art, so the height alone, 64 against 60, causes the
         // message.
         Replace(f.demands, "\"origin\": [3, 0], ", "\"origin\": [3, 0], \"size\": [6, 60], ");
       },
       "art of sprite 30: \"spr_bar\" is 6 x 64; the code lays it out as 6 x 60"},
      {"growing sprite drawn whole",
       [](Fixture& f) {
         // Without a frame box the art no longer shrinks to a part of the sprite in its last
         // frame. The message gives the 1k boxes, half of those in the sprite entry.
         Replace(f.sprites, ", \"frame_box\": {\"first\": [0, 0, 20, 30], \"last\": [4, 6, 16, 20]}", "");
       },
       "art of sprite 0: \"spr_hero_dia_1k\" must draw frame 0 inside [0, 0, 10, 15] and its last frame "
       "inside "
       "[2, 3, 8, 10], transparent outside"},
      {"growing sprite's last box moved",
       [](Fixture& f) { Replace(f.sprites, "\"last\": [4, 6, 16, 20]", "\"last\": [4, 6, 16, 22]"); },
       "art of sprite 0: \"spr_hero_dia_1k\" must draw frame 0 inside"},
      {"drawn sprite missing", [](Fixture& f) { Replace(f.demands, "\"index\": 30,", "\"index\": 31,"); },
       "art of sprite 31: no sprite sits at that index"},
      {"sprite found by name of another size",
       [](Fixture& f) {
         // The new demand goes to the head of the list and leaves the others intact. Its origin
         // [10, 5] is the true centre of the 20 x 10 art, so the size is the only thing wrong.
         Replace(f.demands, "\"sprite_art\": [",
                 "\"sprite_art\": [{\"name\": \"spr_icon_2k\", \"origin\": [10, 5], \"size\": [20, 12]}, ");
       },
       "art of sprite spr_icon_2k: \"spr_icon_2k\" is 20 x 10; the code lays it out as 20 x 12"},
      {"sprite found by name missing",
       [](Fixture& f) {
         Replace(f.demands, "\"sprite_art\": [",
                 "\"sprite_art\": [{\"name\": \"spr_gone_2k\", \"origin\": [0, 0]}, ");
       },
       "art of sprite spr_gone_2k: no sprite has that name"},
      {"run out of order",
       [](Fixture& f) {
         // With spr_ground_3 second in the list, its index 22 does not follow the 20 of
         // spr_ground_1.
         Replace(f.demands, "\"spr_ground_2\", \"spr_ground_3\"", "\"spr_ground_3\", \"spr_ground_2\"");
       },
       "consecutive sprites spr_ground_1: \"spr_ground_3\" must sit right after the one before it"},
      {"parent lost", [](Fixture& f) { Replace(f.objects, "\"parent\": \"obj_parent\", ", ""); },
       "obj_child under obj_parent: \"obj_child\" must descend from \"obj_parent\""},
      {"named object missing",
       [](Fixture& f) {
         // The pair of names with its closing bracket is found in object_names alone, so the
         // demand for a persistent obj_keeper stays as it was.
         Replace(f.demands, "\"obj_parent\", \"obj_keeper\"]", "\"obj_parent\", \"obj_gone\"]");
       },
       "object obj_gone: the code names it; it is not an object"},
      {"not persistent",
       [](Fixture& f) { Replace(f.objects, "\"persistent\": true", "\"persistent\": false"); },
       "persistent obj_keeper: must be persistent"},
      {"layer missing", [](Fixture& f) { Replace(f.battle, "{\"name\": \"Player\"}, ", ""); },
       "layers of rm_battle: layer \"player\" is missing"},
      {"placement missing",
       [](Fixture& f) { Replace(f.demands, "[\"obj_child\"]}", "[\"obj_child\", \"obj_parent\"]}"); },
       "instances of rm_battle: no \"obj_parent\" is placed"},
      {"variable defined as an asset",
       [](Fixture& f) { Replace(f.objects, "obj_parent\"}", "obj_parent\"}, {\"name\": \"obj_player\"}"); },
       "not an asset: obj_player"},
      {"content id missing", [](Fixture& f) { Replace(f.demands, "\"CA001\"]", "\"CA001\", \"CA002\"]"); },
       "content CARTAS: row \"CA002\" is missing"},
      {"too few rows",
       [](Fixture& f) {
         Replace(f.demands, "\"content_rows\": {\"CARTAS\": 2}", "\"content_rows\": {\"CARTAS\": 3}");
       },
       "content CARTAS: needs at least 3 rows"},
      {"English text made of the id's words",
       [](Fixture& f) { Replace(f.strings, "[\"BT_GO\", \"Go\"", "[\"BT_GO\", \"Bt go\""); },
       "text BT_GO: the EN text only repeats the id's words"},
      {"Portuguese text made of the id's words",
       [](Fixture& f) { Replace(f.strings, "\"Vai\"", "\"bt go\""); },
       "text BT_GO: the PT text only repeats the id's words"},
      {"English title made of the Portuguese id's middle words",
       [](Fixture& f) { Replace(f.strings, "\"More gold\"", "\"Mais ouro\""); },
       "text BENZEDEIRA_MAIS_OURO_TITULO: the EN text only repeats the id's words"},
      {"English text with the id's first words",
       [](Fixture& f) { Replace(f.strings, "\"More gold\"", "\"Benzedeira mais ouro\""); },
       "text BENZEDEIRA_MAIS_OURO_TITULO: the EN text only repeats the id's words"},
      {"text id missing",
       [](Fixture& f) {
         Replace(f.strings, "[\"BT_GO\", \"Go\", \"Vai\"]", "[\"BT_STOP\", \"Go\", \"Vai\"]");
       },
       "text BT_GO: not in the strings table"},
      {"row id off its position", [](Fixture& f) { Replace(f.content, "[\"CA001\"", "[\"CA002\""); },
       "rows[1]: \"ID\" must be the id CA001"},
      {"link to a missing row",
       [](Fixture& f) { Replace(f.content, "\"CA000\", \"spr_icon\"", "\"CA007\", \"spr_icon\""); },
       "\"ARMA\" \"CA007\" is not an id of CARTAS"},
      {"linked row of the wrong sign",
       [](Fixture& f) { Replace(f.content, "[[8, 1], [5, -1]]", "[[8, -1], [5, -1]]"); },
       "rows[1]: \"ARMA\" \"CA000\": a row with \"KIND\" 8 needs \"SINAL\" -1 there"},
      {"kind that must link left without a link",
       [](Fixture& f) { Replace(f.content, "\"CA000\", \"spr_icon\"", "\"\", \"spr_icon\""); },
       "rows[1]: \"ARMA\": a row with \"KIND\" 8 needs a row of CARTAS"},
      {"linked sign rule over a missing column",
       [](Fixture& f) {
         // The columns are left alone and the rule gets a name that none of them has.
         Replace(f.content, "\"linked_column\": \"SINAL\"", "\"linked_column\": \"SINAIS\"");
       },
       "linked_by_kind: \"SINAIS\" names no column"},
      {"linked sign rule on a column that links nothing",
       [](Fixture& f) {
         // The empty values list puts no condition on any row, so the message can come only from
         // the rule sitting on an attribute column.
         Replace(f.content, "{\"title\": \"OUTRO\", \"kind\": \"attribute\"}",
                 "{\"title\": \"OUTRO\", \"kind\": \"attribute\", \"linked_by_kind\": {\"kind_column\": "
                 "\"KIND\", "
                 "\"linked_column\": \"SINAL\", \"values\": []}}");
       },
       "only a link column has \"linked_by_kind\""},
      {"good row priced below 0", [](Fixture& f) { Replace(f.content, "\"\", 10,", "\"\", -10,"); },
       "rows[0]: \"PRECO\" of CA000 is -10; a row with \"KIND\" 0 needs it above 0"},
      {"good row priced 0", [](Fixture& f) { Replace(f.content, "\"\", 10,", "\"\", 0,"); },
       "rows[0]: \"PRECO\" of CA000 is 0; a row with \"KIND\" 0 needs it above 0"},
      {"bad row priced above 0",
       [](Fixture& f) { Replace(f.content, "\"negative\": [5, 6, 7]", "\"negative\": [5, 8]"); },
       "rows[1]: \"PRECO\" of CA001 is 40; a row with \"KIND\" 8 needs it below 0"},
      {"price sign rule over a missing column",
       [](Fixture& f) {
         // The searched piece runs on to "negative" because the link rule of ARMA, earlier in the
         // text, also starts with the kind column KIND and would be the first match.
         Replace(f.content, "{\"kind_column\": \"KIND\", \"negative\"",
                 "{\"kind_column\": \"TIPO\", \"negative\"");
       },
       "PRECO: sign_by_kind: \"TIPO\" names no column"},
      {"price sign rule on a column that holds no number",
       [](Fixture& f) {
         // As with the link rule above, the empty list leaves the kind of column as the only thing
         // to report.
         Replace(f.content, "{\"title\": \"OUTRO\", \"kind\": \"attribute\"}",
                 "{\"title\": \"OUTRO\", \"kind\": \"attribute\", \"sign_by_kind\": {\"kind_column\": "
                 "\"KIND\", \"negative\": []}}");
       },
       "only a real column has \"sign_by_kind\""},
      {"unknown function key",
       [](Fixture& f) { Replace(f.content, "\"spr_icon\", \"ATAQUE_A\"", "\"spr_icon\", \"ATAQUE_B\""); },
       "\"FUNCAO\" \"ATAQUE_B\" is not one of the function keys"},
      {"sprite cell unresolved",
       [](Fixture& f) { Replace(f.content, "\"spr_icon\", \"ATAQUE_A\"", "\"spr_nada\", \"ATAQUE_A\""); },
       "sprite \"spr_nada\" does not resolve"},
      {"enum out of range", [](Fixture& f) { Replace(f.content, "\"T_A\", 8", "\"T_A\", 9"); },
       "\"KIND\" must be a value 0..8"},
      {"sign of zero", [](Fixture& f) { Replace(f.content, "\"ATAQUE_A\", 1,", "\"ATAQUE_A\", 0,"); },
       "\"SINAL\" must be 1 or -1"},
      {"attribute text misspelt",
       [](Fixture& f) { Replace(f.content, "\"Cura (VEXO/RUZU)\"", "\"Cura (vexo/ruzu)\""); },
       "\"ATRIBUTO\" \"Cura (vexo/ruzu)\" is not a text of the attribute kind"},
      {"attribute a function reads left empty",
       [](Fixture& f) { Replace(f.content, "\"Cura (VEXO/RUZU)\"", "\"\""); },
       "\"ATRIBUTO\" must name an attribute: the row's functions read it"},
      {"attribute cell of another type", [](Fixture& f) { Replace(f.content, "\"Re-rolls (GERAL)\"", "17"); },
       "\"OUTRO\" must be a string"},
      {"no row with the demanded cells",
       [](Fixture& f) { Replace(f.content, "\"ATAQUE_A\", -1,", "\"ATAQUE_A\", 1,"); },
       "content CARTAS: needs a row with 8 in column 2, -1 in column 6"},
      {"demanded cells only in a row the code passes over",
       [](Fixture& f) {
         // CA001, at position 1, is the one row with both cells, so passing over it leaves no
         // match. Position 5 lies beyond the two rows and still appears in the message.
         Replace(f.demands, "[[2, 8], [6, -1]]}", "[[2, 8], [6, -1]], \"except_rows\": [1, 5]}");
       },
       "content CARTAS: needs a row with 8 in column 2, -1 in column 6 outside rows 1, 5"},
      {"link a function reads left empty",
       [](Fixture& f) {
         // Both rows use ATAQUE_A, but CA000 has an empty link, which is allowed until the column
         // is required by that function.
         Replace(f.content, "\"kind\": \"link\", \"table\": \"CARTAS\",",
                 "\"kind\": \"link\", \"table\": \"CARTAS\", \"required_by\": [\"ATAQUE_A\"],");
       },
       "rows[0]: \"ARMA\" must name a row of CARTAS: the row's functions read it"},
      {"demanded cells in two rows, none with both",
       [](Fixture& f) { Replace(f.demands, "[[2, 8], [6, -1]]", "[[2, 0], [6, -1]]"); },
       "content CARTAS: needs a row with 0 in column 2, -1 in column 6"},
      {"number below what the code needs, row by id",
       [](Fixture& f) { Replace(f.demands, "\"at_least\": 5", "\"at_least\": 8.5"); },
       "content CARTAS CA001 column 2: must be a number of at least 8.5"},
      {"number below what the code needs, row by position",
       [](Fixture& f) { Replace(f.content, "[\"CA001\", \"T_A\", 8,", "[\"CA001\", \"T_A\", 7,"); },
       "content CARTAS row 1 column 2: must be a number of at least 8;"},
      {"demanded number's row missing",
       [](Fixture& f) { Replace(f.demands, "\"row\": \"CA001\"", "\"row\": \"CA009\""); },
       "content CARTAS CA009 column 2: must be a number of at least 5"},
      {"demanded element of a cell that is no array",
       [](Fixture& f) {
         // The cell holds the number 8 and would meet the minimum as it is; asking for element 0
         // of it fails because it is not an array.
         Replace(f.demands, "\"row\": 1, \"column\": 2,", "\"row\": 1, \"column\": 2, \"element\": 0,");
       },
       "content CARTAS row 1 column 2[0]: must be a number of at least 8"},
      {"day entry of another sprite",
       [](Fixture& f) { Replace(f.content, "\"spr_hero_dia\"]]", "\"spr_hero_noite\"]]"); },
       "\"DIA\" sprite \"spr_hero_noite\" must be the day entry of its own battle set"},
      {"creation function misnumbered", [](Fixture& f) { Replace(f.battle, "rm_battle_0_", "rm_battle_1_"); },
       "must be \"kzl_RoomCC_rm_battle_0_PreCreate\""},
      {"instance on an assets layer",
       [](Fixture& f) { Replace(f.battle, "\"layer\": \"Player\"", "\"layer\": \"Chao\""); },
       "layer \"Chao\" is not an instances layer"},
      {"parent loop",
       [](Fixture& f) {
         // obj_child already has obj_parent as its parent, so this closes a loop of two objects.
         Replace(f.objects, "{\"name\": \"obj_parent\"}",
                 "{\"name\": \"obj_parent\", \"parent\": \"obj_child\"}");
       },
       "obj_parent: its parent chain loops"},
      {"unknown object sprite", [](Fixture& f) { Replace(f.objects, "spr_icon_2k", "spr_icon"); },
       "sprite \"spr_icon\" is not a sprite"},
      {"unknown texture group",
       [](Fixture& f) { Replace(f.sprites, "\"frames\": 8", "\"frames\": 8, \"texture_group\": \"txg_x\""); },
       "texture group \"txg_x\" is not listed"},
      {"created in the wrong order",
       [](Fixture& f) {
         // This piece occurs in creation_order and again in drawn_over; the first match is the
         // creation order, which is the one meant.
         Replace(f.demands, "\"obj_child\", \"obj_keeper\"]]", "\"obj_keeper\", \"obj_child\"]]");
       },
       "creation order in rm_battle: \"obj_keeper\" must be placed, and created before \"obj_child\""},
      {"drawn in the wrong order",
       [](Fixture& f) {
         // The key is part of the searched piece so that the edit passes by the equal list in
         // creation_order. The first object named must be drawn under the second.
         Replace(f.demands, "\"drawn_over\": [[\"rm_battle\", \"obj_child\", \"obj_keeper\"]]",
                 "\"drawn_over\": [[\"rm_battle\", \"obj_keeper\", \"obj_child\"]]");
       },
       "drawing order in rm_battle: \"obj_keeper\" must be placed, and drawn under every \"obj_child\""},
      {"drawn over from a deeper layer",
       [](Fixture& f) {
         // Here the demands stay and the room changes. Depth 100 puts the new layer behind Player,
         // so obj_keeper, moved there by the next edit, is drawn under obj_child although it is
         // still placed after it.
         Replace(f.battle, "{\"name\": \"Player\"}",
                 "{\"name\": \"Player\"}, {\"name\": \"Deep\", \"depth\": 100}");
         Replace(f.battle, "{\"object\": \"obj_keeper\", \"layer\": \"Player\"",
                 "{\"object\": \"obj_keeper\", \"layer\": \"Deep\"");
       },
       "drawing order in rm_battle: \"obj_child\" must be placed, and drawn under every \"obj_keeper\""},
      {"table name with a folder step",
       [](Fixture& f) { Replace(f.content, "\"table\": \"CARTAS\"", "\"table\": \"../CARTAS\""); },
       "a table name must be letters, digits and underscores"},
      {"video outside the output folder",
       [](Fixture& f) {
         // The video entry is added in front of room_order, since the fixture has none; its path
         // would climb out of the folder.
         Replace(f.project, "\"room_order\"", "\"boot_video\": {\"file\": \"../boot.mp4\"}, \"room_order\"");
       },
       "\"../boot.mp4\" must be a relative path of plain names"},
      {"plain art in a one-size texture group",
       [](Fixture& f) {
         // The group must be listed in the project first, or the sprite would be reported for
         // naming an unknown group instead.
         Replace(f.project, "{\"name\": \"default\"}",
                 "{\"name\": \"default\"}, {\"name\": \"txg_1k_x\", \"size\": \"1k\"}");
         // spr_bar has an empty sizes list, so its art is neither 1k nor 2k and does not fit a
         // group kept for one size.
         Replace(f.sprites, "\"origin\": [3, 0]", "\"origin\": [3, 0], \"texture_group\": \"txg_1k_x\"");
       },
       "spr_bar: texture group \"txg_1k_x\" holds only 1k art"},
      {"2k art in a 1k texture group",
       [](Fixture& f) {
         Replace(f.project, "{\"name\": \"default\"}",
                 "{\"name\": \"default\"}, {\"name\": \"txg_1k_x\", \"size\": \"1k\"}");
         // The entry makes variants of both sizes in one group, so the message names a 2k variant.
         Replace(f.sprites, "\"frames\": 8", "\"frames\": 8, \"texture_group\": \"txg_1k_x\"");
       },
       "spr_hero_dia_2k: texture group \"txg_1k_x\" holds only 1k art"},
      {"texture group with a folder step",
       [](Fixture& f) {
         // The first group stays, so the slash in the added name is the only change to the
         // project.
         Replace(f.project, "{\"name\": \"default\"}", "{\"name\": \"default\"}, {\"name\": \"a/b\"}");
       },
       "\"a/b\" must be letters, digits and underscores"},
  };
  // Every case starts from a new fixture, so no edit reaches the next one. A failed expectation
  // does not stop the loop, and the trace adds the case's name to its message.
  for (const BreakCase& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    c.breakIt(f);
    const Problems problems = f.Check();
    // Other problems may be reported beside the expected one, as one edit can break several rules;
    // the full text is printed when the expected message is absent.
    EXPECT_TRUE(problems.Mentions(c.expected)) << problems.Text();
  }
}

}  // namespace
