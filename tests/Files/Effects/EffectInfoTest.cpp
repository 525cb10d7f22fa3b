// Filter and effect definitions: the JSON reader, the FEDS chunk as the game
// data writer makes it (and refused when damaged), and the lookup fallbacks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Files/Base/ByteOrder.h"
#include "Files/Code/RefString.h"
#include "Files/Effects/EffectInfo.h"
#include "Files/Effects/EffectsManager.h"
#include "Files/GameReader/ChunkLoaders.h"
#include "Files/GameReader/FileLayout.h"
#include "Files/GameReader/GameImage.h"
#include "Files/Variable/GlobalVariables.h"
#include "tests/Files/Code/ObjectTestSupport.h"
#include "tests/common/ConsoleCapture.h"
#include "tools/gamedata/EffectDefsWriter.h"

namespace {

// Definitions reach these tests by two routes. Parse feeds JSON straight to an EffectInfo, while
// Write builds a whole game data image in m_image and LoadImage runs the FEDS loader over it,
// filling the registry that Effects_Manager answers from. Tests may damage bytes of m_image
// between Write and LoadImage. TearDown empties the registry and withdraws the image while m_image
// still exists.
class EffectInfoTest : public ObjectTest {
 protected:
  void TearDown() override {
    Effects_Reset();
    Wad_SetImage(nullptr, 0);
    ObjectTest::TearDown();
  }
  // The success flag is dropped here, so a refused definition shows only in the state it leaves
  // behind. Tests about refusal call SetupFromJson themselves.
  static EffectInfo Parse(const std::string& json) {
    EffectInfo info;
    info.SetupFromJson(json.c_str());
    return info;
  }
  // Parameter blocks are raw bytes, four to a float. Copying them avoids reading floats through a
  // byte pointer, and an empty block skips the copy because its data pointer may be null.
  static std::vector<float> Floats(const std::vector<uint8_t>& block) {
    std::vector<float> values(block.size() / 4);
    if (!values.empty()) std::memcpy(values.data(), block.data(), block.size());
    return values;
  }
  void Write(const std::vector<gamedata::EffectDefSpec>& definitions) {
    gamedata::GameDataWriter writer;
    gamedata::WriteEffectDefinitions(writer, definitions);
    m_image = writer.Finish();
    // The image is handed over as a pointer into m_image, so the vector must not be resized or
    // cleared while it is set. Bytes changed in place afterwards are what the loader reads.
    Wad_SetImage(m_image.data(), uint32_t(m_image.size()));
  }
  ChunkResult LoadImage() {
    Effects_Init();
    // FEDS has to be the first chunk for the fixed positions here to hold: its tag is at byte 8,
    // its size at 12 and its data at 16. The loader also gets the start of the file, since the
    // chunk's records refer to places in the whole image.
    EXPECT_EQ(ReadU32LE(m_image.data() + 8), ChunkTag("FEDS"));
    return FindChunkLoader(ChunkTag("FEDS"))(m_image.data() + 16, ReadU32LE(m_image.data() + 12),
                                             m_image.data());
  }

