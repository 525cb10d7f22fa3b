/*
 * Feeds manifest text to ReadManifestText and checks what it takes in, what it refuses and how it
 * words the refusal. The text is written inline and the file name is passed as an argument, so
 * messages can be checked with no files on disk. Entries land in a Manifest and complaints in a
 * Problems list, and a call can fill both. The name ranges that sprite and object entries may use
 * are also tested directly through ExpandNameRange.
 */
#include <gtest/gtest.h>

#include "tools/gamemanifest/ManifestReader.h"
#include "tools/gamemanifest/NameRange.h"

namespace {

using manifest::Manifest;
using manifest::ManifestFile;
using manifest::Problems;

// One input that must be refused. The kind tells the reader what to expect in the text, and the
// loop below the table also derives the file name from it.
struct BadCase {
  ManifestFile kind;
  const char* text;
  const char* expected;  // part of the reported problem: file, entry and what
};

// A bad manifest is refused with the file, the entry and what is wrong.
TEST(ManifestReader, BadFilesNameTheFileTheEntryAndTheFault) {
  // An entry goes by its position, as objects[0], while it has no name, and by its name after
  // that, as obj_a. Some cases rest on defaults or on limits: a sprite that lists no sizes or
  // periods counts as two variants, so one index is too few. The box [0, 0, 41, 40] runs past the
  // right edge of a 40 by 40 art, while [3, 1, 2, 2] fits inside it but has its left beyond its
  // right. A range such as 9..1 is an error, not an empty list.
  const BadCase cases[] = {
      {ManifestFile::Objects, "{\"objects\": [", "objects.json: not JSON"},
      {ManifestFile::Objects, "{\"objects\": [] } x", "objects.json: not JSON: unexpected character"},
      {ManifestFile::Objects, "[1, 2]", "objects.json: must be an object, found an array"},
      {ManifestFile::Objects, "{}", "objects.json: the list \"objects\" is missing"},
      {ManifestFile::Objects, "{\"objects\": [7]}",
       "objects.json: objects[0]: must be an object, found a whole number"},
      {ManifestFile::Objects, "{\"objects\": [{\"index\": 3}]}",
       "objects.json: objects[0]: \"name\" is missing"},
      {ManifestFile::Objects, "{\"objects\": [{\"name\": \"obj_a\", \"index\": -2}]}",
       "objects.json: obj_a: \"index\" is -2, outside 0..65535"},
      {ManifestFile::Objects, "{\"objects\": [{\"name\": \"obj_a\", \"persistant\": true}]}",
       "objects.json: obj_a: unknown member \"persistant\""},
      {ManifestFile::Objects, "{\"objects\": [{\"name\": \"obj_a\", \"parent\": 4}]}",
       "objects.json: obj_a: \"parent\" must be a name or null, found a whole number"},
      {ManifestFile::Objects, "{\"objects\": [{\"name\": \"obj_{9..1}\"}]}", "the range must run upwards"},
      {ManifestFile::Sprites, "{\"sprites\": [{\"name\": \"spr_a\"}]}",
       "sprites.json: spr_a: \"art\" is missing"},
      {ManifestFile::Sprites,
       "{\"sprites\": [{\"name\": \"spr_a\", \"art\": {\"shape\": \"star\", \"size\": [4, 4]}}]}",
       "sprites.json: spr_a.art: \"shape\" must be rectangle"},
      {ManifestFile::Sprites, "{\"sprites\": [{\"name\": \"spr_a\", \"art\": {\"size\": [4, 0]}}]}",
       "sprites.json: spr_a.art: \"size\"[1] is 0, outside 1..4096"},
      {ManifestFile::Sprites,
       "{\"sprites\": [{\"name\": \"spr_a\", \"art\": {\"size\": [4, 4], \"colour\": \"red\"}}]}",
       "\"colour\" must be a colour \"#rrggbb\""},
      {ManifestFile::Sprites,
       "{\"sprites\": [{\"name\": \"spr_a\", \"indices\": [1], \"art\": {\"size\": [4, 4]}}]}",
       "sprites.json: spr_a: \"indices\" must list one index per variant (2)"},
      {ManifestFile::Sprites,
       "{\"sprites\": [{\"name\": \"spr_a\", \"sizes\": [\"4k\"], \"art\": {\"size\": [4, 4]}}]}",
       "\"sizes\" holds the unknown variant \"4k\""},
      {ManifestFile::Sprites,
       "{\"sprites\": [{\"name\": \"spr_a\", \"art\": {\"size\": [40, 40], \"frame_box\": {\"first\": "
       "[0, 0, 41, 40], \"last\": [1, 1, 2, 2]}}}]}",
       "sprites.json: spr_a.art.frame_box: \"first\" must be [left, top, right, bottom] inside the art"},
      {ManifestFile::Sprites,
       "{\"sprites\": [{\"name\": \"spr_a\", \"art\": {\"size\": [40, 40], \"frame_box\": {\"first\": "
       "[0, 0, 4, 4], \"last\": [3, 1, 2, 2]}}}]}",
       "spr_a.art.frame_box: \"last\" must be [left, top, right, bottom] inside the art, left < right"},
      {ManifestFile::Sprites,
       "{\"sprites\": [{\"name\": \"spr_a\", \"art\": {\"size\": [40, 40], \"frame_box\": {\"first\": "
       "[0, 0, 4, 4]}}}]}",
       "spr_a.art.frame_box: \"last\" must be [left, top, right, bottom]"},
      {ManifestFile::Sprites,
       "{\"sprites\": [{\"name\": \"spr_a\", \"frames\": 2, \"art\": {\"size\": [4, 4], \"frame_colours\": "
       "[\"#ff0000\"]}}]}",
       "sprites.json: spr_a: \"frame_colours\" must give one colour per frame (2)"},
      {ManifestFile::Sprites,
       "{\"sprites\": [{\"name\": \"spr_a\", \"art\": {\"size\": [4, 4], \"frame_colours\": [\"red\"]}}]}",
       "\"frame_colours\" holds \"red\", not a #rrggbb colour"},
      {ManifestFile::Demands, "{\"sprite_art\": [{\"index\": 3, \"name\": \"spr_a\", \"origin\": [0, 0]}]}",
       "give \"index\" or \"name\", not both"},
      {ManifestFile::Room, "{\"name\": \"rm_a\", \"size\": [10]}",
       "rooms.json: rm_a: \"size\" must be [width, height]"},
      {ManifestFile::Room,
       "{\"name\": \"rm_a\", \"size\": [10, 10], \"layers\": [{\"name\": \"UI\", \"kind\": \"tiles\"}]}",
       "rm_a.layers[0] \"UI\": \"kind\" must be instances"},
      {ManifestFile::Room,
       "{\"name\": \"rm_a\", \"size\": [10, 10], \"instances\": [{\"object\": \"obj_a\", \"layer\": "
       "\"UI\"}]}",
       "rm_a.instances[0]: \"at\" must be [x, y]"},
      {ManifestFile::Content, "{\"table\": \"ARMAS\", \"rows\": [[\"AR000\"], 3]}",
       "content.json: rows[1]: must be an array of cells"},
      {ManifestFile::Content,
       "{\"table\": \"ARMAS\", \"columns\": [{\"title\": \"X\", \"kind\": \"link\"}], \"rows\": []}",
       "a link column names its \"table\""},
      {ManifestFile::Strings, "{\"languages\": [\"EN\", \"PT\"], \"rows\": [[\"ID_A\", \"a\"]]}",
       "strings.json: rows[0]: must be [id, then one text per language (2)]"},
      {ManifestFile::Demands, "{\"objects\": [{\"index\": 1}, {\"index\": 1}]}", "index 1 is demanded twice"},
      {ManifestFile::Fonts,
       "{\"fonts\": [{\"name\": \"fnt\", \"face\": \"a.ttf\", \"ranges\": [[200, 100]]}]}",
       "fonts.json: fnt: \"ranges\" must hold [first, last] code point pairs"},
      {ManifestFile::Shaders,
       "{\"shaders\": [{\"name\": \"sh_a\", \"vertex\": \"a.vsh\", \"fragment\": \"a.fsh\", "
       "\"identity\": {\"g_V\": [0, \"0\"]}}]}",
       "shaders.json: sh_a: identity \"g_V\" must be a number or an array of numbers"},
      {ManifestFile::Shaders,
       "{\"shaders\": [{\"name\": \"sh_a\", \"vertex\": \"a.vsh\", \"fragment\": \"a.fsh\", "
       "\"identity\": {\"g_V\": []}}]}",
       "shaders.json: sh_a: identity \"g_V\" must be a number or an array of numbers"},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.text);
    // Made anew for each case, so a message left by an earlier one cannot satisfy this check.
    Manifest m;
    Problems problems;
    // Kinds not named in this chain end up as demands.json, so a case for a further kind needs its
    // own branch or its messages will carry the wrong file name.
    const char* file = c.kind == ManifestFile::Objects   ? "objects.json"
                       : c.kind == ManifestFile::Sprites ? "sprites.json"
                       : c.kind == ManifestFile::Room    ? "rooms.json"
                       : c.kind == ManifestFile::Content ? "content.json"
                       : c.kind == ManifestFile::Strings ? "strings.json"
                       : c.kind == ManifestFile::Fonts   ? "fonts.json"
                       : c.kind == ManifestFile::Shaders ? "shaders.json"
                                                         : "demands.json";
    // Both checks are needed: text refused for some other reason also returns false, but lacks the
    // expected fragment.
    EXPECT_FALSE(manifest::ReadManifestText(c.kind, c.text, file, m, problems));
    EXPECT_TRUE(problems.Mentions(c.expected)) << problems.Text();
  }
}

