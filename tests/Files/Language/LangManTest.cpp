/*
 * Builds small game images that hold a language table, loads them through the chunk loader and
 * checks what CLangMan's static state holds afterwards. Load writes the header and the table,
 * LoadImage finishes the image and drives its chunks, and Choose picks a language and reads back
 * the active index. The cases cover a full table, an empty one, the fallbacks when choosing, and
 * tables the loader has to refuse. The state is static, so TearDown resets it between tests.
 */
#include <gtest/gtest.h>

#include <memory>

#include "Files/GameReader/ChunkLoaders.h"
#include "Files/GameReader/FileLayout.h"
#include "Files/Language/LangMan.h"
#include "tests/common/ChunkDriver.h"
#include "tools/gamedata/HeaderWriter.h"
#include "tools/gamedata/OptionWriter.h"

namespace {

using gamedata::LanguageSpec;
using runner_test::Image;

class LangManTest : public ::testing::Test {
 protected:
  // Start-up registers the table's loader with the options' (Option_Init).
  void SetUp() override {
    RegisterChunkLoader(ChunkTag("LANG"), MalformedUnlessLoaded<CLangMan::Language_Load>);
  }
  void TearDown() override {
    ClearChunkLoaders();
    // The table and the active index are static and would otherwise carry over into the next test.
    CLangMan::Reset();
  }

  bool Load(const std::vector<std::string>& ids, const std::vector<LanguageSpec>& languages) {
    gamedata::GameDataWriter writer;
    gamedata::WriteHeader(writer, gamedata::HeaderSpec{});
    gamedata::WriteLanguages(writer, ids, languages);
    return LoadImage(writer);
  }
  bool LoadImage(gamedata::GameDataWriter& writer) {
    // The fixture keeps the image after the load, so its bytes are still there while a test reads
    // the table; a second load in the same test replaces it.
    m_image = std::make_unique<Image>(writer.Finish());
    return runner_test::DriveChunks(*m_image);
  }
  // Reads the index back after the call, so a call that changes nothing shows as the old index.
  int Choose(const char* name, const char* region) {
    CLangMan::SetActiveLanguage(name, region);
    return CLangMan::m_nActiveLanguage;
  }

  std::unique_ptr<Image> m_image;
};

TEST_F(LangManTest, TheTableLoadsWithTheFirstLanguageActive) {
  ASSERT_TRUE(Load({"greeting", "farewell"},
                   {{"English", "GB", {"Hello", "Bye"}}, {"Deutsch", "", {"Hallo", "Tschuess"}}}));
  EXPECT_EQ(CLangMan::m_NumLanguages, 2);
  EXPECT_EQ(CLangMan::m_NumStrings, 2);
  EXPECT_STREQ(CLangMan::m_StringIDs[1], "farewell");
  EXPECT_STREQ(CLangMan::m_pLanguages[1].pStrings[0], "Hallo");
  EXPECT_STREQ(CLangMan::m_pLanguages[1].pRegion, "");
  std::string name, region;
  EXPECT_TRUE(CLangMan::GetActiveLanguage(name, region));
  EXPECT_EQ(name, "English");
  EXPECT_EQ(region, "GB");
}

TEST_F(LangManTest, NoLanguagesOrNoEntriesLeaveTheTableEmpty) {
  ASSERT_TRUE(Load({}, {{"English", "GB", {}}, {"Deutsch", "DE", {}}}));
  EXPECT_EQ(CLangMan::m_NumLanguages, 0);
  EXPECT_EQ(CLangMan::m_NumStrings, 0);
  EXPECT_EQ(CLangMan::m_nActiveLanguage, -1);
  // Both strings start filled, so the failing call has to clear them, not just leave them alone.
  std::string name = "x", region = "y";
  EXPECT_FALSE(CLangMan::GetActiveLanguage(name, region));
  EXPECT_TRUE(name.empty() && region.empty());
  EXPECT_EQ(Choose("English", "GB"), -1);
}

TEST_F(LangManTest, ChoosingALanguageFallsBackByNameThenToTheFirst) {
  ASSERT_TRUE(Load({"id"}, {{"en", "GB", {"a"}},
                            {"en", "US", {"b"}},
                            {"en", "", {"c"}},
                            {"fr", "FR", {"d"}},
                            {"en", "", {"e"}},
                            {"fr", "BE", {"f"}}}));
  struct Case {
    const char* name;
    const char* region;
    int chosen;
  };
  const Case cases[] = {
      {"en", "US", 1},                 // name and region match
      {"en", "AU", 4},                 // the last of that name with an empty region
      {"fr", "CA", 3},                 // none with an empty region: the first of that name
      {"fr", "BE", 5}, {"xx", "", 0},  // unknown name: language 0
  };
  for (const Case& c : cases) {
    // No case expects 2, so a call that left the index alone would be noticed.
    CLangMan::m_nActiveLanguage = 2;
    EXPECT_EQ(Choose(c.name, c.region), c.chosen) << c.name << "/" << c.region;
  }
  CLangMan::m_nActiveLanguage = 2;
  EXPECT_EQ(Choose(nullptr, "GB"), 2);
  EXPECT_EQ(Choose("en", nullptr), 2);
}

TEST_F(LangManTest, ATableLongerThanItsChunkIsRefused) {
  gamedata::GameDataWriter writer;
  gamedata::WriteHeader(writer, gamedata::HeaderSpec{});
  // 2 languages of 3 entries declared; only the ids are there.
  writer.AddChunk("LANG").U32(1).U32(2).U32(3).OffsetToString("a").OffsetToString("b").OffsetToString("c");
  EXPECT_FALSE(LoadImage(writer));
  EXPECT_EQ(CLangMan::m_NumLanguages, 0);
  EXPECT_EQ(CLangMan::m_nActiveLanguage, -1);

  gamedata::GameDataWriter outside;
  gamedata::WriteHeader(outside, gamedata::HeaderSpec{});
  // The counts are small this time, one language of one entry, but the id's offset 0x7FFFFFF0 lies
  // far past the end of the image.
  outside.AddChunk("LANG").U32(1).U32(1).U32(1).U32(0x7FFFFFF0u).U32(0).U32(0).U32(0);
  EXPECT_FALSE(LoadImage(outside));
  EXPECT_EQ(CLangMan::m_NumStrings, 0);
}

}  // namespace