  std::vector<uint8_t> m_image;
};

TEST_F(EffectInfoTest, DefinitionsFromJson) {
  const EffectInfo filter = Parse(R"({"name":"_filter_x","displayname":"X","type":"filter"})");
  EXPECT_EQ(filter.kind, kEffectKindFilter);
  EXPECT_EQ(filter.implementation, "_filter_x_shader");
  EXPECT_EQ(filter.displayname, "X");

  // An effect runs a script, so its implementation is the scriptname as written, with no suffix.
  // Without a scriptname it stays empty and does not fall back to the name.
  const EffectInfo scripted = Parse(R"({"name":"effect_a","type":"effect","scriptname":"make_a"})");
  EXPECT_EQ(scripted.kind, kEffectKindEffect);
  EXPECT_EQ(scripted.implementation, "make_a");
  const EffectInfo noScript = Parse(R"({"name":"effect_b","type":"effect"})");
  EXPECT_EQ(noScript.kind, kEffectKindEffect);
  EXPECT_EQ(noScript.implementation, "");

  // An unknown type text keeps the kind; the shader name is still formed.
  const EffectInfo odd = Parse(R"({"name":"odd","type":"glow"})");
  EXPECT_EQ(odd.kind, kEffectKindNone);
  EXPECT_EQ(odd.implementation, "odd_shader");
}

TEST_F(EffectInfoTest, RefusedAndMalformedDefinitions) {
  runner_test::ConsoleCapture console;
  // Without a type, and a filter without a name: refused, one line each.
  EXPECT_FALSE(EffectInfo().SetupFromJson(R"({"name":"n"})"));
  EXPECT_FALSE(EffectInfo().SetupFromJson(R"({"type":"filter"})"));
  // A refusal leaves the kind unset, although the type text was readable.
  EXPECT_EQ(Parse(R"({"type":"filter"})").kind, kEffectKindNone);
  // Not an object: empty, no error.
  EXPECT_FALSE(EffectInfo().SetupFromJson("[1, 2]"));
  // Broken JSON raises a script error, unlike the valid array above, which merely returns false.
  EXPECT_EQ(ScriptErrorOf([] { EffectInfo().SetupFromJson("{nope"); }), "JSON parse error");

  const EffectInfo info = Parse(R"({"name":"f","type":"filter","parameters":[
      {"name":"a","type":"float"}, 7, null, {"name":"b","type":"int"}]})");
  // The 7 and the null are skipped with one warning each, and the parameters around them close up.
  // An index into parameters is therefore not always the position in the JSON array.
  ASSERT_EQ(info.parameters.size(), 2u);
  EXPECT_EQ(info.parameters[0].name, "a");
  EXPECT_EQ(info.parameters[1].name, "b");
  size_t warnings = 0;
  for (size_t at = 0;
       (at = console.Text().find("Malformed parameter in filter/effect f\n", at)) != std::string::npos; ++at)
    ++warnings;
  EXPECT_EQ(warnings, 2u);
}

TEST_F(EffectInfoTest, ParameterBlocks) {
  const EffectInfo info = Parse(R"({"name":"f","type":"filter","parameters":[
      {"name":"v4","type":"float","elements":4,"defaults":[1,0.5]},
      {"name":"one","type":"float","elements":1,"default":2.5},
      {"name":"two","type":"float","elements":2,"default":2.5},
      {"name":"grid","type":"int","elements":2,"arraysize":3,"defaults":[1,2,3,4,5,6,7,8],"min":[0],"max":9},
      {"name":"flag","type":"bool","elements":1,"default":true,"min":1},
      {"name":"tex","type":"sampler","elements":1,"default":"spr_a","options":"repeat|filter"},
      {"name":"plain","type":"float","elements":1,"options":"repeat|filter","convertValueToTimeModulated":1},
      {"name":"what","type":"vec9","elements":1,"default":3}]})");
  // The checks below go by position, so p[0] is v4 and p[7] is the parameter of unknown type,
  // which is kept in the list but without defaults.
  ASSERT_EQ(info.parameters.size(), 8u);
  const auto& p = info.parameters;
  // A list shorter than the element count is filled up with zeros.
  EXPECT_EQ(Floats(p[0].defaults), (std::vector<float>{1.0f, 0.5f, 0.0f, 0.0f}));
  EXPECT_EQ(Floats(p[1].defaults), (std::vector<float>{2.5f}));
  // A single default, not in a list, is taken only for a total of one element. It is not spread
  // over two.
  EXPECT_FALSE(p[2].HasDefaults());

  // The total is elements times arraysize, 2 * 3 = 6, and at four bytes each the block is 24
  // bytes. Of the eight defaults given, the first six are stored.
  EXPECT_EQ(p[3].Total(), 6);
  EXPECT_EQ(p[3].defaults.size(), 24u);
  // The last stored value starts at byte 5 * 4 = 20.
  int32_t sixth = 0;
  std::memcpy(&sixth, p[3].defaults.data() + 20, 4);
  EXPECT_EQ(sixth, 6);  // values past the total are left out
  // A bound given as a list is sized for the full total even when it names one value.
  EXPECT_EQ(p[3].min.size(), 24u);
  EXPECT_TRUE(p[3].max.empty());  // a single bound needs exactly one element

  EXPECT_EQ(p[4].defaults, (std::vector<uint8_t>{1}));
  EXPECT_EQ(p[4].min, (std::vector<uint8_t>{0}));  // bounds hold numbers only

  // A sampler's default is a sprite name, so it is kept as text and not in the byte block.
  EXPECT_EQ(p[5].samplerDefaults, (std::vector<std::string>{"spr_a"}));
  EXPECT_TRUE(p[5].repeat);
  EXPECT_TRUE(p[5].filter);
  // The same options text has no effect on a float, as repeat and filter apply to samplers.
  EXPECT_FALSE(p[6].repeat);
  EXPECT_FALSE(p[6].filter);
  EXPECT_EQ(p[6].convertValueToTimeModulated, 1.0f);

  EXPECT_EQ(p[7].type, kEffectTypeUnknown);
  EXPECT_FALSE(p[7].HasDefaults());
}

