// The load manager over real files in a bundle and a save area: page file
// names, request states, decoding on jobs, whole groups loaded, failed,
// aborted and unloaded.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Files/Graphics/ImageDecode.h"
#include "Files/Graphics/TextureGroups.h"
#include "Files/Run/JobManager.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteTable.h"
#include "Files/TextureLoad/TextureLoadManager.h"
#include "ImageEncoders.h"
#include "TextureBackEnd.h"
#include "WriteFileAt.h"
#include "common/ConsoleCapture.h"
#include "common/TempFileAreas.h"

namespace {

using runner_test::ConsoleCapture;

// A device that has every texture it is asked to fetch, as the GL back end
// does, and tells the table so.
class FetchingBackEnd : public TextureBackEnd {
 public:
  std::vector<std::pair<int, int>> uploads;  // sizes of pixels handed over
  // The base call keeps its own record in prefetched, which the tests compare; marking the texture
  // ready comes after it.
  void PrefetchTexture(Texture* t) override {
    TextureBackEnd::PrefetchTexture(t);
    MakeReady(t);
  }
  // The base is not called here, so an upload with pixels shows up in uploads and not in
  // prefetched. Only the size is kept; the pixel pointer is ignored.
  void PrefetchTextureWithData(Texture* t, const void*, int w, int h) override {
    uploads.emplace_back(w, h);
    MakeReady(t);
  }
  // The flag is set before the table is told, so that code reacting to the status change already
  // finds the texture ready.
  static void MakeReady(Texture* t) {
    t->m_Flags |= kTexFlag_Ready;
    GR_Texture_StatusChanged(t, true);
  }
};

// The buffer holds four bytes per pixel, all 0x80, so Png(4, 2) encodes 32 bytes. The tests tell
// such images apart by their size, not by their content.
Bytes Png(int w, int h) { return EncodeRGBAPNG(Image{w, h, Bytes(size_t(w) * h * 4, 0x80)}); }

// Each test gets a new back end, texture table, load manager and temporary file areas. Jobs exist
// only in tests that call StartJobs; in the others g_pJobMan is not set by the fixture.
class TextureLoadManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Graphics_SetBackEnd(&backEnd);
    GR_Texture_Init();
    TextureLoadManager_CreateInit();
  }
  // The manager goes first, while the jobs, the groups and the table it works on still exist. The
  // back end is taken away last because ending the table may still need a device.
  void TearDown() override {
    TextureLoadManager_Destroy();
    if (jobs != nullptr) {
      jobs->Terminate();
      // This is a plain pointer to the object owned by jobs, so it must be cleared before the
      // fixture frees that object.
      g_pJobMan = nullptr;
    }
    TextureGroupInfo_Reset();
    GR_Texture_End();
    Graphics_SetBackEnd(nullptr);
    // The setting is global and would otherwise carry over into the next test.
    g_TextureDebugMessages = 0;
  }

  // Data-file pages kept outside the file: page i has file index i and group
  // page i.
  std::vector<int> Pages(int count) {
    // Callers use the returned ids rather than the index i, as nothing here promises that the two
    // are equal. The recorded 16 by 16 differs from the images the tests write for these pages, so
    // a width of 4 or 8 must come from a file.
    std::vector<int> ids;
    for (int i = 0; i < count; ++i) {
      ids.push_back(GR_Texture_Create(nullptr, 0, false, false));
      GR_Texture_SetPageRecord(ids.back(), i, i, 0, 16, 16);
    }
    return ids;
  }
  // One dynamic group "Level1" in gfx/ with .png pages, plus a default group.
  void Groups(const std::vector<int>& pages, const char* directory = "gfx") {
    // The dynamic group has index 0 and the default one index 1; the status and message tests rely
    // on these numbers.
    std::vector<TextureGroupInfo> groups(2);
    groups[0].name = "Level1";
    groups[0].directory = directory;
    groups[0].extension = ".png";
    groups[0].loadType = kTextureGroupDynamic;
    groups[0].textures = pages;
    groups[1].name = "Default";
    TextureGroupInfo_Set(std::move(groups));
    // This has to follow TextureGroupInfo_Set, since it works out the group of each page from the
    // groups just installed.
    TextureGroupInfo_UpdateTextureGroupIDs();
  }
  void WritePages(int count) {
    for (int i = 0; i < count; ++i)
      WriteAt(areas.Bundle() / ("gfx/Level1_" + std::to_string(i) + ".png"), Png(4, 2));
  }
  void StartJobs() {
    // The global pointer is set only after Init, so the load manager cannot pick up a job manager
    // that is not yet set up.
    jobs = std::make_unique<JobManager>();
    jobs->Init(4);
    g_pJobMan = jobs.get();
  }
  // Draw passes until no request is left (the jobs may take a while).
  void ProcessUntilEmpty() {
    // With a sleep of one millisecond per pass, the limit is at least five seconds. Page and group
    // requests must both be gone, because a group request can outlive those of its pages. FAIL
    // ends only this helper; the calling test carries on with the failure recorded.
    for (int pass = 0; pass < 5000; ++pass) {
      g_pTexLoadMan->Process();
      if (g_pTexLoadMan->TextureRequestCount() == 0 && g_pTexLoadMan->GroupRequestCount() == 0) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    FAIL() << "requests never finished";
  }
  // The lookup that does not load is used on purpose: GR_Texture_Get can queue a request, which
  // would change the very state being checked.
  const TextureTableEntry* Entry(int id) { return GR_Texture_Get_NoLoad(id); }

  FetchingBackEnd backEnd;
  TempFileAreas areas{"textureload"};
  std::unique_ptr<JobManager> jobs;
};