// A filter shader's identity: one number, or one per element, by parameter.
TEST(ManifestReader, AShadersIdentityIsReadByParameter) {
  Manifest m;
  Problems problems;
  ASSERT_TRUE(
      manifest::ReadManifestText(ManifestFile::Shaders,
                                 R"({"shaders": [{"name": "sh_a", "vertex": "a.vsh", "fragment": "a.fsh",
                                             "identity": {"g_V": [0, 0.5], "g_R": 0}}]})",
                                 "shaders.json", m, problems))
      << problems.Text();
  ASSERT_EQ(m.shaders.size(), 1u);
  // A plain number is read as a list of one, so 0 for g_R gives {0}. The pairs are compared in the
  // order they are written, g_V before g_R, which sorting by name would reverse.
  const std::vector<std::pair<std::string, std::vector<double>>> expected = {{"g_V", {0, 0.5}}, {"g_R", {0}}};
  EXPECT_EQ(m.shaders[0].identity, expected);
}

TEST(ManifestReader, AGoodEntryBesideABadOneIsStillRead) {
  Manifest m;
  Problems problems;
  // The result is not checked here; the test is about which entries survive.
  manifest::ReadManifestText(
      ManifestFile::Objects,
      R"({"objects": [{"name": "obj_a", "visible": "no"}, {"name": "obj_b", "index": 4}]})", "objects.json",
      m, problems);
  // The entry with the bad "visible" keeps its place as element 0, so obj_b is element 1 with its
  // own index. The single fault must give a single problem, with no follow-on messages.
  ASSERT_EQ(m.objects.size(), 2u);
  EXPECT_EQ(m.objects[1].index, 4);
  EXPECT_EQ(problems.Count(), 1u);
}

