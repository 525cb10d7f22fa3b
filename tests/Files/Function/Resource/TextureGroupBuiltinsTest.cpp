// The texture page, texture group and sprite prefetch built-ins over a small
// texture table with two groups and the load manager installed.
#include <vector>

#include "Files/Animation/SkelScramble.h"
#include "Files/Function/Common/ArrayResults.h"
#include "Files/Function/Resource/ResourceFunctions.h"
#include "Files/Graphics/TextureGroups.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Sprite/SkeletonSprite.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteTable.h"
#include "Files/TextureLoad/TextureLoadManager.h"
#include "tests/Files/Function/Common/BuiltinTestSupport.h"
#include "tests/common/ConsoleCapture.h"
#include "tests/common/graphics/RecordingGraphics.h"

namespace {

using runner_test::ConsoleCapture;

// Checks how the texture and sprite functions find pages by number or group name, what they
// answer, and what they print on the console. The fixture builds a small texture table with one
// page that isn't loaded and one texture marked ready, and spreads them over named groups. Script
// calls then go through the group table to the texture table and the load manager, all of them
// global. A recording graphics layer stands in for the device, so no real texture is made.
const int32_t kSprites[] = {5, 6};

class TextureGroupBuiltins : public BuiltinTest {
 protected:
  // The texture table is set up before the page and the ready texture are added to it, and the
  // groups come last because they store the numbers those two were given.
  void SetUp() override {
    BuiltinTest::SetUp();
    InitResourceFunctions();
    GR_Texture_Init();
    TextureLoadManager_CreateInit();
    Sprite_Init();
    // Created without a texture object, so the page has a number and a place in the table but
    // nothing loaded behind it.
    page = GR_Texture_Create(nullptr, 0, false, false);  // kept outside the data file
    GR_Texture_SetPageRecord(page, 0, 0, 0, 16, 16);
    Texture* texture = Texture_NewRecord();
    // The flag alone makes this texture count as ready, as no pixels are ever supplied.
    texture->m_Flags |= kTexFlag_Ready;
    ready = GR_Texture_Add(texture, 4, 4);
    std::vector<TextureGroupInfo> groups(3);
    groups[0].name = "Level1";
    groups[0].loadType = kTextureGroupDynamic;
    groups[0].textures = {page};
    // The group stores a pointer and a separate count. The array is a file-level constant, so it
    // outlives the group, and the count of 2 must be kept equal to its length.
    groups[0].sprites = kSprites;
    groups[0].spriteCount = 2;
    groups[1].name = "Empty";
    groups[2].name = "Ready";
    groups[2].textures = {ready};
    TextureGroupInfo_Set(std::move(groups));
  }
  // Sprites go first and the texture table last, because sprites, load manager and groups all
  // refer to its entries. The debug level is a global that one test raises, so it is put back to
  // 0.
  void TearDown() override {
    FINALIZE_Sprite_Main();
    TextureLoadManager_Destroy();
    TextureGroupInfo_Reset();
    GR_Texture_End();
    g_TextureDebugMessages = 0;
    BuiltinTest::TearDown();
  }
  // Copies a script array into a vector for comparing. A wrong kind is recorded as a failure
  // without ending the test, and a null array reads as empty.
  static std::vector<double> Numbers(const RValue& array) {
    std::vector<double> numbers;
    EXPECT_EQ(array.Kind(), uint32_t(VALUE_ARRAY));
    for (int i = 0; array.pRefArray != nullptr && i < array.pRefArray->m_length; ++i)
      numbers.push_back(array.pRefArray->m_Array[i].val);
    return numbers;
  }
  // A sprite of `kind` with one frame on `texture`.
  int AddSprite(int kind, int texture) {
    // The count and texture list are written by hand and must agree: one frame, one texture
    // number.
    const int index = Sprite_AddEmpty();
    CSprite* sprite = Sprite_Data(index);
    sprite->i_kind = kind;
    sprite->i_numFrames = 1;
    sprite->i_textures = {texture};
    return index;
  }