TEST_F(TextureLoadManagerTest, PagesAreReadFromFilesNamedByTheirGroup) {
  struct Case {
    const char* directory;  // null: the page is in no group
    const char* file;
  };
  // Page 3 gives gfx/Level1_3.png in a group with a directory, Level1_3.png when the directory is
  // empty, and texture_3.qjtex without a group. The last file holds a PNG too, so its extension
  // does not decide how it is decoded.
  for (const Case& c :
       {Case{"gfx", "gfx/Level1_3.png"}, Case{"", "Level1_3.png"}, Case{nullptr, "texture_3.qjtex"}}) {
    SCOPED_TRACE(c.file);
    std::vector<int> pages = Pages(4);
    if (c.directory != nullptr) Groups(pages, c.directory);
    WriteAt(areas.Bundle() / c.file, Png(4, 2));
    // With true the page is loaded by the time the call returns, so it can be checked without a
    // draw pass. With false the request is queued.
    g_pTexLoadMan->Request(pages[3], true);
    ASSERT_NE(Entry(pages[3])->texture, nullptr);
    EXPECT_EQ(Entry(pages[3])->width, 4);
    EXPECT_EQ(Entry(pages[3])->texture->m_TextureId, pages[3]);
    // Page 2 belongs to the same group, yet loading page 3 must not touch it.
    EXPECT_EQ(Entry(pages[2])->texture, nullptr);
    // The file is removed and the groups and table are rebuilt so that the next case starts with
    // an unloaded page and cannot find this case's file.
    std::filesystem::remove(areas.Bundle() / c.file);
    TextureGroupInfo_Reset();
    GR_Texture_End();
    GR_Texture_Init();
  }
}

TEST_F(TextureLoadManagerTest, TheSaveAreaWinsOverTheBundleAndAResidentPageIsNotReadAgain) {
  std::vector<int> pages = Pages(1);
  WriteAt(areas.Bundle() / "texture_0.qjtex", Png(4, 2));
  WriteAt(areas.Save() / "texture_0.qjtex", Png(8, 8));
  // The second argument asks for a device upload. It is false here, so the page ends up in memory
  // while prefetched stays empty. The width of 8 shows that the save area's file was read, not the
  // 4 by 2 one in the bundle.
  STextureLoadRequest plain(pages[0], false);
  EXPECT_TRUE(g_pTexLoadMan->ProcessTextureLoadRequest(&plain, false));
  EXPECT_EQ(Entry(pages[0])->width, 8);
  EXPECT_TRUE(backEnd.prefetched.empty());

  // Resident: done at once, with the device upload a prefetch asks for.
  std::filesystem::remove(areas.Save() / "texture_0.qjtex");
  // The bundle's file still exists, so a second read would succeed and go unnoticed by the return
  // value. The unchanged texture pointer and the empty fileName are what prove that nothing was
  // read.
  Texture* texture = Entry(pages[0])->texture;
  STextureLoadRequest prefetch(pages[0], true);
  EXPECT_TRUE(g_pTexLoadMan->ProcessTextureLoadRequest(&prefetch, false));
  EXPECT_EQ(prefetch.state.load(), kTexLoadFinished);
  EXPECT_EQ(Entry(pages[0])->texture, texture);
  EXPECT_EQ(backEnd.prefetched, std::vector<Texture*>{texture});
  EXPECT_TRUE(prefetch.fileName.empty());
}

