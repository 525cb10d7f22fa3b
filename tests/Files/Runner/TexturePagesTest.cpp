/*
 * Builds small game data files in memory, loads them with LoadGameData and checks what the loader
 * did with texture pages. Each test describes page entries, pages and sometimes texture groups to
 * a GameDataWriter, then compares the global texture table with the description. The loader works
 * on the test's own byte vector, so the tests also look into that vector afterwards to see which
 * fields were rewritten in place. The vector therefore has to stay alive and keep its size for as
 * long as the loaded data is used.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Files/GameReader/GameImage.h"
#include "Files/Graphics/EmbeddedImages.h"
#include "Files/Graphics/TextureGroups.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Runner/SmallChunks.h"
#include "ImageEncoders.h"
#include "RunnerTestSupport.h"
#include "tools/gamedata/TextureGroupWriter.h"
#include "tools/gamedata/TextureWriter.h"

namespace {

using runner_test::ConsoleCapture;

class TexturePagesTest : public ::testing::Test {
 protected:
  // Loading fills process-wide tables such as g_QJTextures, so they are reset on both sides of a
  // test to keep pages from carrying over.
  void SetUp() override { runner_test::ResetAll(); }
  void TearDown() override { runner_test::ResetAll(); }
};

// The data of the first chunk with `tag` in a laid-out file.
uint8_t* FindChunk(std::vector<uint8_t>& file, const char* tag) {
  // Chunks start after the 8-byte outer header, and each has a 4-byte tag and a 4-byte length
  // before its data. A chunk at 8 with 12 bytes of data puts the next header at 8 + 8 + 12 = 28.
  for (size_t at = 8; at + 8 <= file.size(); at += 8 + ReadU32LE(&file[at + 4]))
    if (std::memcmp(&file[at], tag, 4) == 0) return &file[at + 8];
  // Callers assert on the null result before reading through it where the chunk's presence is in
  // question.
  return nullptr;
}

TEST_F(TexturePagesTest, WrittenPagesAreRegisteredAndTheirEntriesPointAtThem) {
  const Bytes png = EncodeRGBAPNG(Image{4, 2, Bytes(4 * 2 * 4, 0xC0)});
  gamedata::GameDataWriter w;
  // The last value is the page index, so this entry belongs to the second page; the 1 and 10 at
  // the ends of the first ten values come back below as x and oh.
  gamedata::PageEntrySpec onSecond{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 1};
  gamedata::PageEntrySpec onFirst{};
  gamedata::PageEntrySpec onNone{};
  // Only pages 0 and 1 are written, so index 7 has no texture id to be replaced with.
  onNone.page = 7;
  gamedata::WritePageEntries(w, {onSecond, onFirst, onNone});
  gamedata::TexturePageSpec inFile{true, 2, 4, 2, 0, png};
  gamedata::TexturePageSpec external{false, 0, 300, 200, 4, {}};
  gamedata::WriteTexturePages(w, {inFile, external});
  std::vector<uint8_t> file = w.Finish();

  ConsoleCapture console;
  ASSERT_TRUE(LoadGameData(file.data(), uint32_t(file.size()))) << console.Text();
  ASSERT_EQ(g_QJTextures.size(), 2u);
  EXPECT_TRUE(console.Has("what!!!!\n"));

  const TextureTableEntry* first = GR_Texture_Get_NoLoad(g_QJTextures[0]);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(first->texture, nullptr);
  EXPECT_EQ(first->width, 4);
  EXPECT_EQ(first->height, 2);
  EXPECT_EQ(first->fileIndex, 0);
  EXPECT_EQ(first->mipLevels, 2);
  // Masking with both flags checks two things at once: WantsMips is set and NoScale is clear.
  EXPECT_EQ(first->texture->m_Flags & (kTexFlag_WantsMips | kTexFlag_NoScale), kTexFlag_WantsMips);
  EXPECT_EQ(std::memcmp(first->texture->m_pFileData, png.data(), png.size()), 0);

  const TextureTableEntry* second = GR_Texture_Get_NoLoad(g_QJTextures[1]);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->texture, nullptr);  // kept in an external file
  EXPECT_EQ(second->width, 300);
  EXPECT_EQ(second->textureHeight, 200);
  EXPECT_EQ(second->fileIndex, 1);
  EXPECT_EQ(second->groupPage, 4);

  uint8_t* tpag = FindChunk(file, "TPAG");
  ASSERT_NE(tpag, nullptr);
  // The chunk holds a count, then one offset per entry measured from the start of the file, hence
  // the 4 + 4 * i. Copying the entry out avoids reading it through a possibly misaligned pointer.
  auto entry = [&](int i) {
    QJTPageEntry e;
    std::memcpy(&e, file.data() + ReadU32LE(tpag + 4 + 4 * i), sizeof e);
    return e;
  };
  EXPECT_EQ(entry(0).tp, g_QJTextures[1]);
  EXPECT_EQ(entry(0).x, 1);
  EXPECT_EQ(entry(0).oh, 10);
  EXPECT_EQ(entry(1).tp, g_QJTextures[0]);
  EXPECT_EQ(entry(2).tp, 7);  // names no page: left alone

  // Freeing a page leaves the file's bytes to the file.
  GR_Texture_Free(g_QJTextures[0]);
  EXPECT_NE(GR_Texture_Get_NoLoad(g_QJTextures[0]), nullptr);
  // Reading the page count again after the free shows that the buffer still holds its contents.
  EXPECT_EQ(ReadU32LE(FindChunk(file, "TXTR")), 2u);
}

TEST_F(TexturePagesTest, EmptyPageDataAtTheEndOfTheFileIsLeftToTheFile) {
  gamedata::GameDataWriter w;
  gamedata::WritePageEntries(w, {gamedata::PageEntrySpec{}});
  gamedata::TexturePageSpec inFile{true, 0, 4, 2, 0, EncodeRGBAPNG(Image{4, 2, Bytes(4 * 2 * 4, 0xC0)})};
  gamedata::WriteTexturePages(w, {inFile});
  std::vector<uint8_t> file = w.Finish();
  // The page's image: no bytes, just past the end of the file.
  uint8_t* txtr = FindChunk(file, "TXTR");
  ASSERT_NE(txtr, nullptr);
  // The first offset after the count leads to the record of page 0, which is patched by hand
  // before loading.
  uint8_t* record = file.data() + ReadU32LE(txtr + 4);
  const uint32_t end = uint32_t(file.size());
  std::memcpy(record + 8, "\0\0\0\0", 4);
  std::memcpy(record + 24, &end, 4);

  ConsoleCapture console;
  ASSERT_TRUE(LoadGameData(file.data(), uint32_t(file.size()))) << console.Text();
  ASSERT_EQ(g_QJTextures.size(), 1u);
  const TextureTableEntry* page = GR_Texture_Get_NoLoad(g_QJTextures[0]);
  ASSERT_NE(page, nullptr);
  ASSERT_NE(page->texture, nullptr);
  // Equality with the end of the buffer proves that the loader kept a pointer into the file
  // instead of copying; it may be compared but not read through.
  EXPECT_EQ(page->texture->m_pFileData, file.data() + file.size());
  // Ending the texture table deletes the page's record; freeing the pointer
  // would hand the allocator an address inside the file's buffer.
  GR_Texture_End();
}

// Groups list page indices; only a group chunk read before the pages has them
// turned into texture ids and the pages told their group.
TEST_F(TexturePagesTest, GroupsReadBeforeThePagesLearnTheirIdsAndGroupsAfterThemDoNot) {
  for (const bool groupsFirst : {true, false}) {
    SCOPED_TRACE(groupsFirst ? "groups first" : "groups last");
    // SetUp runs once per test, not once per pass, so the second pass needs its own reset.
    runner_test::ResetAll();
    gamedata::GameDataWriter w;
    // WritePageEntries fills in one label per entry, which lets the embedded images below refer to
    // those entries.
    std::vector<gamedata::Label> entries;
    gamedata::WritePageEntries(w, {gamedata::PageEntrySpec{}, gamedata::PageEntrySpec{}}, &entries);
    const gamedata::TextureGroupSpec level{"Level1", "gfx", ".png", kTextureGroupDynamic, {1}, {}, {}, {}};
    const std::vector<gamedata::TexturePageSpec> pages = {
        {false, 0, 4, 2, 0, EncodeRGBAPNG(Image{4, 2, Bytes(4 * 2 * 4, 0xC0)})}, {false, 0, 64, 64, 3, {}}};
    if (groupsFirst) gamedata::WriteTextureGroups(w, {level});
    gamedata::WriteTexturePages(w, pages);
    if (!groupsFirst) gamedata::WriteTextureGroups(w, {level});
    gamedata::WriteEmbeddedImages(w, {{"spark", entries[0]}, {"__fallbacktexture", entries[1]}});
    std::vector<uint8_t> file = w.Finish();

    ConsoleCapture console;
    ASSERT_TRUE(LoadGameData(file.data(), uint32_t(file.size()))) << console.Text();
    ASSERT_EQ(TextureGroupInfo_Count(), 1);
    const TextureTableEntry* page = GR_Texture_Get_NoLoad(g_QJTextures[1]);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->group, groupsFirst ? 0 : -1);
    // With groups first, page index 1 has become that page's texture id; with groups last, the
    // list still holds the plain index 1.
    EXPECT_EQ(TextureGroupInfo_GetFromIndex(0)->textures[0], groupsFirst ? g_QJTextures[1] : 1);
    // The fallback texture is the entry in the file, its page id rewritten.
    ASSERT_NE(EmbeddedImage_Find("__fallbacktexture", false), nullptr);
    EXPECT_EQ(g_pFallbackTexture, EmbeddedImage_Find("__fallbacktexture", false)->entry);
    // Both entries keep the default page, index 0, so the rewritten id is that of the first
    // texture.
    EXPECT_EQ(g_pFallbackTexture->tp, g_QJTextures[0]);
  }
}

}  // namespace