// A parameter's identity is kept only when stated for every element as
// numbers; a definition states one only when every parameter has one.
TEST_F(EffectInfoTest, IdentityValues) {
  // Identities are compared as little-endian bytes: 0.5f is 0x3F000000 and so reads 0, 0, 0, 0x3F.
  // Unlike defaults, a short list is not filled with zeros but discarded, since a zero nobody
  // stated could pass for a real identity.
  const struct {
    const char* parameter;
    std::vector<uint8_t> identity;  // raw block; empty: none stated
  } cases[] = {
      {R"({"name":"v","type":"float","elements":2,"identity":[0.5,0]})", {0, 0, 0, 0x3F, 0, 0, 0, 0}},
      {R"({"name":"v","type":"float","elements":1,"identity":0})", {0, 0, 0, 0}},
      {R"({"name":"v","type":"int","elements":1,"identity":[3]})", {3, 0, 0, 0}},
      {R"({"name":"v","type":"bool","elements":1,"identity":true})", {1}},
      {R"({"name":"v","type":"float","elements":3,"identity":[0,0,0,9]})",
       {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},                                  // extra values left out
      {R"({"name":"v","type":"float","elements":2,"identity":[0]})", {}},      // short: zeros never stated
      {R"({"name":"v","type":"float","elements":2,"identity":0})", {}},        // one number for two
      {R"({"name":"v","type":"float","elements":1,"identity":"0"})", {}},      // text
      {R"({"name":"v","type":"float","elements":2,"identity":[0,"x"]})", {}},  // text inside
      {R"({"name":"v","type":"float","elements":1,"identity":null})", {}},
      {R"({"name":"v","type":"sampler","elements":1,"identity":0})", {}},  // a sprite has no identity
      {R"({"name":"v","type":"vec9","elements":1,"identity":0})", {}},
      {R"({"name":"v","type":"float","elements":0,"identity":[]})", {}},
      {R"({"name":"v","type":"float","elements":1})", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.parameter);
    // With one parameter in the definition, StatesIdentity must agree with that parameter's own
    // block.
    const EffectInfo info =
        Parse(std::string(R"({"name":"f","type":"filter","parameters":[)") + c.parameter + "]}");
    ASSERT_EQ(info.parameters.size(), 1u);
    EXPECT_EQ(info.parameters[0].identity, c.identity);
    EXPECT_EQ(info.StatesIdentity(), !c.identity.empty());
  }
  // One parameter without an identity, or none at all: nothing is stated.
  EXPECT_FALSE(Parse(R"({"name":"f","type":"filter","parameters":[
      {"name":"a","type":"float","elements":1,"identity":0},
      {"name":"b","type":"float","elements":1}]})")
                   .StatesIdentity());
  EXPECT_TRUE(Parse(R"({"name":"f","type":"filter","parameters":[
      {"name":"a","type":"float","elements":1,"identity":0},
      {"name":"b","type":"int","elements":1,"identity":1}]})")
                  .StatesIdentity());
  // A definition without parameters must not pass as one in which every parameter has an identity.
  EXPECT_FALSE(Parse(R"({"name":"f","type":"filter"})").StatesIdentity());
  EXPECT_FALSE(Parse(R"({"name":"f","type":"filter","parameters":[]})").StatesIdentity());
}

