/*
 * Drives the texture table through its GR_Texture calls and checks what reaches a recording back
 * end. Each test builds its table from nothing: textures made at run time have their pixels at
 * once, while data-file pages may start as bare records that a loader is asked to fill. A page
 * without pixels can borrow the texture of the loading image or of the fallback, and much of the
 * checking is about who owns a texture: borrowed ones may be bound but not filled, prioritised or
 * freed through the borrower. Back end, loader, fallback and message level are globals, so the
 * fixture puts them back after every test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "Files/Base/MemoryManager.h"
#include "Files/Graphics/Bitmap.h"
#include "Files/Graphics/Bitmap32.h"
#include "Files/Graphics/TextureTable.h"
#include "ImageEncoders.h"
#include "TextureBackEnd.h"
#include "common/graphics/CapturedConsole.h"

namespace {

// Loads nothing itself; counts requests and answers the mode it is given.
class CountingLoader : public ITextureLoader {
 public:
  // True lets an ordinary lookup ask for a missing page; false is the explicit mode, where the
  // page drawn is asked for only when the caller forces it.
  bool onDemand = true;
  int loading = -1;  // the loading image's texture id
  // Pairs of texture id and the synchronous flag, in the order asked. Comparing the whole list
  // also catches requests that should not have been made.
  std::vector<std::pair<int, bool>> requests;
  bool OnDemand() override { return onDemand; }
  int LoadingTextureId() override { return loading; }
  // Nothing ever counts as queued, so a repeated request is not held back by the queue check and
  // would show up in the list.
  bool IsQueued(int) override { return false; }
  void Request(int id, bool synchronous) override { requests.emplace_back(id, synchronous); }
};

class TextureTableTest : public ::testing::Test {
 protected:
  // The back end is set first, so it is already there when the table starts.
  void SetUp() override {
    Graphics_SetBackEnd(&backEnd);
    GR_Texture_Init();
  }
  // The table is ended while the back end is still set. Loader and fallback entry are locals of
  // the test bodies, so the global pointers to them must be cleared or the next test would start
  // with dangling ones.
  void TearDown() override {
    GR_Texture_End();
    TextureTable_SetLoader(nullptr);
    g_pFallbackTexture = nullptr;
    g_TextureDebugMessages = 0;
    Graphics_SetBackEnd(nullptr);
  }
  TextureBackEnd backEnd;
};

// The lowest free id is handed out again, so freeing 0 while 1 is in use makes the next texture 0.
// Once a page has its record, its id stays taken even after a free.
TEST_F(TextureTableTest, RunTimeIdsAreReusedAndDataFilePagesKeepTheirs) {
  const int a = GR_Texture_Create_Empty(4, 4, false, false, eTextureFormat_RGBA8);
  const int b = GR_Texture_Create_Empty(4, 4, false, false, eTextureFormat_RGBA8);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);
  Texture* first = GR_Texture_Get_Surface(a);
  GR_Texture_Free(a);
  EXPECT_EQ(backEnd.freed, std::vector<Texture*>{first});
  EXPECT_EQ(GR_Texture_Get_NoLoad(a), nullptr);
  EXPECT_EQ(GR_Texture_Create_Empty(8, 8, false, false, eTextureFormat_RGBA8), a);
  EXPECT_EQ(GR_Texture_Get_Surface(a)->m_TextureId, a);

  // A page of the data file stays registered after a free and can be loaded again.
  const int page = GR_Texture_Create(nullptr, 0, false, false);
  // The record is what keeps the slot: after the free below, file index 0 and group page 3 must
  // still be readable, since a later load needs them.
  GR_Texture_SetPageRecord(page, 0, 3, 0, 256, 128);
  GR_Texture_Free(page);
  TextureTableEntry* entry = GR_Texture_Get_NoLoad(page);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->fileIndex, 0);
  EXPECT_EQ(entry->groupPage, 3);
  EXPECT_NE(GR_Texture_Create_Empty(2, 2, false, false, eTextureFormat_RGBA8), page);
  // Ids 0 and 1, the page and the last texture made: the freed page still counts.
  EXPECT_EQ(GR_Texture_Count(), 4);
}

// A size of 1 rather than 0 keeps the inverse finite while the real size is unknown. The record
// then brings 512 x 256 and the inverse 1/512, still without creating a texture.
TEST_F(TextureTableTest, PageWithoutDataIsOneByOneUntilItsRecordGivesTheSize) {
  const int page = GR_Texture_Create(nullptr, 0, false, true);
  const TextureTableEntry* entry = GR_Texture_Get_NoLoad(page);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->texture, nullptr);
  EXPECT_EQ(entry->width, 1);
  EXPECT_EQ(entry->textureHeight, 1);
  EXPECT_EQ(entry->inverseTextureWidth, 1.0f);
  EXPECT_EQ(entry->fileIndex, -1);
  GR_Texture_SetPageRecord(page, 5, 2, 0, 512, 256);
  EXPECT_EQ(entry->width, 512);
  EXPECT_EQ(entry->textureHeight, 256);
  EXPECT_EQ(entry->inverseTextureWidth, 1.0f / 512);
  EXPECT_EQ(entry->fileIndex, 5);
  EXPECT_EQ(entry->texture, nullptr);
}

// Here the decoded image decides the size: the record's 999 x 999, set afterwards, must not
// replace the 5 x 3 read from the PNG.
TEST_F(TextureTableTest, PageWithDataTakesTheImageSizeAndAsksForMips) {
  Image image{5, 3, Bytes(5 * 3 * 4, 0x80)};
  Bytes png = EncodeRGBAPNG(image);
  // The page's bytes belong to the (here: test's) data file, not the texture.
  Texture_SetForeignMemoryTest([](const void*) { return true; });
  const int page = GR_Texture_Create(png.data(), uint32_t(png.size()), false, false);
  GR_Texture_SetPageRecord(page, 0, 0, 4, 999, 999);
  const TextureTableEntry* entry = GR_Texture_Get_NoLoad(page);
  ASSERT_NE(entry->texture, nullptr);
  EXPECT_EQ(entry->width, 5);
  EXPECT_EQ(entry->textureHeight, 3);
  EXPECT_EQ(entry->texture->m_pFileData, png.data());
  EXPECT_EQ(entry->texture->m_Flags & kTexFlag_WantsMips, kTexFlag_WantsMips);
  EXPECT_EQ(entry->texture->m_MipCount, 4);
  // Ended here and not only in TearDown, because the texture still points into the local png and
  // must go while the memory test still answers for those bytes. TearDown ends the table a second
  // time, so doing it twice has to work.
  GR_Texture_End();
  Texture_SetForeignMemoryTest(nullptr);
}

// Width and height are answered as fractions of the back-end texture, whose sides are powers of
// two here: 100 of 128 gives 0.78125 and 60 of 64 gives 0.9375. Whatever the table does not know
// answers 1.
TEST_F(TextureTableTest, SizesCoverThePartOfTheBackEndTexture) {
  EXPECT_EQ(GR_Texture_Get_Width(-1), 1.0f);
  const int id = GR_Texture_Create_Empty(100, 60, false, false, eTextureFormat_RGBA8);
  EXPECT_FLOAT_EQ(GR_Texture_Get_Width(id), 100.0f / 128);
  EXPECT_FLOAT_EQ(GR_Texture_Get_Height(id), 60.0f / 64);

  // A page entry counts only once it was handed out as a handle.
  QJTPageEntry page{};
  page.tp = int16_t(id);
  // A handle is the entry's address as a number. Looking it up before it is registered must not
  // follow the address, even though it happens to be a valid one.
  const int64_t unregistered = int64_t(reinterpret_cast<intptr_t>(&page));
  EXPECT_EQ(GR_Texture_Get_Width(unregistered), 1.0f);
  const int64_t handle = GR_Texture_Handle(&page);
  EXPECT_EQ(handle, unregistered);
  EXPECT_FLOAT_EQ(GR_Texture_Get_Width(handle), 100.0f / 128);
  // 7 is small enough for an id but lies beyond the single texture made; the others are neither
  // ids nor registered handles. Reading through them as pointers could crash, so they have to be
  // looked up first.
  for (int64_t unknown : {int64_t(7), int64_t(123456789), int64_t(0x7FFFFFFFFFFF)}) {
    SCOPED_TRACE(unknown);
    EXPECT_EQ(GR_Texture_Get_Width(unknown), 1.0f);
    EXPECT_EQ(GR_Texture_Get_Height(unknown), 1.0f);
  }
  // An entry about to be freed is forgotten: its number is unknown again.
  GR_Texture_ForgetHandle(&page);
  EXPECT_EQ(GR_Texture_Get_Width(handle), 1.0f);
}

// Raw RGBA pixels for 2 x 2 take 2 * 2 * 4 = 16 bytes, which is exactly sizeof raw. Only then do
// the bytes go straight to the back end, and the texture keeps no pointer to them.
TEST_F(TextureTableTest, FillTakesRawPixelsOnlyWhenTheCountMatches) {
  const unsigned char raw[2 * 2 * 4] = {};
  const int filled = GR_Texture_Create_And_Fill(2, 2, raw, sizeof raw, eTextureFormat_RGBA8, 0);
  EXPECT_EQ(backEnd.fromDataCalls, 1);
  EXPECT_EQ(GR_Texture_Get_Surface(filled)->m_pFileData, nullptr);

  // Any other count: the bytes are an image file, which the texture keeps.
  Bytes png = EncodeRGBAPNG(Image{3, 7, Bytes(3 * 7 * 4, 0xFF)});
  // The texture keeps this very pointer, so the bytes come from the program's own allocator and
  // the test does not free them. A PNG's signature and header chunk alone exceed 16 bytes, so the
  // count cannot match by chance.
  auto* copy = static_cast<unsigned char*>(QJ_MEM_ALLOC(png.size()));
  std::memcpy(copy, png.data(), png.size());
  const int decoded = GR_Texture_Create_And_Fill(2, 2, copy, unsigned(png.size()), eTextureFormat_RGBA8, 0);
  EXPECT_EQ(backEnd.fromDataCalls, 1);
  const TextureTableEntry* entry = GR_Texture_Get_NoLoad(decoded);
  EXPECT_EQ(entry->texture->m_pFileData, copy);
  EXPECT_EQ(entry->width, 2);  // as asked
  // The entry holds two sizes: width stays the 2 the caller asked for, while the texture size
  // follows the decoded 3 x 7 image.
  EXPECT_EQ(entry->textureWidth, 3);
  EXPECT_EQ(entry->textureHeight, 7);
}

// A missing or empty bitmap gives -1 before any pixels reach the back end. A real one is uploaded
// word for word by the direct call, while the converting call can clear the background's alpha.
TEST_F(TextureTableTest, CPUBitmapsBecomeTexturesOfTheirSize) {
  EXPECT_EQ(GR_Texture_Create_Direct(nullptr), -1);
  EXPECT_EQ(GR_Texture_Create_Bitmap(nullptr, true, true), -1);
  CBitmap32 empty(static_cast<const CBitmap32*>(nullptr));
  EXPECT_EQ(GR_Texture_Create_Direct(&empty), -1);
  EXPECT_EQ(backEnd.fromDataCalls, 0);

  // Three by two: the bottom-left pixel's colour is the background.
  const std::vector<uint32_t> words = {0xFF0000FF, 0xFF00FF00, 0xFFFF0000,
                                       0xFF123456, 0xFF00FF00, 0x80123456};
  TBitmap platform;
  platform.SetWidth(3);
  platform.SetHeight(2);
  // One copy fills both rows, as a row is 3 * 4 = 12 bytes with no padding. Words 0 to 2 are the
  // top row and 3 to 5 the bottom one, so word 3 is the bottom-left pixel.
  std::memcpy(platform.LockBits(0, nullptr, nullptr), words.data(), words.size() * 4);

  CBitmap32 bitmap(&platform, false, false, true);  // the copying form keeps alpha
  const int direct = GR_Texture_Create_Direct(&bitmap);
  ASSERT_GE(direct, 0);
  const TextureTableEntry* entry = GR_Texture_Get_NoLoad(direct);
  EXPECT_EQ(entry->width, 3);
  EXPECT_EQ(entry->height, 2);
  EXPECT_EQ(entry->texture->m_Format, eTextureFormat_RGBA8);
  ASSERT_EQ(backEnd.lastData.size(), words.size() * 4);
  EXPECT_EQ(0, std::memcmp(backEnd.lastData.data(), words.data(), words.size() * 4));

  const int converted = GR_Texture_Create_Bitmap(&platform, true, false);
  ASSERT_GE(converted, 0);
  EXPECT_NE(converted, direct);
  EXPECT_EQ(GR_Texture_Get_NoLoad(converted)->width, 3);
  std::vector<uint32_t> uploaded(words.size());
  ASSERT_EQ(backEnd.lastData.size(), uploaded.size() * 4);
  std::memcpy(uploaded.data(), backEnd.lastData.data(), backEnd.lastData.size());
  // Word 3 sets the background colour 0x123456. Word 5 has the same colour with alpha 0x80, so it
  // matches too: the comparison ignores alpha. Both end with alpha 0, and the other four words
  // stay as they were.
  for (size_t i : {size_t(3), size_t(5)}) EXPECT_EQ(uploaded[i] >> 24, 0u) << i;
  for (size_t i : {size_t(0), size_t(1), size_t(2), size_t(4)}) EXPECT_EQ(uploaded[i], words[i]) << i;
}

// Follows one page through its states: nothing to draw with, a borrowed texture, the borrower
// freed, the lender freed, and at last requests to the loader.
TEST_F(TextureTableTest, UnloadedPagesBorrowTheFallbackAndLoadOnlyOnDemand) {
  CountingLoader loader;
  TextureTable_SetLoader(&loader);
  const int page = GR_Texture_Create(nullptr, 0, false, false);
  GR_Texture_SetPageRecord(page, 0, 0, 0, 64, 64);

  // Explicit mode, no fallback: nothing loads, nothing to draw with.
  loader.onDemand = false;
  EXPECT_EQ(GR_Texture_Get(page, false, false, false, true), nullptr);
  EXPECT_TRUE(loader.requests.empty());

  const int fallback = GR_Texture_Create_Empty(16, 16, false, false, eTextureFormat_RGBA8);
  // The fallback is named through a page entry whose tp holds the texture id, not by the id
  // itself.
  QJTPageEntry fallbackEntry{};
  fallbackEntry.tp = int16_t(fallback);
  g_pFallbackTexture = &fallbackEntry;
  TextureTableEntry* entry = GR_Texture_Get(page, false, false, false, true);
  ASSERT_NE(entry, nullptr);
  EXPECT_TRUE(entry->placeholder);
  EXPECT_EQ(entry->texture, GR_Texture_Get_Surface(fallback));
  EXPECT_TRUE(loader.requests.empty());
  EXPECT_EQ(GR_Texture_Get_Surface(page), nullptr);  // a borrowed texture is not the page's

  // Freeing the page leaves the borrowed texture alone.
  GR_Texture_Free(page);
  EXPECT_TRUE(backEnd.freed.empty());
  // Freeing the lender takes it from the borrower too.
  Texture* lent = entry->texture;
  // The borrower holds the same pointer, so it must be cleared along with the placeholder mark, or
  // the page would go on drawing with a freed texture.
  GR_Texture_Free(fallback);
  EXPECT_EQ(backEnd.freed, std::vector<Texture*>{lent});
  EXPECT_EQ(entry->texture, nullptr);
  EXPECT_FALSE(entry->placeholder);
  g_pFallbackTexture = nullptr;

  // On demand (and forced loads in explicit mode) ask the loader.
  loader.onDemand = true;
  GR_Texture_Get(page, false, false, false, true);
  loader.onDemand = false;
  // Explicit mode again, but this call forces the load and wants it synchronous, hence the second
  // pair {page, true}. It still answers false, because the loader only notes the request.
  EXPECT_FALSE(GR_Texture_Exists(page, false, true, true, false));
  EXPECT_EQ(loader.requests, (std::vector<std::pair<int, bool>>{{page, false}, {page, true}}));
}

// The fallback is set in all three cases, so the first one shows that a loading image in memory
// wins over it, and the other two that the fallback steps in when there is none to lend.
TEST_F(TextureTableTest, TheLoadingImageIsLentBeforeTheFallbackWhileItIsThere) {
  CountingLoader loader;
  loader.onDemand = false;
  TextureTable_SetLoader(&loader);
  const int page = GR_Texture_Create(nullptr, 0, false, false);
  GR_Texture_SetPageRecord(page, 0, 0, 0, 64, 64);
  const int fallback = GR_Texture_Create_Empty(16, 16, false, false, eTextureFormat_RGBA8);
  QJTPageEntry fallbackEntry{};
  fallbackEntry.tp = int16_t(fallback);
  g_pFallbackTexture = &fallbackEntry;
  const int loading = GR_Texture_Create_Empty(8, 8, false, false, eTextureFormat_RGBA8);
  // A loading image on a page that is not in memory either.
  const int unloadedLoading = GR_Texture_Create(nullptr, 0, false, false);
  GR_Texture_SetPageRecord(unloadedLoading, 1, 0, 0, 8, 8);

  struct Case {
    const char* what;
    int loadingId;
    int lent;  // whose texture the page borrows
  };
  for (const Case& c : {Case{"loading image there", loading, loading},
                        Case{"loading image not in memory", unloadedLoading, fallback},
                        Case{"no loading image", -1, fallback}}) {
    SCOPED_TRACE(c.what);
    loader.loading = c.loadingId;
    TextureTableEntry* entry = GR_Texture_Get_NoLoad(page);
    // Undoes the loan of the previous case by hand; otherwise the page would already have a
    // texture and the lookup might not choose a lender again.
    entry->texture = nullptr;
    entry->placeholder = false;
    ASSERT_EQ(GR_Texture_Get(page, false, false, false, true), entry);
    EXPECT_TRUE(entry->placeholder);
    EXPECT_EQ(entry->texture, GR_Texture_Get_Surface(c.lent));
  }
  // Only the loading image's own page is asked for, without waiting; the page drawn is not.
  EXPECT_EQ(loader.requests, (std::vector<std::pair<int, bool>>{{unloadedLoading, false}}));
}

// The page ends up holding the fallback's texture. Filling it or changing its priority would alter
// the fallback for every other borrower, so those calls work on owned textures only.
TEST_F(TextureTableTest, BorrowedTexturesAreBoundButNeitherFilledPreloadedNorPrioritised) {
  const int own = GR_Texture_Create_Empty(20, 10, false, false, eTextureFormat_RGBA8);
  Texture* ownTexture = GR_Texture_Get_Surface(own);
  const int fallback = GR_Texture_Create_Empty(16, 16, false, false, eTextureFormat_RGBA8);
  Texture* fallbackTexture = GR_Texture_Get_Surface(fallback);
  QJTPageEntry fallbackEntry{};
  fallbackEntry.tp = int16_t(fallback);
  g_pFallbackTexture = &fallbackEntry;
  const int page = GR_Texture_Create(nullptr, 0, false, false);
  GR_Texture_SetPageRecord(page, 0, 0, 0, 64, 64);
  ASSERT_TRUE(GR_Texture_Get(page, false, false, false, true)->placeholder);

  // Binding takes whatever drawing would draw with; an unknown id binds none.
  for (int id : {own, page, 99, -1}) GR_Texture_Set(id);
  std::vector<const void*> bound;
  for (const GraphicsCall& call : backEnd.Calls(GraphicsOp::SetTexture)) bound.push_back(call.pointer);
  EXPECT_EQ(bound, (std::vector<const void*>{ownTexture, fallbackTexture, nullptr, nullptr}));

  for (int id : {own, page, 99}) {
    GR_Texture_Preload(id);
    GR_Texture_Set_Priority(id, 3);
  }
  EXPECT_EQ(backEnd.prefetched, std::vector<Texture*>{ownTexture});
  EXPECT_EQ(backEnd.priorities, (std::vector<std::pair<Texture*, int>>{{ownTexture, 3}}));

  const std::vector<uint32_t> pixels(20 * 10, 0xFF00FF00);
  EXPECT_FALSE(GR_Texture_Fill(page, pixels.data(), int(pixels.size()), eTextureFormat_RGBA8));
  EXPECT_FALSE(GR_Texture_Fill(99, pixels.data(), int(pixels.size()), eTextureFormat_RGBA8));
  // Copies are logged even when they fail, so an empty list proves that both fills were turned
  // down before reaching the back end.
  EXPECT_TRUE(backEnd.copies.empty());
  backEnd.copySucceeds = true;
  EXPECT_TRUE(GR_Texture_Fill(own, pixels.data(), int(pixels.size()), eTextureFormat_RGBA8));
  // The image's own size, not the back-end texture's 32 x 16.
  EXPECT_EQ(backEnd.copies, (std::vector<std::pair<Texture*, int>>{{ownTexture, 20 * 1000 + 10}}));

  // A flush drops every device object, borrowed or not, and frees nothing.
  TextureFlush(false);
  EXPECT_EQ(std::count(backEnd.flushed.begin(), backEnd.flushed.end(), ownTexture), 1);
  // Two entries point at the fallback texture, its own and the borrowing page, yet it is flushed
  // only once.
  EXPECT_EQ(std::count(backEnd.flushed.begin(), backEnd.flushed.end(), fallbackTexture), 1);
  EXPECT_TRUE(backEnd.freed.empty());
}

// The back end is told to refuse the copy, so the texture already created for the bytes has to be
// freed and its slot given back. With id 0 taken, the failed call must leave 1 for the next
// texture.
TEST_F(TextureTableTest, AlphaBytesThatCannotBeCopiedInLeaveNoTextureBehind) {
  const uint8_t alpha[6] = {0, 1, 2, 3, 4, 5};
  backEnd.copySucceeds = false;
  const int taken = GR_Texture_Create_Empty(1, 1, false, false, eTextureFormat_RGBA8);
  EXPECT_EQ(GR_Texture_Create_Bytes(3, 2, alpha, 6), -1);
  ASSERT_EQ(backEnd.copies.size(), 1u);
  EXPECT_EQ(backEnd.freed, std::vector<Texture*>{backEnd.copies[0].first});
  // The slot is free again.
  EXPECT_EQ(GR_Texture_Create_Empty(1, 1, false, false, eTextureFormat_RGBA8), taken + 1);

  backEnd.copySucceeds = true;
  const int id = GR_Texture_Create_Bytes(3, 2, alpha, 6);
  ASSERT_GE(id, 0);
  EXPECT_EQ(backEnd.copies.back(), std::make_pair(GR_Texture_Get_Surface(id), 3 * 1000 + 2));
}

// The first call comes before the level is raised and must print nothing. At level 2 each change
// gives one line, except for a texture that no table entry holds, which is passed over in silence.
TEST_F(TextureTableTest, StatusChangesAreReportedAtTheTalkativeLevel) {
  const int id = GR_Texture_Create_Empty(32, 16, false, false, eTextureFormat_RGBA8);
  Texture* texture = GR_Texture_Get_Surface(id);
  CapturedConsole console;
  GR_Texture_StatusChanged(texture, true);
  g_TextureDebugMessages = 2;
  GR_Texture_StatusChanged(texture, true);
  GR_Texture_StatusChanged(texture, false);
  Texture orphan;  // outside the table
  GR_Texture_StatusChanged(&orphan, true);
  EXPECT_EQ(console.lines, (std::vector<std::string>{
                               "Texture unpacked - Group: None, Texture ID: 0, Width: 32, Height 16\n",
                               "Texture flushed - Group: None, Texture ID: 0, Width: 32, Height 16\n"}));
}

}  // namespace
