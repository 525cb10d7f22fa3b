// Sprite draws into the OpenGL back end's batch (over the recording OpenGL):
// a draw that goes straight into the open batch writes the same vertices as
// one that asks the back end for room, whatever path the draw takes.
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#include "Files/Graphics/ColourArrays.h"
#include "Files/Graphics/QuadLane.h"
#include "Files/Graphics/RenderStateManager.h"
#include "Files/Graphics/TextureDraw.h"
#include "Files/Graphics/TextureGroups.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Graphics/Transforms3D.h"
#include "Files/Graphics/ViewArea.h"
#include "OpenGLFixtures.h"
#include "SpriteTestSupport.h"

namespace {

class SpriteBatchTest : public RecordedGLTest {
 protected:
  void SetUp() override {
    RecordedGLTest::SetUp();
    GR_Texture_Init();
    Sprite_Init();
    GR_D3D_Set_View_Area(0, 0, 800, 600, 0);
    const std::vector<uint8_t> pixels(size_t(64) * 64 * 4, 0xFF);
    page =
        GR_Texture_Create_And_Fill(64, 64, pixels.data(), unsigned(pixels.size()), eTextureFormat_RGBA8, 0);
    // Two 16 x 16 frames, the second trimmed to 10 x 12 at (3, 2) and stored
    // at 20 x 24 on the page.
    gamedata::SpriteSpec spec = sprite_test::Named("spr_batch", 2);
    spec.frames = {0, 1};
    spec.width = spec.height = 16;
    spec.xorigin = 5;
    spec.yorigin = 7;
    const std::vector<gamedata::PageEntrySpec> entries = {
        {0, 0, 16, 16, 0, 0, 16, 16, 16, 16, int16_t(page)},
        {16, 16, 20, 24, 3, 2, 10, 12, 16, 16, int16_t(page)},
    };
    ASSERT_TRUE(sprite_test::LoadSprites({spec}, entries, m_image));
    Graphics::Flush();
  }
  void TearDown() override {
    Graphics::Flush();
    g_MarkVerts = false;
    GR_Depth = 0;
    FINALIZE_Sprite_Main();
    GR_Texture_End();
    Wad_SetImage(nullptr, 0);
    RecordedGLTest::TearDown();
  }

  // Puts the page alone in a dynamic texture group, loaded or not.
  void UseDynamicGroup(bool loaded) {
    TextureGroupInfo group;
    group.loadType = kTextureGroupDynamic;
    group.textures = {page};
    std::vector<TextureGroupInfo> groups;
    groups.push_back(group);
    TextureGroupInfo_Set(std::move(groups));
    TextureGroupInfo_UpdateTextureGroupIDs();
    TextureGroupInfo_GetFromIndex(0)->loaded = loaded;
  }