TEST_F(EffectInfoTest, AHugeCountIsRefusedBeforeAnyBlockIsSized) {
  runner_test::ConsoleCapture console;
  // The product of the two counts is about 4.6e18. Cut to 32 bits it would wrap to exactly 1 and
  // match the single default, so the limit has to be checked on the full product. The refusal
  // costs only this parameter, and the next one still loads.
  const EffectInfo info = Parse(R"({"name":"f","type":"filter","parameters":[
      {"name":"big","type":"float","elements":2147483647,"arraysize":2147483647,"defaults":[1]},
      {"name":"ok","type":"float","elements":1}]})");
  ASSERT_EQ(info.parameters.size(), 1u);
  EXPECT_EQ(info.parameters[0].name, "ok");
  EXPECT_TRUE(console.Has("Malformed parameter in filter/effect f"));
}

TEST_F(EffectInfoTest, ChunkRoundTripsAndKeepsTheLastOfAName) {
  Write(
      {{"_filter_a", R"({"name":"_filter_a","type":"filter","parameters":[{"name":"g_R","type":"float"}]})"},
       {"_filter_b", R"({"name":"_filter_b","type":"filter"})"},
       {"_filter_a", R"({"name":"_filter_a","type":"filter","displayname":"second"})"}});
  ASSERT_EQ(LoadImage(), ChunkResult::Loaded);
  const EffectInfo* a = Effects_Manager().FindEffectInfo("_filter_a");
  ASSERT_NE(a, nullptr);
  // The later entry replaces the earlier one outright. Its display name is there, and the g_R
  // parameter of the first is gone, so nothing is merged.
  EXPECT_EQ(a->displayname, "second");
  EXPECT_TRUE(a->parameters.empty());
  ASSERT_NE(Effects_Manager().FindEffectInfo("_filter_b"), nullptr);
  EXPECT_EQ(Effects_Manager().FindEffectInfo("_filter_b")->implementation, "_filter_b_shader");
}