  // Being a member, it is built before SetUp runs, so it is already in place when the texture
  // table is initialised.
  ScopedRecordingGraphics graphics;
  int page = -1;
  int ready = -1;
};

TEST_F(TextureGroupBuiltins, ReadinessOfPagesAndGroups) {
  ConsoleCapture console;
  // An unknown group counts as not ready and leaves a console line, but raises no script error.
  EXPECT_EQ(Call("texture_is_ready", {Text("Nowhere")}).val, 0);
  EXPECT_TRUE(console.Has("texture_is_ready(): Texture group Nowhere not found\n"));
  // Names match whatever their case. A group with no textures is ready, since there is nothing
  // left to wait for.
  EXPECT_EQ(Call("texture_is_ready", {Text("EMPTY")}).val, 1);
  EXPECT_EQ(Call("texture_is_ready", {Text("level1")}).val, 0);
  EXPECT_EQ(Call("texture_is_ready", {Text("READY")}).val, 1);
  EXPECT_EQ(Call("texture_is_ready", {Number(ready)}).val, 1);
  EXPECT_EQ(Call("texture_is_ready", {Number(page)}).val, 0);
  // A number outside the table gives 0 as well, the same answer as for a page that isn't loaded.
  EXPECT_EQ(Call("texture_is_ready", {Number(99)}).val, 0);
}

TEST_F(TextureGroupBuiltins, MemberListsNamesAndQuietLookups) {
  // A missing name is a script error, while an unknown name gives an empty array.
  EXPECT_EQ(ScriptErrorOf([&] { Call("texturegroup_get_sprites"); }),
            "texturegroup_get_sprites() - needs the name of the texture group");
  EXPECT_EQ(Numbers(Call("texturegroup_get_sprites", {Text("Nowhere")})), std::vector<double>{});
  EXPECT_EQ(Numbers(Call("texturegroup_get_sprites", {Text("LEVEL1")})), (std::vector<double>{5, 6}));
  EXPECT_EQ(Numbers(Call("texturegroup_get_textures", {Text("Level1")})), std::vector<double>{double(page)});
  EXPECT_EQ(Numbers(Call("texturegroup_get_fonts", {Text("Level1")})), std::vector<double>{});
  const RValue& names = Call("texturegroup_get_names");
  ASSERT_EQ(names.Kind(), uint32_t(VALUE_ARRAY));
  ASSERT_EQ(names.pRefArray->m_length, 3);
  // Names keep the order of the group table, so element 1 is the second group.
  EXPECT_STREQ(RValue_StringText(&names.pRefArray->m_Array[1]), "Empty");

  ConsoleCapture console;
  // A number in place of a name gives -1 without a word on the console, unlike an unknown name.
  EXPECT_EQ(Call("texturegroup_load", {Number(5)}).val, -1);
  EXPECT_EQ(console.Text(), "");
  EXPECT_EQ(Call("texturegroup_get_status", {Text("Level1")}).val, 0);
  EXPECT_EQ(Call("texturegroup_get_status", {Text("Nowhere")}).val, -1);
  // The line starts with texturegroup_load() although texturegroup_get_status was the call that
  // failed to find the group.
  EXPECT_TRUE(console.Has("texturegroup_load(): Texture group Nowhere not found\n"));
  EXPECT_EQ(Call("texturegroup_unload", {Text("Empty")}).val, -1);  // a default group stays
}

TEST_F(TextureGroupBuiltins, ModeAndDebugMessages) {
  // Starts from a sprite number other than -1, so that the reset can be seen.
  g_pTexLoadMan->m_loadingSprite = 3;
  {
    ConsoleCapture console;
    // The first argument asks for on-demand loading, but the unknown sprite sends the whole mode
    // back to default, so on-demand ends up off too.
    EXPECT_EQ(Call("texturegroup_set_mode", {Number(1), Number(0), Number(99999)}).val, -1);
    EXPECT_TRUE(
        console.Has("texturegroup_mode: Specified sprite 99999 does not exist, switching back to default\n"));
  }
  EXPECT_EQ(g_pTexLoadMan->m_loadingSprite, -1);
  EXPECT_FALSE(g_pTexLoadMan->m_onDemand);
  EXPECT_FALSE(g_pTexLoadMan->m_debugDisplay);

  // The pointer is taken while the groups still exist and stays usable after they are dropped, as
  // the texture table owns the record.
  Texture* texture = GR_Texture_Get_NoLoad(ready)->texture;
  Call("texture_debug_messages", {Number(1)});
  {
    ConsoleCapture console;
    GR_Texture_StatusChanged(texture, true);
    // The group name is found by looking for the texture among the groups' members. Width and
    // height are 0 because no size was ever set on this record.
    EXPECT_EQ(console.Text(), "Texture unpacked - Group: \"Ready\", Texture ID: " + std::to_string(ready) +
                                  ", Width: 0, Height 0\n");
  }
  // With the groups gone, the texture belongs to none. Level 1 then prints nothing, and level 2
  // reports it with the group given as None.
  TextureGroupInfo_Reset();
  {
    ConsoleCapture console;
    GR_Texture_StatusChanged(texture, true);
    EXPECT_EQ(console.Text(), "");
    Call("texture_debug_messages", {Number(2)});
    GR_Texture_StatusChanged(texture, false);
    EXPECT_TRUE(console.Has("Texture flushed - Group: None, Texture ID: " + std::to_string(ready)));
  }
}

TEST_F(TextureGroupBuiltins, SpritePrefetchAndFlush) {
  // Vector and bitmap sprites use the same page, so the refusal comes from the kind and not from
  // the texture.
  const int vector = AddSprite(SPRITE_KIND_VECTOR, page);
  const int bitmap = AddSprite(SPRITE_KIND_BITMAP, page);
  ConsoleCapture console;
  EXPECT_EQ(Call("sprite_prefetch", {Number(vector)}).val, -1);
  EXPECT_TRUE(console.Has("sprite_prefetch: not supported for vector sprites (sprite id " +
                          std::to_string(vector) + ")\n"));
  EXPECT_EQ(Call("sprite_prefetch_multi", {Number(5)}).val, -1);
  EXPECT_TRUE(console.Has("sprite_prefetch_multi: parameter should be array of sprite indices\n"));
  // Makes an empty script array. It is valid input and gives 0, where something that is no array
  // gives -1.
  RValue empty;
  RValue_SetUndefined(&empty);
  NewResultArray(empty);
  EXPECT_EQ(Call("sprite_prefetch_multi", {empty}).val, 0);

  // Clears what was recorded during setup, so the count below covers the flush alone.
  graphics->ClearLog();
  EXPECT_EQ(Call("sprite_flush", {Number(bitmap)}).val, 0);  // nothing resident: nothing dropped
  EXPECT_EQ(graphics->Count(GraphicsOp::FreeTexture), 0u);
}

TEST_F(TextureGroupBuiltins, SkeletonSpritesHandleTheirAtlasPagesAndAnswerMinusOne) {
  // Has the skeleton kind but no skeleton data, the case that must be caught before any atlas is
  // looked at.
  const int bare = AddSprite(SPRITE_KIND_SKELETON, page);
  // The atlas names two pages, matching the two page entries passed to the constructor: hero.png
  // has a region, ghost.png has none.
  const std::string atlas = "\nhero.png\nsize: 16,16\nbody\n  bounds: 0,0,16,16\n\nghost.png\nsize: 4,4\n";
  const std::string json = "{\"bones\": [{\"name\": \"root\"}]}";
  std::vector<uint8_t> atlasBytes(atlas.begin(), atlas.end()), jsonBytes(json.begin(), json.end());
  // The constructor expects both texts in scrambled form, so they are scrambled in place before
  // being handed over. Plain text here would leave the skeleton without usable data.
  skel::SkelText_Scramble(atlasBytes.data(), atlasBytes.size());
  skel::SkelText_Scramble(jsonBytes.data(), jsonBytes.size());
  // Maps the full 16 by 16 atlas page onto the fixture's page. The cast is needed because braces
  // don't allow narrowing from int.
  QJTPageEntry entry{0, 0, 16, 16, 0, 0, 16, 16, 16, 16, int16_t(page)};
  const int skeleton = AddSprite(SPRITE_KIND_SKELETON, page);
  // One page on the texture page, the second without a picture.
  Sprite_Data(skeleton)->i_skeleton =
      new CSkeletonSprite(jsonBytes.data(), uint32_t(jsonBytes.size()), atlasBytes.data(),
                          uint32_t(atlasBytes.size()), {{&entry, 16, 16, 0}, {nullptr, 4, 4, 0}});
  // Ends the test if the data did not load; otherwise the -1 answers below could come from a
  // skeleton that is merely missing.
  ASSERT_TRUE(Sprite_Data(skeleton)->i_skeleton->HasData());
  ConsoleCapture console;
  EXPECT_EQ(Call("sprite_prefetch", {Number(bare)}).val, -1);
  EXPECT_TRUE(console.Has("sprite_prefetch: spine sprite does not have skeleton (sprite id " +
                          std::to_string(bare) + ")\n"));
  EXPECT_EQ(Call("sprite_prefetch", {Number(skeleton)}).val, -1);
  // The page without a picture gives the console line about an invalid atlas texture. The answer
  // is -1 for skeletons in general, so only the console tells the cases apart.
  EXPECT_EQ(Call("sprite_flush", {Number(skeleton)}).val, -1);
  EXPECT_TRUE(console.Has("sprite_flush: spine sprite atlas texture not valid (sprite id " +
                          std::to_string(skeleton) + ")\n"));
}

TEST_F(TextureGroupBuiltins, FlushingAGroupAbortsItsQueuedLoads) {
  // Queues a load of group 0, Level1, whose single page isn't loaded, so there is something to
  // abort.
  ASSERT_TRUE(g_pTexLoadMan->LoadGroup(0, true, true));
  EXPECT_EQ(Call("texture_flush", {Text("level1")}).val, -1);
  // The counts are read after a Process pass, which gives the manager the chance to drop the
  // aborted requests.
  g_pTexLoadMan->Process();
  EXPECT_EQ(g_pTexLoadMan->GroupRequestCount(), 0u);
  EXPECT_EQ(g_pTexLoadMan->TextureRequestCount(), 0u);
  // Aborted before its file was looked for: not marked as failed.
  EXPECT_EQ(GR_Texture_Get_NoLoad(page)->loadFailed, 0);
  // The group is back to the status it had before the load was asked for.
  EXPECT_EQ(Call("texturegroup_get_status", {Text("Level1")}).val, 0);
}

}  // namespace
