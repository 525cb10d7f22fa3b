// Texture groups as the texture table sees them: pages remapped to ids,
// whole dynamic groups requested by drawing lookups, states refreshed from
// the pages, frees that unmark the group.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "Files/Graphics/TextureGroups.h"
#include "Files/Graphics/TextureTable.h"
#include "TextureBackEnd.h"

namespace {

// Counts single and group requests; a group request loads nothing itself
// unless told to lend every page a texture.
class GroupLoader : public ITextureLoader {
 public:
  std::vector<int> pageRequests;
  std::vector<std::pair<int, bool>> groupRequests;
  std::vector<int> queuedGroups;
  bool OnDemand() override { return true; }
  bool IsQueued(int) override { return false; }
  void Request(int id, bool) override { pageRequests.push_back(id); }
  bool IsGroupQueued(int group) override {
    for (int queued : queuedGroups)
      if (queued == group) return true;
    return false;
  }
  void RequestGroup(int group, bool synchronous) override { groupRequests.emplace_back(group, synchronous); }
};

class TextureGroupsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Graphics_SetBackEnd(&backEnd);
    GR_Texture_Init();
    TextureTable_SetLoader(&loader);
    // A run-time texture first, so page indices and ids differ; then three
    // data-file pages without data and two groups over page indices.
    GR_Texture_Create_Empty(4, 4, false, false, eTextureFormat_RGBA8);
    for (int i = 0; i < 3; ++i) {
      ids.push_back(GR_Texture_Create(nullptr, 0, false, false));
      GR_Texture_SetPageRecord(ids.back(), i, i, 0, 64, 64);
    }
    std::vector<TextureGroupInfo> groups(2);
    groups[0].name = "Default";
    groups[0].textures = {0};
    groups[1].name = "Levels";
    groups[1].loadType = kTextureGroupDynamic;
    groups[1].textures = {1, 2, 7};  // 7 names no page
    TextureGroupInfo_Set(std::move(groups));
  }
  void TearDown() override {
    TextureGroupInfo_Reset();
    GR_Texture_End();
    TextureTable_SetLoader(nullptr);
    Graphics_SetBackEnd(nullptr);
  }
  // Gives a page a texture of its own, as a finished load does.
  void Load(int id) {
    TextureTableEntry* entry = GR_Texture_Get_NoLoad(id);
    entry->texture = backEnd.CreateTexture(64, 64, 0, 0, eTextureFormat_RGBA8);
    entry->placeholder = false;
  }
  TextureBackEnd backEnd;
  GroupLoader loader;
  std::vector<int> ids;
};

TEST_F(TextureGroupsTest, PagesLearnTheirGroupOnceRemappedToIds) {
  TextureGroupInfo_RemapIndices(ids.data(), int(ids.size()));
  TextureGroupInfo_UpdateTextureGroupIDs();
  EXPECT_EQ(TextureGroupInfo_GetFromIndex(1)->textures, (std::vector<int>{ids[1], ids[2], 7}));
  EXPECT_EQ(GR_Texture_Get_NoLoad(ids[0])->group, 0);
  EXPECT_EQ(GR_Texture_Get_NoLoad(ids[2])->group, 1);
  EXPECT_TRUE(TextureGroupInfo_GetFromIndex(0)->loaded);  // a default group starts loaded
  EXPECT_FALSE(TextureGroupInfo_GetFromIndex(1)->loaded);

  int index = -1;
  EXPECT_EQ(TextureGroupInfo_Find("LEVELS", &index), TextureGroupInfo_GetFromIndex(1));
  EXPECT_EQ(index, 1);
  EXPECT_EQ(TextureGroupInfo_Find(nullptr, &index), nullptr);
  EXPECT_EQ(TextureGroupInfo_FindTex(ids[2]), TextureGroupInfo_GetFromIndex(1));
  EXPECT_EQ(TextureGroupInfo_GetFromIndex(2), nullptr);
}

TEST_F(TextureGroupsTest, ADrawingLookupAsksForTheWholeDynamicGroup) {
  TextureGroupInfo_RemapIndices(ids.data(), int(ids.size()));
  TextureGroupInfo_UpdateTextureGroupIDs();
  EXPECT_FALSE(GR_Texture_Exists(ids[1], false, false, true, true));
  EXPECT_EQ(loader.groupRequests, (std::vector<std::pair<int, bool>>{{1, true}}));
  EXPECT_TRUE(loader.pageRequests.empty());

  // A queued group request is not asked for twice; unloaded pages may be
  // answered as there when the caller says so.
  loader.queuedGroups = {1};
  EXPECT_TRUE(GR_Texture_Exists(ids[2], true, false, false, true));
  EXPECT_EQ(loader.groupRequests.size(), 1u);

  // Without wholeGroup, and for a default group, the page is asked for alone.
  GR_Texture_Exists(ids[1], false, false, false, false);
  GR_Texture_Exists(ids[0], false, false, false, true);
  EXPECT_EQ(loader.pageRequests, (std::vector<int>{ids[1], ids[0]}));

  // A loaded group answers at once.
  TextureGroupInfo_GetFromIndex(1)->loaded = true;
  EXPECT_TRUE(GR_Texture_Exists(ids[1], false, false, false, true));
}

TEST_F(TextureGroupsTest, TheGroupStateFollowsItsPages) {
  TextureGroupInfo_RemapIndices(ids.data(), int(ids.size()));
  TextureGroupInfo* levels = TextureGroupInfo_GetFromIndex(1);
  levels->textures.pop_back();  // only real pages from here on
  TextureGroupInfo_UpdateTextureGroupIDs();

  Load(ids[1]);
  GR_Refresh_Texture_Status(ids[1]);
  EXPECT_FALSE(levels->loaded);  // the second page is still missing

  Load(ids[2]);
  GR_Texture_Get_NoLoad(ids[2])->loadFailed = -1;
  GR_Refresh_Texture_Status(ids[2]);
  EXPECT_TRUE(levels->loaded);
  EXPECT_FALSE(levels->fetched);  // no device objects
  EXPECT_TRUE(levels->failed);    // the mark of a failed load stays

  GR_Texture_Get_NoLoad(ids[1])->texture->m_Flags |= kTexFlag_Ready;
  GR_Texture_Get_NoLoad(ids[2])->texture->m_Flags |= kTexFlag_Ready;
  GR_Refresh_Texture_Status(ids[1]);
  EXPECT_TRUE(levels->fetched);

  // Freeing a page unmarks its group; the page keeps its slot and group.
  GR_Texture_Free(ids[2]);
  EXPECT_FALSE(levels->loaded);
  EXPECT_EQ(GR_Texture_Get_NoLoad(ids[2])->group, 1);
}

}  // namespace