TEST_F(EffectInfoTest, DamagedChunksAreRefusedWhole) {
  struct Case {
    const char* what;
    size_t at;  // from the chunk data: the count at 4, offsets at 8, records at 8 + 4 * 2
    uint32_t word;
  };
  // With two definitions the offsets sit at 8 and 12 and the records, two words each, at 16 and
  // 24. A record holds its name position and then its text position, so 24 + 4 is the second
  // record's text. The values near the top of the 32-bit range would wrap if a length were added
  // to them in 32 bits.
  const Case cases[] = {
      {"count past the chunk", 4, 1000},
      {"record outside the file", 12, 0xFFFFFF00u},
      {"name outside the file", 16, 0x7FFFFFF0u},
      {"text outside the file", 24 + 4, 0xFFFFFFF0u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Writing the image anew removes the damage of the previous case.
    Write({{"_filter_a", R"({"name":"_filter_a","type":"filter"})"},
           {"_filter_b", R"({"name":"_filter_b","type":"filter"})"}});
    // Positions in the table count from the chunk data, which starts at byte 16 of the image. The
    // word is then stored low byte first.
    const uint32_t at = uint32_t(16 + c.at);
    m_image[at] = uint8_t(c.word);
    m_image[at + 1] = uint8_t(c.word >> 8);
    m_image[at + 2] = uint8_t(c.word >> 16);
    m_image[at + 3] = uint8_t(c.word >> 24);
    EXPECT_EQ(LoadImage(), ChunkResult::Malformed);
    // Two of the cases damage only the second definition, yet the intact first one must not be
    // registered either.
    EXPECT_EQ(Effects_Manager().FindEffectInfo("_filter_a"), nullptr);
  }
  // An entry without a record registers nothing; the others load.
  Write({{"_filter_a", R"({"name":"_filter_a","type":"filter"})"},
         {"_filter_b", R"({"name":"_filter_b","type":"filter"})"}});
  // This clears the first entry's offset word. Zero stands for an entry without a record, while an
  // offset outside the file refuses the chunk.
  m_image[16 + 8] = 0, m_image[16 + 9] = 0, m_image[16 + 10] = 0, m_image[16 + 11] = 0;
  EXPECT_EQ(LoadImage(), ChunkResult::Loaded);
  EXPECT_EQ(Effects_Manager().FindEffectInfo("_filter_a"), nullptr);
  EXPECT_NE(Effects_Manager().FindEffectInfo("_filter_b"), nullptr);
  Effects_Reset();
  // A count of 0 or below reads nothing.
  Write({{"_filter_a", R"({"name":"_filter_a","type":"filter"})"}});
  // Four 0xFF bytes make the count -1. Read as unsigned it would be 4294967295 and be refused like
  // the 1000 above, so the Loaded result shows that the count is taken as signed.
  m_image[16 + 4] = 0xFF, m_image[16 + 5] = 0xFF, m_image[16 + 6] = 0xFF, m_image[16 + 7] = 0xFF;
  EXPECT_EQ(LoadImage(), ChunkResult::Loaded);
  EXPECT_EQ(Effects_Manager().FindEffectInfo("_filter_a"), nullptr);
}

TEST_F(EffectInfoTest, LookupFallsBackToTheInfoTextThenToTheName) {
  runner_test::ConsoleCapture console;
  QJObjectBase* savedGlobal = g_pGlobal;
  // The info text is looked up in the global object, so a fresh struct stands in for it. The
  // previous object is put back at the end, after the last lookup.
  g_pGlobal = NewStruct();
  RValue text;
  RValue_SetUndefined(&text);  // QJCreateString releases what the value held
  QJCreateString(&text, R"({"name":"glow","type":"filter","parameters":[{"name":"g_A","type":"float"}]})");
  // The variable's name is the effect's name followed by _info. The struct keeps its own hold on
  // the text, so the local value can be released before the lookup.
  g_pGlobal->Add("glow_info", text, MEMBER_DEFAULT);
  FREE_RValue(&text);

  EffectsManager& manager = Effects_Manager();
  const EffectInfo* glow = manager.GetEffectInfo("glow");
  EXPECT_TRUE(console.Has("Info string found for filter/effect \"glow\":\n{"));
  EXPECT_EQ(glow->parameters.size(), 1u);
  EXPECT_EQ(manager.GetEffectInfo("glow"), glow);  // registered: one lookup next time

  // With neither a registered definition nor an info text, the name alone decides. The effect_ and
  // _effect_ prefixes give an effect, and effect_x becomes its own implementation, whereas a JSON
  // effect without a scriptname has none.
  const EffectInfo* effect = manager.GetEffectInfo("effect_x");
  EXPECT_EQ(effect->kind, kEffectKindEffect);
  EXPECT_EQ(effect->implementation, "effect_x");
  EXPECT_EQ(manager.GetEffectInfo("_effect_y")->kind, kEffectKindEffect);
  const EffectInfo* filter = manager.GetEffectInfo("_filter_y");
  EXPECT_EQ(filter->kind, kEffectKindFilter);
  EXPECT_EQ(filter->implementation, "_filter_y_shader");
  EXPECT_EQ(filter->displayname, "_filter_y");
  // A null name answers null, and no definition is made up for it.
  EXPECT_EQ(manager.GetEffectInfo(nullptr), nullptr);

  // The registry keeps its own copy of a name it is handed.
  std::string name = "_filter_added";
  manager.AddEffectInfo(name.c_str(), R"({"name":"_filter_added","type":"filter"})");
  // This overwrites the characters at the address that was registered. Had the registry kept only
  // the pointer, its key would now read as thirteen x's and the lookup would miss.
  name.assign(name.size(), 'x');
  EXPECT_NE(manager.FindEffectInfo("_filter_added"), nullptr);
  g_pGlobal = savedGlobal;
}

}  // namespace