  int page = -1;
  std::vector<uint8_t> m_image;
};

TEST_F(SpriteBatchTest, ADrawStraightIntoTheBatchWritesWhatADrawThroughTheBackEndWrites) {
  constexpr float kInfinity = std::numeric_limits<float>::infinity();
  const float kNaN = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    float subimg, x, y, xscale, yscale, angle;
    uint32_t colour;
    float alpha, depth;
    bool marked;
  };
  const Case cases[] = {
      {"plain", 0, 100, 200, 1, 1, 0, 0xFFFFFF, 1, 0, false},
      {"trimmed frame", 1, 100.5f, 200.25f, 1, 1, 0, 0xFFFFFF, 1, 0, false},
      {"fraction of a frame", 1.75f, 10, 20, 1, 1, 0, 0xFFFFFF, 1, 0, false},
      {"frame past the last", 3.5f, 10, 20, 1, 1, 0, 0xFFFFFF, 1, 0, false},
      {"negative frame", -0.5f, 10, 20, 1, 1, 0, 0xFFFFFF, 1, 0, false},
      {"scaled and mirrored", 1, 300, 100, -2.5f, 0.75f, 0, 0xFFFFFF, 1, 0, false},
      {"turned", 1, 300, 100, 1.5f, 1, 33, 0xFFFFFF, 1, 0, false},
      {"turned below the threshold", 1, 300, 100, 1, 1, 0.05f, 0xFFFFFF, 1, 0, false},
      {"tinted", 0, 40, 50, 1, 1, 0, 0x3060F0, 0.5f, 0, false},
      {"white, half alpha", 0, 40, 50, 1, 1, 0, 0xFFFFFF, 0.5f, 0, false},
      {"white, alpha within the cached one's reach", 0, 40, 50, 1, 1, 0, 0xFFFFFF, 0.50005f, 0, false},
      {"white with colour bits above", 0, 40, 50, 1, 1, 0, 0xFFFFFFFF, 0.25f, 0, false},
      {"another depth", 0, 40, 50, 1, 1, 0, 0xFFFFFF, 1, -120, false},
      {"corners marked", 1, 40, 50, 1, 1, 0, 0xFFFFFF, 1, 0, true},
      {"partly outside the view", 0, -4, 598, 1, 1, 0, 0xFFFFFF, 1, 0, false},
      // A coordinate or depth that is no finite number is in view (the full
      // test's sums all come out NaN), and the quad is written as it is.
      {"x infinite", 0, kInfinity, 200, 1, 1, 0, 0xFFFFFF, 1, 0, false},
      {"x minus infinity", 1, -kInfinity, 200, 1, 1, 0, 0xFFFFFF, 1, 0, false},
      {"y not a number", 0, 100, kNaN, 1, 1, 0, 0xFFFFFF, 1, 0, false},
      {"depth infinite", 0, 40, 50, 1, 1, 0, 0xFFFFFF, 1, kInfinity, false},
      {"white, alpha not a number", 0, 40, 50, 1, 1, 0, 0xFFFFFF, kNaN, 0, false},
  };
  CSprite* sprite = Sprite_Data(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GR_Depth = c.depth;
    g_MarkVerts = c.marked;
    Graphics::Flush();  // the first draw finds no batch open and asks the back end
    sprite->Draw(c.subimg, c.x, c.y, c.xscale, c.yscale, c.angle, c.colour, c.alpha);
    ASSERT_EQ(g_QuadLane.count, 6);
    ASSERT_GT(g_QuadLane.limit, 0) << "the request opened the lane";
    sprite->Draw(c.subimg, c.x, c.y, c.xscale, c.yscale, c.angle, c.colour, c.alpha);
    ASSERT_EQ(g_QuadLane.count, 12);
    EXPECT_EQ(std::memcmp(g_QuadLane.vertices, g_QuadLane.vertices + 6 * 24, 6 * 24), 0);
    // Both quads are drawn together.
    RecordingGL_ClearCalls();
    Graphics::Flush();
    const std::vector<GLCall> draws = RecordingGL_Calls("DrawArrays");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].args[2], 12);
  }
}

// A pending state change, another page or a culled sprite: nothing goes into
// the open batch that would not have gone in through the back end.
TEST_F(SpriteBatchTest, StateChangesAndOtherPagesStillSplitTheBatch) {
  CSprite* sprite = Sprite_Data(0);
  const int other = GR_Texture_Create_Empty(8, 8, false, false, eTextureFormat_RGBA8);
  ASSERT_GE(other, 0);
  RecordingGL_ClearCalls();
  sprite->Draw(0, 100, 100, 1, 1, 0, 0xFFFFFF, 1);
  sprite->Draw(0, 110, 100, 1, 1, 0, 0xFFFFFF, 1);
  g_States.SetRenderState(eRenderState_AlphaBlendEnable, 0);
  sprite->Draw(0, 120, 100, 1, 1, 0, 0xFFFFFF, 1);
  sprite->Draw(0, -500, 100, 1, 1, 0, 0xFFFFFF, 1);  // culled: nothing written
  GR_Texture_Draw_Simple(other, 0, 0);
  sprite->Draw(0, 130, 100, 1, 1, 0, 0xFFFFFF, 1);
  Graphics::Flush();
  std::vector<double> counts;
  for (const GLCall& call : RecordingGL_Calls("DrawArrays")) counts.push_back(call.args[2]);
  EXPECT_EQ(counts, (std::vector<double>{12, 6, 6, 6}));
  g_States.SetRenderState(eRenderState_AlphaBlendEnable, 1);
  Graphics::Flush();
}

