/*
 * Calls the GR_D3D setters and checks what they request from g_States and what the next flush
 * sends to the recording back end. A setter does not reach the back end with its state directly;
 * Applied clears the log, flushes and returns the resulting calls, ordered by state number. SetUp
 * resets the setters and flushes, so each test begins with nothing dirty and an empty log. The
 * settings start-up is the exception, as it flushes and forces states itself.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Graphics/RenderStateManager.h"
#include "Files/Graphics/RenderStateSetters.h"
#include "tests/common/graphics/RecordingGraphics.h"

namespace {

// Render states as they reach the back end at the next flush.
std::vector<std::string> Applied(RecordingGraphics& graphics) {
  // Earlier calls, such as a FogType query, must not mix with those of this flush.
  graphics.ClearLog();
  g_States.Flush();
  return graphics.Log();
}

struct SettersFixture : ::testing::Test {
  void SetUp() override {
    // Runs before the flush, so that whatever the reset requests is applied and out of the log
    // before the test body starts.
    RenderStateSetters_Reset();
    g_States.Flush();
    graphics->ClearLog();
  }
  ScopedRecordingGraphics graphics;
};

using RenderStateSetters = SettersFixture;

TEST_F(RenderStateSetters, BlendModesRequestColourAndAlphaFactorsAlike) {
  struct Case {
    int mode;
    uint32_t src, dest;
  } cases[] = {{0, 5, 6}, {7, 5, 6}, {-3, 5, 6}, {1, 5, 2}, {2, 5, 4}, {3, 1, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode));
    // Gives mode 3 before mode 2, and mode 2 before the others, so the mode under test is always a
    // change.
    GR_D3D_Set_Blend(2 + (c.mode == 2));  // something else first, so every case requests
    GR_D3D_Set_Blend(c.mode);
    EXPECT_EQ(g_States.GetRenderState(eRenderState_SrcBlend), c.src);
    EXPECT_EQ(g_States.GetRenderState(eRenderState_DestBlend), c.dest);
    EXPECT_EQ(g_States.GetRenderState(eRenderState_SrcBlendAlpha), c.src);
    EXPECT_EQ(g_States.GetRenderState(eRenderState_DestBlendAlpha), c.dest);
  }
}

TEST_F(RenderStateSetters, CullingOnTwiceRequestsOnceAndOffWhenOffRequestsNothing) {
  // Culling is already off after the set-up, so this must leave nothing dirty.
  GR_D3D_Set_Culling(false);
  EXPECT_EQ(g_States.AnyDirty(), 0u);
  GR_D3D_Set_Culling(true);
  const uint64_t mask = g_States.RenderDirtyMask();
  GR_D3D_Set_Culling(true);
  EXPECT_EQ(g_States.RenderDirtyMask(), mask);
  EXPECT_EQ(Applied(*graphics), std::vector<std::string>{"SetRenderState(8, 2)"});
}

TEST_F(RenderStateSetters, PerPixelFogRequestsItsStatesAndLeavesTheVertexOnes) {
  // The colour gets 0xFF000000 added, giving 0xFFFF8040 or 4294934592. The distances travel as
  // float bit patterns: 10.0 is 1092616192 and 300.0 is 1133903872.
  GR_D3D_Set_Fog(true, 0x00FF8040, 10, 300);
  // The back end is asked for its kind of fog at once, while the states wait for the flush.
  EXPECT_EQ(graphics->Log(), std::vector<std::string>{"FogType()"});
  const std::vector<std::string> applied = Applied(*graphics);
  EXPECT_EQ(applied, (std::vector<std::string>{"SetRenderState(13, 1)", "SetRenderState(15, 4294934592)",
                                               "SetRenderState(16, 3)", "SetRenderState(17, 1092616192)",
                                               "SetRenderState(18, 1133903872)"}));
  EXPECT_EQ(g_States.GetRenderState(eRenderState_FogColour), 0xFFFF8040u);  // alpha 255 on top
  EXPECT_EQ(RenderState_BitsFloat(g_States.GetRenderState(eRenderState_FogEnd)), 300.0f);
  EXPECT_EQ(g_States.GetRenderState(eRenderState_RangeFogEnable), 0u);
  EXPECT_EQ(g_States.GetRenderState(eRenderState_FogVertexMode), 3u);

  GR_D3D_Set_Fog(false, 0, 0, 0);
  EXPECT_EQ(Applied(*graphics), std::vector<std::string>{"SetRenderState(13, 0)"});
}

TEST_F(RenderStateSetters, FogFollowsTheBackEndsKind) {
  graphics->fogType = 2;
  GR_D3D_Set_Fog(true, 0, 1, 2);
  EXPECT_EQ(g_States.GetRenderState(eRenderState_RangeFogEnable), 1u);
  EXPECT_EQ(g_States.GetRenderState(eRenderState_FogTableMode), 1u);  // untouched

  // Clears the fog requests of the first half; without the flush the reset itself would leave
  // everything dirty and hide the result below.
  g_States.Reset();
  g_States.Flush();
  graphics->fogType = 0;  // no fog at all: stays off, nothing else requested
  GR_D3D_Set_Fog(true, 0xFF, 1, 2);
  EXPECT_EQ(g_States.AnyDirty(), 0u);
  EXPECT_EQ(g_States.GetRenderState(eRenderState_FogColour), 0u);
}

TEST_F(RenderStateSetters, TextureRepeatAndInterpolationPerStage) {
  GR_D3D_Set_Texture_Repeat(true);
  EXPECT_TRUE(GR_D3D_Get_Texture_Repeat());
  for (int stage = 0; stage < 8; ++stage) EXPECT_TRUE(GR_D3D_Get_Texture_Repeat_Ext(stage)) << stage;
  // Stages run from 0 to 7, and those outside answer false even while repeat is on everywhere.
  EXPECT_FALSE(GR_D3D_Get_Texture_Repeat_Ext(8));
  EXPECT_FALSE(GR_D3D_Get_Texture_Repeat_Ext(-1));
  GR_D3D_Set_Texture_Repeat_Ext(3, false);
  EXPECT_FALSE(GR_D3D_Get_Texture_Repeat_Ext(3));
  EXPECT_EQ(g_States.GetSamplerState(3, eSamplerState_AddressV), 1u);

  // Applies the repeat changes first, so that anything dirty afterwards could only come from the
  // two calls on stage 8.
  g_States.Flush();
  GR_D3D_Set_Texture_Interpolation_Ext(8, false);  // changes nothing
  GR_D3D_Set_Texture_Repeat_Ext(8, false);
  EXPECT_EQ(g_States.AnyDirty(), 0u);
  GR_D3D_Set_Texture_Interpolation(false);
  EXPECT_FALSE(GR_D3D_Get_Texture_Interpolation());
  EXPECT_EQ(Applied(*graphics).size(), 16u);  // magnification and minification of 8 stages
}

TEST_F(RenderStateSetters, SingleStateSettersAndTheirGetters) {
  GR_D3D_Set_Alpha_Test_Ref(128);
  GR_D3D_Set_Alpha_Test_Func(7);
  GR_D3D_Set_Lighting(true);
  GR_D3D_Set_Shading(false);
  EXPECT_EQ(GR_D3D_Get_Alpha_Test_Ref(), 128u);
  EXPECT_EQ(GR_D3D_Get_Alpha_Test_Func(), 7u);
  // Setting the reference and the function does not switch the alpha test on.
  EXPECT_FALSE(GR_D3D_Get_Alpha_Test_Enable());
  EXPECT_EQ(Applied(*graphics), (std::vector<std::string>{"SetRenderState(3, 1)", "SetRenderState(10, 128)",
                                                          "SetRenderState(11, 7)", "SetRenderState(21, 1)"}));
}

TEST_F(RenderStateSetters, SettingsInitForcesTheStartStateOnceGraphicsExist) {
  GR_D3D_Settings_Init();  // no context yet
  EXPECT_TRUE(graphics->calls.empty());

  g_GraphicsInitialised = true;
  g_DefaultTextureStage = 3;
  // Differs from the applied filters, so the start-up has 16 sampler changes to flush: two filters
  // for each of 8 stages.
  g_InterpolatePixels = false;
  GR_D3D_Settings_Init();
  EXPECT_EQ(g_DefaultTextureStage, 0);
  // Blank texture bound, the interpolation change flushed, texture blending
  // on, then every state forced out.
  const std::vector<std::string> log = graphics->Log();
  // Three opening calls, 16 filter changes, one blending call, then 38 render and 80 sampler
  // states. The blending call is therefore at index 3 + 16 = 19.
  ASSERT_EQ(log.size(), 3u + 16u + 1u + 118u);
  EXPECT_EQ(log[0], "ResetBlends()");
  EXPECT_EQ(log[1], "SetTexture(0, (nil))");
  EXPECT_EQ(log[2], "Flush()");
  EXPECT_EQ(log[3], "SetSamplerState(0, 0, 0)");
  EXPECT_EQ(log[19], "SetTextureBlending(1)");
  EXPECT_EQ(graphics->Count(GraphicsOp::SetRenderState), 38u);
  EXPECT_EQ(graphics->Count(GraphicsOp::SetSamplerState), 16u + 80u);
  EXPECT_EQ(graphics->appliedRender[eRenderState_AlphaBlendEnable], 1u);
  // Still 0 after the forced send, so forcing repeats the chosen filter and does not bring back
  // the default.
  EXPECT_EQ(graphics->appliedSampler[7 * 10 + eSamplerState_MinFilter], 0u);
  EXPECT_EQ(g_States.AnyDirty(), 0u);
}

}  // namespace
