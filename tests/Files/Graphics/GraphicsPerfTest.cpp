// The overlay's frame: timing blocks, their limits, the frame-rate
// statistics and the hooks of the overlay module, on an injected clock.
#include <gtest/gtest.h>

#include <array>
#include <iterator>
#include <string>
#include <vector>

#include "Files/Graphics/GraphicsPerf.h"
#include "Files/Graphics/PerfDebugDraw.h"
#include "Files/Graphics/RenderStateManager.h"
#include "Platform/Timing.h"
#include "tests/Files/Graphics/GraphicsSetupFixture.h"
#include "tests/Platform/FakeClock.h"

namespace {

// The clock starts at one second in microseconds and moves only through Advance, which makes block
// lengths exact.
struct GraphicsPerfTest : GraphicsSetupFixture {
  FakeClock clock{1000000};

  // One frame whose block 0 lasts `micros`.
  void Frame(int64_t micros) {
    GraphicsPerf::BeginFrame();
    clock.Advance(micros);
    GraphicsPerf::EndFrame();
  }
};

TEST_F(GraphicsPerfTest, StatisticsWaitForAHundredFramesThenTakeEachRate) {
  // After 101 frames the minimum and maximum still hold their extreme starting values and the
  // average its starting 30. The next frame is the first to count: 1000000 / 16666 gives 60, and
  // the average moves halfway, (30 + 60) / 2 = 45.
  for (int i = 0; i < 101; ++i) Frame(16666);
  EXPECT_EQ(GraphicsPerf::ms_minFPS, 2147483647);
  EXPECT_EQ(GraphicsPerf::ms_maxFPS, -2147483647 - 1);
  EXPECT_EQ(GraphicsPerf::ms_avgFPS, 30);
  EXPECT_EQ(GraphicsPerf::ms_frameCount, 101u);
  Frame(16666);
  EXPECT_EQ(GraphicsPerf::ms_minFPS, 60);
  EXPECT_EQ(GraphicsPerf::ms_maxFPS, 60);
  EXPECT_EQ(GraphicsPerf::ms_avgFPS, 45);
  EXPECT_NEAR(g_curRoomFPS, 60.0, 0.01);
  // The swap's time counts towards the statistics, not towards the frame's own rate.
  g_FlipTimeMicroseconds = 8334;
  Frame(16666);
  // With the swap the frame took 16666 + 8334 = 25000 microseconds, a rate of 40. The average
  // becomes (45 + 40) / 2 = 42.5, stored as 42, while g_curRoomFPS still reflects the 16666 alone.
  EXPECT_EQ(GraphicsPerf::ms_minFPS, 40);
  EXPECT_EQ(GraphicsPerf::ms_maxFPS, 60);
  EXPECT_EQ(GraphicsPerf::ms_avgFPS, 42);
  EXPECT_NEAR(g_curRoomFPS, 60.0, 0.01);
}

TEST_F(GraphicsPerfTest, AFrameOfNoTimeKeepsTheLastRateAndTheStatistics) {
  for (int i = 0; i < 101; ++i) Frame(20000);
  Frame(20000);
  ASSERT_EQ(GraphicsPerf::ms_avgFPS, 40);
  // A length of 0 has no rate, since computing one would divide by zero. The last rate of 50 and
  // the average of (30 + 50) / 2 = 40 therefore stand.
  Frame(0);
  EXPECT_FLOAT_EQ(g_curRoomFPS, 50.0f);
  EXPECT_EQ(GraphicsPerf::ms_minFPS, 50);
  EXPECT_EQ(GraphicsPerf::ms_avgFPS, 40);
  EXPECT_EQ(GraphicsPerf::ms_frameCount, 103u);  // the frame still counts
}

TEST_F(GraphicsPerfTest, BlocksNestCloseInnermostFirstAndPopAtDepthZeroDoesNothing) {
  GraphicsPerf::Pop();  // nothing begun, nothing open
  EXPECT_EQ(GraphicsPerf::RecordCount(), 0);
  EXPECT_FALSE(GraphicsPerf::FrameBegun());

  EXPECT_EQ(GraphicsPerf::Push(0xFF00FF00, "outer"), 2);  // the frame begins with "Total"
  clock.Advance(10);
  // Push answers the number of records so far: "Total", "outer" and now "inner".
  EXPECT_EQ(GraphicsPerf::Push(0xFF0000FF, "inner"), 3);
  clock.Advance(20);
  GraphicsPerf::Pop();
  clock.Advance(30);
  GraphicsPerf::Pop();
  GraphicsPerf::Pop();  // "Total"
  ASSERT_EQ(GraphicsPerf::Depth(), 0);
  // Copied so the extra pop below can be shown to leave the closed record's end as it was.
  const GraphicsPerf::TimingRecord total = GraphicsPerf::Record(0);
  GraphicsPerf::Pop();  // at depth 0: changes nothing
  EXPECT_EQ(GraphicsPerf::Record(0).end, total.end);
  EXPECT_EQ(GraphicsPerf::RecordCount(), 3);
  EXPECT_EQ(std::string(GraphicsPerf::Record(0).name), "Total");
  EXPECT_EQ(GraphicsPerf::Record(0).colour, 0xff000080u);
  // An outer block includes the time of those inside it: 10 + 20 + 30 = 60.
  EXPECT_EQ(GraphicsPerf::Record(1).end - GraphicsPerf::Record(1).start, 60);
  EXPECT_EQ(GraphicsPerf::Record(2).end - GraphicsPerf::Record(2).start, 20);
}

TEST_F(GraphicsPerfTest, RecordsAndDepthAreBounded) {
  GraphicsPerf::BeginFrame();
  // 19 more open blocks fill the stack of 20; the 21st is dropped.
  for (int i = 0; i < 19; ++i) GraphicsPerf::Push(0, "deep");
  ASSERT_EQ(GraphicsPerf::Depth(), 20);
  // The dropped push takes neither a stack place nor a record, so it answers the unchanged count
  // of 20.
  EXPECT_EQ(GraphicsPerf::Push(0, "too deep"), 20);
  EXPECT_EQ(GraphicsPerf::Depth(), 20);
  EXPECT_EQ(GraphicsPerf::RecordCount(), 20);
  // Leaves only "Total" open, which frees the stack so that the loop below runs into the record
  // limit and not the depth limit.
  for (int i = 0; i < 19; ++i) GraphicsPerf::Pop();

  // Every record of the frame used: pushes record nothing and answer the count.
  while (GraphicsPerf::RecordCount() < GraphicsPerf::kMaxTimingRecords) {
    // Popping closes a block but does not give its record back, so the count rises by one per
    // round.
    GraphicsPerf::Push(0, "block");
    GraphicsPerf::Pop();
  }
  EXPECT_EQ(GraphicsPerf::Push(0xFFFFFFFF, "late"), GraphicsPerf::kMaxTimingRecords);
  EXPECT_EQ(GraphicsPerf::RecordCount(), GraphicsPerf::kMaxTimingRecords);
  EXPECT_EQ(GraphicsPerf::Depth(), 1);
  // The pop after the dropped push closes "Total", the innermost recorded block.
  clock.Advance(5);
  GraphicsPerf::Pop();
  EXPECT_EQ(GraphicsPerf::Depth(), 0);
  EXPECT_EQ(GraphicsPerf::Record(0).end, Timing_Time());
  // The refused push must not have written over the last record.
  EXPECT_EQ(std::string(GraphicsPerf::Record(GraphicsPerf::kMaxTimingRecords - 1).name), "block");
}

// Outside the test so that the hooks, which capture nothing, can reach them.
int s_beginCalls = 0, s_overlayCalls = 0, s_texGroupCalls = 0;

TEST_F(GraphicsPerfTest, TheOverlayDrawsWhileOpenAndTheTextureGroupsWithTheirBit) {
  s_beginCalls = s_overlayCalls = s_texGroupCalls = 0;
  GraphicsPerfHooks hooks;
  hooks.beginFrame = [] { ++s_beginCalls; };
  hooks.drawOverlay = [] { ++s_overlayCalls; };
  hooks.endDebugDraw = [] { ++s_texGroupCalls; };
  GraphicsPerf_SetHooks(hooks);
  struct Case {
    uint32_t flags;
    int overlay, texGroups;
  };
  // Bit 0x40000000 opens the overlay and bit 0x80 draws the texture groups, independently of each
  // other. The 0x2 by itself draws neither.
  const Case cases[] = {{0, 0, 0}, {0x2, 0, 0}, {0x40000002, 1, 0}, {0x80, 0, 1}, {0x40000080, 1, 1}};
  for (const Case& c : cases) {
    s_overlayCalls = s_texGroupCalls = 0;
    GraphicsPerf::ms_DisplayFlags = c.flags;
    Frame(100);
    EXPECT_EQ(s_overlayCalls, c.overlay) << std::hex << c.flags;
    EXPECT_EQ(s_texGroupCalls, c.texGroups) << std::hex << c.flags;
  }
  // Not reset inside the loop: the begin hook runs once per frame whatever the flags are.
  EXPECT_EQ(s_beginCalls, int(std::size(cases)));
}

TEST_F(GraphicsPerfTest, TheFrameEndResetsTheGpuWaitAndClosesOpenBlocks) {
  GraphicsPerf::BeginFrame();
  GraphicsPerf::Push(0, "left open");
  g_GLSleepTime = 1234;
  clock.Advance(100);
  GraphicsPerf::EndFrame();
  EXPECT_EQ(g_GLSleepTime, 0);
  // A single end of frame empties the stack even with two blocks open, but only the innermost one
  // gets an end time.
  EXPECT_EQ(GraphicsPerf::Depth(), 0);
  EXPECT_FALSE(GraphicsPerf::FrameBegun());
  // The innermost block was closed; "Total" stays without an end.
  EXPECT_EQ(GraphicsPerf::Record(1).end - GraphicsPerf::Record(1).start, 100);
  EXPECT_EQ(GraphicsPerf::Record(0).end, 0);
}

TEST_F(GraphicsPerfTest, TheDebugPassDrawsInDevicePixelsAndPutsEverythingBack) {
  int window = 0;
  ASSERT_TRUE(GR_D3D_Init(&window, 640, 480, 0));
  // Values the pass has to change, so that the later checks prove they were put back and not
  // merely left alone.
  g_States.SetRenderState(eRenderState_CullMode, 2);
  g_States.SetRenderState(eRenderState_ZTestEnable, 1);
  g_States.SetRenderState(eRenderState_FogEnable, 1);
  // Taken before the pass starts, as the matrices must come back with exactly these values.
  const std::array<float, 16> view = graphics->Matrix(eMatrix_View);
  const std::array<float, 16> projection = graphics->Matrix(eMatrix_Projection);
  const int stackTop = g_States.StackTop();

  GraphicsPerf::BeginDebugDraw();
  EXPECT_EQ(g_States.GetRenderState(eRenderState_CullMode), 0u);
  EXPECT_EQ(g_States.GetRenderState(eRenderState_ZTestEnable), 0u);
  EXPECT_EQ(g_States.GetRenderState(eRenderState_FogEnable), 0u);
  EXPECT_EQ(g_States.GetRenderState(eRenderState_AlphaBlendEnable), 1u);
  const std::array<float, 16> passView = graphics->Matrix(eMatrix_View);
  // Half the width moves the origin from the centre to the left edge, with a small shift of 1/640
  // on top. The vertical offset follows the same pattern with 240 and a shift of the opposite
  // sign.
  EXPECT_FLOAT_EQ(passView[12], -320.0f - 1.0f / 640.0f);
  EXPECT_FLOAT_EQ(passView[13], -240.0f + 1.0f / 480.0f);
  EXPECT_FLOAT_EQ(passView[14], 16000.0f);
  // Device pixel (0, 0) lands on the top-left corner of clip space.
  const std::array<float, 16> passProjection = graphics->Matrix(eMatrix_Projection);
  // Works the projection by hand for x = 0: about -320 times the horizontal scale must give -1,
  // the left edge. For y the result is +1, the top, so device y grows downwards.
  EXPECT_NEAR((0 + passView[12]) * passProjection[0], -1.0f, 1e-3f);
  EXPECT_NEAR((0 + passView[13]) * passProjection[5], 1.0f, 1e-3f);
  GraphicsPerf::EndDebugDraw();

  EXPECT_EQ(g_States.GetRenderState(eRenderState_CullMode), 2u);
  EXPECT_EQ(g_States.GetRenderState(eRenderState_ZTestEnable), 1u);
  EXPECT_EQ(g_States.GetRenderState(eRenderState_FogEnable), 1u);
  EXPECT_EQ(graphics->Matrix(eMatrix_View), view);
  EXPECT_EQ(graphics->Matrix(eMatrix_Projection), projection);
  // An unchanged top shows that the states saved for the pass were all taken off the stack again.
  EXPECT_EQ(g_States.StackTop(), stackTop);
  GR_D3D_End();
}

}  // namespace