// Counts the whole-group loads drawing asks for; loads nothing.
class GroupLoader : public ITextureLoader {
 public:
  bool OnDemand() override { return true; }
  bool IsQueued(int) override { return false; }
  void Request(int, bool) override {}
  void RequestGroup(int, bool) override { ++groupRequests; }
  int groupRequests = 0;
};

// A page of a dynamic group not yet loaded whole is drawn only after asking
// for its group, each time, as through the back end; once the group is
// loaded, draws ask nothing.
TEST_F(SpriteBatchTest, APageOfADynamicGroupStillLoadingIsAskedForOnEveryDraw) {
  GroupLoader loader;
  TextureTable_SetLoader(&loader);
  UseDynamicGroup(false);
  CSprite* sprite = Sprite_Data(0);
  for (int i = 0; i < 3; ++i) sprite->Draw(0, 100, 100, 1, 1, 0, 0xFFFFFF, 1);
  EXPECT_EQ(loader.groupRequests, 3);
  TextureGroupInfo_GetFromIndex(0)->loaded = true;
  for (int i = 0; i < 3; ++i) sprite->Draw(0, 100, 100, 1, 1, 0, 0xFFFFFF, 1);
  EXPECT_EQ(loader.groupRequests, 3);
  EXPECT_EQ(g_QuadLane.count, 36);
  TextureTable_SetLoader(nullptr);
  TextureGroupInfo_Reset();
}

// Drawing keeps the page it found for the next draw from it; whatever changes
// the page or its group in between is seen by the next draw all the same.
TEST_F(SpriteBatchTest, APageDrawnBeforeIsTestedAgainAfterThePageOrItsGroupChanges) {
  struct Case {
    const char* name;
    std::function<void()> before;  // ahead of the first draw
    std::function<void()> change;  // between the two draws
    int groupRequests;             // asked for by the second draw
    int vertices;                  // both draws together
  };
  const Case cases[] = {
      {"nothing changes", [] {}, [] {}, 0, 12},
      {"the group is unloaded", [this] { UseDynamicGroup(true); },
       [] { TextureGroupInfo_GetFromIndex(0)->loaded = false; }, 1, 12},
      {"the page joins a dynamic group still loading", [] {}, [this] { UseDynamicGroup(false); }, 1, 12},
      {"the page is freed", [] {}, [this] { GR_Texture_Free(page); }, 0, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GroupLoader loader;
    TextureTable_SetLoader(&loader);
    c.before();
    CSprite* sprite = Sprite_Data(0);
    RecordingGL_ClearCalls();
    sprite->Draw(0, 100, 100, 1, 1, 0, 0xFFFFFF, 1);
    ASSERT_EQ(loader.groupRequests, 0);
    c.change();
    sprite->Draw(0, 100, 100, 1, 1, 0, 0xFFFFFF, 1);
    EXPECT_EQ(loader.groupRequests, c.groupRequests);
    Graphics::Flush();
    int vertices = 0;
    for (const GLCall& call : RecordingGL_Calls("DrawArrays")) vertices += int(call.args[2]);
    EXPECT_EQ(vertices, c.vertices);
    TextureTable_SetLoader(nullptr);
    TextureGroupInfo_Reset();
    // A fresh page for the next case, which the sprite's entries name again.
    GR_Texture_Free(page);
    const std::vector<uint8_t> pixels(size_t(64) * 64 * 4, 0xFF);
    ASSERT_EQ(
        GR_Texture_Create_And_Fill(64, 64, pixels.data(), unsigned(pixels.size()), eTextureFormat_RGBA8, 0),
        page);
  }
}
}  // namespace