TEST(ManifestReader, ARangeOfNamesPinsConsecutiveIndicesAndLabelsFollowTheNumber) {
  Manifest m;
  Problems problems;
  // One entry becomes three sprites, with the name and the label counting together. The empty
  // "sizes" list turns the size variants off, so each sprite holds one index.
  ASSERT_TRUE(
      manifest::ReadManifestText(ManifestFile::Sprites,
                                 R"({"sprites": [{"name": "spr_chao_{001..003}", "index": 10, "sizes": [],
                       "art": {"size": [8, 8], "label": "chao {001..003}"}}]})",
                                 "sprites.json", m, problems))
      << problems.Text();
  ASSERT_EQ(m.sprites.size(), 3u);
  EXPECT_EQ(m.sprites[2].name, "spr_chao_003");
  EXPECT_EQ(m.sprites[2].art.label, "chao 003");
  // Index 10 goes to the first name, so the third gets 10 + 2 = 12.
  EXPECT_EQ(m.sprites[2].indices, std::vector<int64_t>{12});
}

TEST(NameRange, ExpandsPaddedNumbersAndRefusesMalformedRanges) {
  std::vector<std::string> names;
  std::string error;
  // Numbers keep their written width, so 08 is followed by 09 and 10, and the text on both sides
  // stays.
  ASSERT_TRUE(manifest::ExpandNameRange("a_{08..11}_b", names, error));
  EXPECT_EQ(names, (std::vector<std::string>{"a_08_b", "a_09_b", "a_10_b", "a_11_b"}));
  // In order: no end number, a start that is not a number, two ranges in one name, a closing brace
  // without an opening one, and a well-formed range that is too long.
  for (const char* bad : {"a_{1..}", "a_{x..3}", "a_{1..2}{3..4}", "a_}", "a_{1..2000}"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(manifest::ExpandNameRange(bad, names, error));
  }
}

}  // namespace