TEST_F(TextureLoadManagerTest, EveryImageKindDecodesOnAJobAndAstcIsNeverDecoded) {
  StartJobs();
  std::mt19937 random(5);
  Bytes grey(6 * 3, 0x40);
  Bytes astc = {0x13, 0xAB, 0xA1, 0x5C, 4, 4, 1, 6, 0, 0, 3, 0, 0, 1, 0, 0};
  // The sixteen bytes above are padded with zeros to 32. The check at the end compares the first
  // four with the data the texture holds.
  astc.resize(32, 0);
  const std::vector<std::pair<int, Bytes>> files = {
      {kDecodePNG, Png(6, 3)},
      {kDecodeGIF, EncodeGIF(GIFSpec{6, 3, Bytes(18, 1), {1, 2, 3, 4, 5, 6}, 1})},
      {kDecodeQOI, EncodeQOIF(Image{6, 3, Bytes(6 * 3 * 4, 0x33)}, random)},
      {kDecodeJPEG, EncodeJPEG(6, 3, 1, grey, 80)},
      {kDecodeASTC, astc}};
  std::vector<int> pages = Pages(int(files.size()));
  // A page whose request is never seen with a decode kind keeps -2 and fails the comparison below.
  std::vector<int> kinds(files.size(), -2);
  for (size_t i = 0; i < files.size(); ++i) {
    WriteAt(areas.Bundle() / ("texture_" + std::to_string(i) + ".qjtex"), files[i].second);
    g_pTexLoadMan->Request(pages[i], false);
  }
  EXPECT_EQ(g_pTexLoadMan->TextureRequestCount(), files.size());
  // ProcessUntilEmpty would not do here: the decode kind lives in the request, which disappears
  // once the page is finished, so it has to be copied after each pass.
  for (int pass = 0; pass < 5000 && g_pTexLoadMan->TextureRequestCount() > 0; ++pass) {
    g_pTexLoadMan->Process();
    for (size_t i = 0; i < files.size(); ++i) {
      const int request = g_pTexLoadMan->GetTextureLoadRequestInProgress(pages[i], false);
      // A page without a request any more yields null here, and the kind seen in an earlier pass
      // is kept.
      if (STextureLoadRequest* r = g_pTexLoadMan->GetTextureLoadRequest(request)) kinds[i] = r->decodeKind;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  for (size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(files[i].first);
    EXPECT_EQ(kinds[i], files[i].first);
    ASSERT_NE(Entry(pages[i])->texture, nullptr);
    EXPECT_EQ(Entry(pages[i])->loadFailed, 0);
  }
  // Four decoded images went to the device with their pixels; the ASTC page
  // as its file.
  EXPECT_EQ(backEnd.uploads.size(), 4u);
  EXPECT_EQ(std::memcmp(Entry(pages[4])->texture->m_pFileData, astc.data(), 4), 0);
}

TEST_F(TextureLoadManagerTest, AnUnreadablePageFailsItsGroupAndKeepsTheMarkAfterALaterSuccess) {
  std::vector<int> pages = Pages(2);
  Groups(pages);
  WriteAt(areas.Bundle() / "gfx/Level1_0.png", Png(4, 2));
  ConsoleCapture console;
  // Only page 0 has a file, so page 1 fails and takes the group with it. The lower case name also
  // checks that group names match regardless of case.
  EXPECT_FALSE(g_pTexLoadMan->LoadGroup("level1", false, false));
  EXPECT_EQ(Entry(pages[1])->loadFailed, -1);
  EXPECT_TRUE(TextureGroupInfo_GetFromIndex(0)->failed);
  // Finished does not mean successful: the request reaches its final state while the return value
  // reports the failure.
  STextureGroupLoadRequest request(0, false);
  EXPECT_FALSE(g_pTexLoadMan->ProcessTextureGroupLoadRequest(&request, false));
  EXPECT_EQ(request.state.load(), kGroupLoadFinished);

  // Asynchronously the read fails in the first pass, which removes the
  // page's request; the group request then ends.
  GR_Texture_Get_NoLoad(pages[1])->loadFailed = 0;
  // The group's failed flag is derived from the marks of its pages, so clearing the page's mark by
  // hand takes effect only after this refresh.
  TextureGroupInfo_RefreshTextureState(0);
  ASSERT_FALSE(TextureGroupInfo_GetFromIndex(0)->failed);
  // True here means that the request was accepted; the failure shows up only during the pass.
  EXPECT_TRUE(g_pTexLoadMan->LoadGroup(0, false, true));
  g_pTexLoadMan->Process();
  EXPECT_EQ(g_pTexLoadMan->TextureRequestCount(), 0u);
  EXPECT_EQ(Entry(pages[1])->loadFailed, -1);
  EXPECT_TRUE(TextureGroupInfo_GetFromIndex(0)->failed);
  ProcessUntilEmpty();

  WritePages(2);
  // The page now loads but keeps its mark of -1. The group therefore counts as loaded and failed
  // at once, and a further request for it still returns false although both textures are present.
  g_pTexLoadMan->Request(pages[1], true);
  ASSERT_NE(Entry(pages[1])->texture, nullptr);
  EXPECT_EQ(Entry(pages[1])->loadFailed, -1);
  TextureGroupInfo_RefreshTextureState(0);
  EXPECT_TRUE(TextureGroupInfo_GetFromIndex(0)->loaded);
  EXPECT_TRUE(TextureGroupInfo_GetFromIndex(0)->failed);
  STextureGroupLoadRequest again(0, true);
  EXPECT_FALSE(g_pTexLoadMan->ProcessTextureGroupLoadRequest(&again, false));
}

TEST_F(TextureLoadManagerTest, ASynchronousGroupThatCanNeverBeLoadedEndsAsFailed) {
  std::vector<int> pages = Pages(1);
  // One page is created, so 999 names no entry and the group can never become complete.
  Groups({pages[0], 999});  // the second page is no texture
  WritePages(1);
  STextureGroupLoadRequest request(0, false);
  EXPECT_FALSE(g_pTexLoadMan->ProcessTextureGroupLoadRequest(&request, false));
  EXPECT_NE(Entry(pages[0])->texture, nullptr);
  // No existing page has failed, so the group's flag stays clear. A caller learns of the failure
  // from the return value alone.
  EXPECT_FALSE(TextureGroupInfo_GetFromIndex(0)->failed);
}

TEST_F(TextureLoadManagerTest, APageFileNameTooLongToBeItsOwnFailsThePage) {
  std::vector<int> pages = Pages(1);
  // The group name and page number come after the 300 characters, so a path cut off within the
  // directory would be the same for all pages of the group.
  const std::string directory(300, 'd');
  Groups(pages, directory.c_str());
  STextureLoadRequest request(pages[0], false);
  EXPECT_FALSE(g_pTexLoadMan->ProcessTextureLoadRequest(&request, false));
  EXPECT_EQ(Entry(pages[0])->loadFailed, -1);
  EXPECT_EQ(Entry(pages[0])->texture, nullptr);
}

TEST_F(TextureLoadManagerTest, APageStillLoadingBorrowsTheLoadingSpritesFirstFrame) {
  std::vector<int> pages = Pages(1);
  Texture* texture = Texture_NewRecord();
  const int loading = GR_Texture_Add(texture, 4, 4);
  Sprite_Init();
  const int sprite = Sprite_AddEmpty();
  Sprite_Data(sprite)->i_numFrames = 1;
  Sprite_Data(sprite)->i_textures = {loading};
  g_pTexLoadMan->m_loadingSprite = sprite;
  // The lookup queues a load for the page and meanwhile returns an entry that shows the loading
  // sprite's texture, marked as a placeholder.
  const TextureTableEntry* entry = GR_Texture_Get(pages[0], false, true, false, false);
  ASSERT_NE(entry, nullptr);
  EXPECT_TRUE(entry->placeholder);
  EXPECT_EQ(entry->texture, texture);
  EXPECT_EQ(g_pTexLoadMan->TextureRequestCount(), 1u);
  // The page has no file, so its request ends by failing. It must be gone before the sprite it
  // borrows from is taken down.
  ProcessUntilEmpty();
  // The sprite's texture stays the table's to free.
  Sprite_Data(sprite)->i_textures.clear();
  FINALIZE_Sprite_Main();
}

TEST_F(TextureLoadManagerTest, GroupStatusFollowsALoadAndTheMessagesNameDefaultGroups) {
  std::vector<int> pages = Pages(3);
  Groups(pages);
  WritePages(3);
  // The status is 0 for an unloaded group, 1 while a request is queued, 2 once the pages are in
  // memory and 3 when they are on the device as well. An index outside the two groups gives -1.
  EXPECT_EQ(TextureGroupInfo_GetStatus(0), 0);
  EXPECT_EQ(TextureGroupInfo_GetStatus(2), -1);
  EXPECT_EQ(TextureGroupInfo_GetStatus(-1), -1);

  EXPECT_TRUE(g_pTexLoadMan->LoadGroup(0, false, true));
  EXPECT_FALSE(g_pTexLoadMan->LoadGroup(0, false, true));  // queued already
  EXPECT_EQ(TextureGroupInfo_GetStatus(0), 1);
  ProcessUntilEmpty();
  EXPECT_EQ(TextureGroupInfo_GetStatus(0), 2);
  // Loaded: no new request.
  EXPECT_TRUE(g_pTexLoadMan->LoadGroup(0, false, true));
  EXPECT_EQ(g_pTexLoadMan->GroupRequestCount(), 0u);
  // The pages are already in memory, so this call only has to bring them to the device, which
  // raises the status from 2 to 3.
  EXPECT_TRUE(g_pTexLoadMan->LoadGroup(0, true, false));
  EXPECT_EQ(TextureGroupInfo_GetStatus(0), 3);

  ConsoleCapture console;
  // Loading a default group prints the message but still returns true, whereas unloading one
  // returns false. The message uses the stored spelling, not the one passed in.
  EXPECT_TRUE(g_pTexLoadMan->LoadGroup("DEFAULT", true, true));
  EXPECT_TRUE(
      console.Has("TextureLoadManager::LoadGroup(): Only dynamic groups can be loaded with "
                  "texturegroup_load() - \"Default\" is of type Default\n"));
  EXPECT_FALSE(g_pTexLoadMan->UnloadGroup(1));
  EXPECT_TRUE(console.Has(
      "TextureLoadManager::UnloadGroup(): Texture group Default is in WAD and can't be unloaded\n"));
  EXPECT_FALSE(g_pTexLoadMan->LoadGroup("Level2", true, true));
  EXPECT_TRUE(console.Has("TextureLoadManager::LoadGroup(): Texture group Level2 not found\n"));
  EXPECT_FALSE(g_pTexLoadMan->UnloadGroup(7));
  EXPECT_TRUE(console.Has("TextureLoadManager::UnloadGroup(): Texture group with index 7 not found\n"));
}

TEST_F(TextureLoadManagerTest, UnloadingFlushesTheBatchBeforeFreeingAndThePagesLoadAgain) {
  std::vector<int> pages = Pages(2);
  Groups(pages);
  WritePages(2);
  ASSERT_TRUE(g_pTexLoadMan->LoadGroup(0, false, false));
  // Clearing the log leaves only the calls made by the unload.
  backEnd.ClearLog();
  EXPECT_TRUE(g_pTexLoadMan->UnloadGroup("Level1"));
  const std::vector<std::string> log = backEnd.Log();
  // The log's size stands for not found, and only the first match is kept. If no flush was logged,
  // flush stays at the size and the comparison with free fails as it should.
  size_t flush = log.size(), free = log.size();
  for (size_t i = 0; i < log.size(); ++i) {
    if (flush == log.size() && log[i].rfind("Flush", 0) == 0) flush = i;
    if (free == log.size() && log[i].rfind("FreeTexture", 0) == 0) free = i;
  }
  ASSERT_LT(free, log.size());
  EXPECT_LT(flush, free);
  EXPECT_EQ(Entry(pages[0])->texture, nullptr);
  // Unloading frees the texture but keeps the page's record, which is what allows the second
  // LoadGroup to find the file again.
  EXPECT_EQ(Entry(pages[1])->fileIndex, 1);
  EXPECT_EQ(TextureGroupInfo_GetStatus(0), 0);
  EXPECT_TRUE(g_pTexLoadMan->LoadGroup(0, false, false));
  EXPECT_EQ(TextureGroupInfo_GetStatus(0), 2);
}

TEST_F(TextureLoadManagerTest, AbortingAGroupAbortsItsPagesAndTheNextPassRemovesThem) {
  std::vector<int> pages = Pages(3);
  Groups(pages);
  WritePages(3);
  ASSERT_TRUE(g_pTexLoadMan->LoadGroup(0, true, true));
  // The page requests are queued by LoadGroup itself, before any draw pass has run.
  EXPECT_EQ(g_pTexLoadMan->TextureRequestCount(), 3u);
  // Nothing has been processed yet, so the pages are dropped unread. An abort is not a failure,
  // hence loadFailed stays 0.
  g_pTexLoadMan->AbortTextureGroupLoadRequests(0, true);
  g_pTexLoadMan->Process();
  EXPECT_EQ(g_pTexLoadMan->TextureRequestCount(), 0u);
  EXPECT_EQ(g_pTexLoadMan->GroupRequestCount(), 0u);
  EXPECT_EQ(Entry(pages[0])->texture, nullptr);
  EXPECT_EQ(Entry(pages[0])->loadFailed, 0);
}

}  // namespace

namespace {

// Many groups loaded on jobs, their pages dropped from the device, aborted
// half way and unloaded while draw passes run: every request ends and every
// decoded block is released (the sanitizers watch the rest).
TEST_F(TextureLoadManagerTest, ManyGroupsLoadAbortAndUnloadWhileFramesDraw) {
  StartJobs();
  constexpr int kGroups = 100;
  std::vector<int> pages = Pages(2 * kGroups);
  std::vector<TextureGroupInfo> groups(kGroups);
  // The groups are given pointers into these strings, so the vector is sized up front and lives
  // until the test ends.
  std::vector<std::string> names(kGroups);
  for (int g = 0; g < kGroups; ++g) {
    names[size_t(g)] = "G" + std::to_string(g);
    groups[size_t(g)].name = names[size_t(g)].c_str();
    groups[size_t(g)].loadType = kTextureGroupDynamic;
    groups[size_t(g)].textures = {pages[size_t(2 * g)], pages[size_t(2 * g + 1)]};
    // Ungrouped names would do as well; grouped ones exercise the group path.
    for (int k = 0; k < 2; ++k) {
      // This replaces the record made by Pages: the file index stays, but the group page becomes 0
      // or 1. For g = 7 and k = 1 that is page 15, read from G7_1, as these groups have no
      // directory or extension.
      GR_Texture_SetPageRecord(pages[size_t(2 * g + k)], 2 * g + k, k, 0, 8, 8);
      WriteAt(areas.Bundle() / (names[size_t(g)] + "_" + std::to_string(k)), Png(8, 8));
    }
  }
  TextureGroupInfo_Set(std::move(groups));
  TextureGroupInfo_UpdateTextureGroupIDs();

  for (int g = 0; g < kGroups; ++g) {
    ASSERT_TRUE(g_pTexLoadMan->LoadGroup(g, true, true));
    // One pass per group leaves earlier groups at different stages, so aborts and unloads can meet
    // reads and decodes still under way.
    g_pTexLoadMan->Process();
    if (g % 3 == 0) g_pTexLoadMan->AbortTextureGroupLoadRequests(g, true);
    if (g % 5 == 0 && g > 0) {
      g_pTexLoadMan->UnloadGroup(g - 1);
      // The pages must be empty right after the unload, even if a job was still decoding one of
      // them.
      for (int id : TextureGroupInfo_GetFromIndex(g - 1)->textures) EXPECT_EQ(Entry(id)->texture, nullptr);
    }
  }
  ProcessUntilEmpty();
  int loaded = 0;
  for (int g = 0; g < kGroups; ++g) {
    // The status is read before the unload, which sets it back to 0. That also has to hold for
    // groups that were aborted or already unloaded.
    loaded += TextureGroupInfo_GetStatus(g) == 3 ? 1 : 0;
    g_pTexLoadMan->UnloadGroup(g);
    EXPECT_EQ(TextureGroupInfo_GetStatus(g), 0);
  }
  // Of the 100 groups, 34 are aborted and 19 unloaded in the loop, 6 of them both, which leaves 53
  // undisturbed. The bound of more than 33 keeps clear of that number, so timing does not matter.
  EXPECT_GT(loaded, kGroups / 3);
}

}  // namespace
