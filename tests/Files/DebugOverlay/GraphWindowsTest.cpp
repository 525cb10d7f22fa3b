// The frame-time, audio and memory windows drawn by the overlay frame:
// what they sample each drawing and what their plots draw.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cstring>
#include <string>
#include <vector>

#include "Files/Code/Collector.h"
#include "Files/DebugOverlay/AudioWindow.h"
#include "Files/DebugOverlay/DebugOverlay.h"
#include "Files/DebugOverlay/DebugWindows.h"
#include "Files/DebugOverlay/FpsWindow.h"
#include "Files/DebugOverlay/MemoryWindow.h"
#include "Files/DebugOverlay/OverlayPlot.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/GraphicsPerf.h"
#include "Files/IO/InputSource.h"
#include "Files/Input/InputDispatch.h"
#include "Files/Input/VirtualKeys.h"
#include "Files/Step/StepHooks.h"
#include "Platform/Timing.h"
#include "tests/Files/DebugOverlay/BatchCapture.h"

namespace {

// Drives the overlay's windows through whole GraphicsPerf frames on a clock that moves only when
// told, so each sampled duration is known exactly. The fixture installs the overlay, draws one
// frame before plot recording starts, and undoes its global changes at the end. A test opens one
// window by its flag, calls Frame with block lengths in microseconds, then reads the window
// object's histories or the last recorded plot. Audio comes from a fake source that the tests fill
// by hand.
class StepClock final : public ITimingClock {
 public:
  int64_t NowMicroseconds() override { return now; }
  // Sleeping only moves the time forward, so a wait under test returns at once.
  void SleepMicroseconds(int64_t microseconds) override { now += microseconds; }
  int64_t now = 1000000;
};

struct GraphWindows : ::testing::Test {
  GraphWindows() {
    // The clock goes in first, so whatever time the reset, the install and the first frame read is
    // already the test's.
    Timing_SetClock(&clock);
    GraphicsPerf_Reset();
    DebugOverlay_Install(nullptr);
    g_DeviceWidth = 1280;
    g_DeviceHeight = 720;
    GraphicsPerf::ms_DisplayFlags = kPerfOverlayOpen;
    // Drawn with only the open bit set and before recording is on, so OverlayPlot_Last can return
    // only plots the test itself caused.
    Frame({});
    GraphicsPerf::ms_DisplayFlags = 0;
    OverlayPlot::ms_record = true;
    OverlayPlot_ClearRecords();
  }
  ~GraphWindows() override {
    OverlayPlot::ms_record = false;
    OverlayPlot_ClearRecords();
    AudioWindow_SetSource(nullptr);
    // The plot's sample range never narrows, so without a fresh state a later test would start
    // with the range an earlier one reached.
    AudioWindow_PlotState() = AudioPlotState();
    GraphicsPerf::ms_DisplayFlags = 0;
    DebugWindows_Destroy();
    GraphicsPerf::ms_DisplayFlags = kPerfOverlayOpen;
    // This last frame still needs the hand-moved clock and the batch capture; both are members and
    // so outlive the destructor body.
    Frame({});
    GraphicsPerf_Reset();
    Input_OverlayFocus() = InputOverlayFocus();
    VirtualKeys_DrawHooks() = VirtualKeysDrawHooks();
    Step_ResetHooks();
    InputSource_SetTypedHook(nullptr);
    // The clock is about to be destroyed with the fixture, so the global pointer to it must be
    // dropped here.
    Timing_SetClock(nullptr);
  }
  // One frame whose timing blocks after "Total" last the given microseconds.
  void Frame(const std::vector<int64_t>& blocks) {
    GraphicsPerf::BeginFrame();
    for (int64_t duration : blocks) {
      GraphicsPerf::Push(0xff00ff00, "block");
      clock.now += duration;
      GraphicsPerf::Pop();
    }
    // Time outside the pushed blocks, so even a frame with no blocks lasts 100 microseconds.
    clock.now += 100;
    GraphicsPerf::EndFrame();
  }
  // Assigns rather than adds, so opening one window closes the others.
  void Open(uint32_t bit) { GraphicsPerf::ms_DisplayFlags = kPerfOverlayOpen | bit; }
  // These casts are unchecked: the global must hold that very window type, and may be used only
  // once it is not null.
  static KZFPSWindow* Fps() { return static_cast<KZFPSWindow*>(g_pFPS); }
  static KZMemoryView* Memory() { return static_cast<KZMemoryView*>(g_pGCView); }
  static KZAudioWindow* Audio() { return static_cast<KZAudioWindow*>(g_pAudio); }

  ScopedBatchCapture batch;
  StepClock clock;
};

TEST_F(GraphWindows, FpsSkipsItsFirstFiveDrawingsThenKeepsItsId) {
  Open(kPerfWindowFps);
  for (int i = 0; i < 5; ++i) {
    Frame({1000});
    EXPECT_EQ(OverlayPlot_Last("##Scrolling"), nullptr) << i;
    EXPECT_TRUE(Fps()->m_buffers.empty()) << i;
  }
  Frame({1000});
  EXPECT_NE(OverlayPlot_Last("##Scrolling"), nullptr);
  Frame({1000});
  // The figures in the title change; the id after "###" does not.
  ImGuiWindow* window = ImGui::FindWindowByName("###FPS");
  ASSERT_NE(window, nullptr);
  // A search with rfind from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(std::string(window->Name).rfind("FPS - tswaps=", 0), 0u) << window->Name;
  EXPECT_NE(std::string(window->Name).find("fps###FPS"), std::string::npos) << window->Name;
}

TEST_F(GraphWindows, FpsBuffersFollowTheBlockCount) {
  Open(kPerfWindowFps);
  // Uses up the five skipped drawings, so the next Frame gives the first sample.
  for (int i = 0; i < 5; ++i) Frame({});
  Frame({1000, 1000, 1000});
  // Buffer 0 plus one for each block: 3 blocks give 4 buffers, 4 blocks give 5.
  ASSERT_EQ(Fps()->m_buffers.size(), 4u);
  Frame({1000, 1000, 1000});
  EXPECT_EQ(Fps()->m_buffers[1].m_data.Size, 2);
  Frame({1000, 1000, 1000, 1000});
  ASSERT_EQ(Fps()->m_buffers.size(), 5u);
  EXPECT_EQ(Fps()->m_buffers[1].m_data.Size, 1);  // made again: the history restarts
  // Stacked sums: buffer i holds blocks 1..i.
  EXPECT_NEAR(Fps()->m_buffers[4].m_data.back().y, 0.004, 1e-9);
  EXPECT_NEAR(Fps()->m_buffers[2].m_data.back().y, 0.002, 1e-9);
}

TEST_F(GraphWindows, FpsYMaximumOnlyGrowsWithFastFrames) {
  Open(kPerfWindowFps);
  for (int i = 0; i < 5; ++i) Frame({});
  // The rows run in order on one window, so each starts from the maximum left by the row before.
  // By the formula 10^ceil(log10 t), 5 ms gives 0.01 and 0.5 ms would give 0.001, which is smaller
  // and ignored. 40 ms would give 0.1 but is too slow to count.
  struct Step {
    std::vector<int64_t> blocks;
    double yMax;
  } steps[] = {
      {{2000, 3000}, 0.01},   // 5 ms stacked
      {{40000}, 0.01},        // slower than 1/30 s: left alone
      {{500}, 0.01},          // smaller: never shrinks
      {{20000, 10000}, 0.1},  // 30 ms: 10^ceil(log10 0.03)
      {{}, 0.1},              // no block: nothing to add
  };
  for (const Step& step : steps) {
    Frame(step.blocks);
    EXPECT_DOUBLE_EQ(Fps()->m_yMax, step.yMax);
  }
  const OverlayPlotRecord* plot = OverlayPlot_Last("##Scrolling");
  ASSERT_NE(plot, nullptr);
  EXPECT_DOUBLE_EQ(plot->axes.yMax, 0.1);
  EXPECT_DOUBLE_EQ(plot->axes.xMax - plot->axes.xMin, 10.0);
}

TEST_F(GraphWindows, FpsRingDropsTheOldestAndStillRunsLeftToRight) {
  Open(kPerfWindowFps);
  for (int i = 0; i < 5; ++i) Frame({});
  Fps()->m_stacked = true;
  Frame({1000, 1000});
  // The frame's blocks stay readable after it: the sampler runs on them
  // without drawing, then one drawing shows the result.
  for (int i = 1; i < ScrollingBuffer::kMaxSize + 149; ++i) Fps()->Sample(0.01f);
  Frame({1000, 1000});
  const ScrollingBuffer& total = Fps()->m_buffers[0];
  EXPECT_EQ(total.m_data.Size, ScrollingBuffer::kMaxSize);
  // One sample from the first Frame, kMaxSize + 148 from the loop and one from the last Frame make
  // kMaxSize + 150. The ring has thus overwritten 150 entries, and its oldest sample sits at index
  // 150.
  EXPECT_EQ(total.m_offset, 150);
  const OverlayPlotRecord* plot = OverlayPlot_Last("##Scrolling");
  ASSERT_NE(plot, nullptr);
  // Two blocks and the total, with the total drawn last.
  ASSERT_EQ(plot->lines.size(), 3u);
  EXPECT_EQ(plot->lines[0].name, "block");
  EXPECT_EQ(plot->lines[2].name, "FrameTime");
  EXPECT_EQ(plot->lines[2].colour, IM_COL32_WHITE);
  for (const OverlayPlotRecord::Line& line : plot->lines) {
    ASSERT_EQ(line.points.size(), size_t(ScrollingBuffer::kMaxSize));
    // Strictly rising x shows the ring is read from its offset; a walk from index 0 would jump
    // back in time at index 150.
    for (size_t i = 1; i < line.points.size(); ++i) ASSERT_LT(line.points[i - 1].x, line.points[i].x) << i;
    EXPECT_FLOAT_EQ(line.points.back().x, Fps()->m_time);
  }
}

TEST_F(GraphWindows, MemoryHistoriesKeep999SamplesOnAMovingAxis) {
  Open(kPerfWindowMemory);
  // The histories fill without recording, so 1499 frames of plots are not kept.
  OverlayPlot::ms_record = false;
  for (int i = 0; i < 1499; ++i) Frame({});
  OverlayPlot::ms_record = true;
  Frame({});
  KZMemoryView* view = Memory();
  for (size_t size :
       {view->m_allocated.size(), view->m_free.size(), view->m_touched.size(), view->m_collected.size()})
    EXPECT_EQ(size, 999u);
  const OverlayPlotRecord* plot = OverlayPlot_Last("Memory Graph");
  ASSERT_NE(plot, nullptr);
  // The 1500 drawings count from 0, so the newest is 1499 and the axis begins 1000 before it.
  EXPECT_DOUBLE_EQ(plot->axes.xMin, 499);
  EXPECT_DOUBLE_EQ(plot->axes.xMax, 1499);
  ASSERT_EQ(plot->lines.size(), 2u);
  EXPECT_EQ(plot->lines[0].name, "alloc");
  EXPECT_EQ(plot->lines[1].name, "free");
  EXPECT_FLOAT_EQ(plot->lines[0].points.front().x, 499);
  const OverlayPlotRecord* gc = OverlayPlot_Last("GC graph");
  ASSERT_NE(gc, nullptr);
  ASSERT_EQ(gc->lines.size(), 2u);
  EXPECT_EQ(gc->lines[0].name, "touched");
  EXPECT_EQ(gc->lines[1].name, "collected");
}

TEST_F(GraphWindows, MemoryRecordsThisStepsCollectionOrZeros) {
  Open(kPerfWindowMemory);
  // The fixture does not restore these globals. Only EXPECT checks follow, so the restoring lines
  // at the end run even when one fails.
  const bool didGC = g_fDidGC;
  const int last = g_LastGenCollected;
  g_fDidGC = false;
  Frame({});
  EXPECT_EQ(Memory()->m_touched.back(), 0);
  EXPECT_EQ(Memory()->m_collected.back(), 0);
  g_fDidGC = true;
  g_LastGenCollected = 1;
  const GCGenerationStats stats = GC_GenerationStats(1);
  Frame({});
  EXPECT_EQ(Memory()->m_touched.back(), stats.touched);
  EXPECT_EQ(Memory()->m_collected.back(), stats.freed);
  g_LastGenCollected = 7;  // no such generation
  Frame({});
  // A generation out of range is recorded as zeros, just like a step without a collection.
  EXPECT_EQ(Memory()->m_touched.back(), 0);
  g_fDidGC = didGC;
  g_LastGenCollected = last;
}

TEST_F(GraphWindows, MemoryButtonsSwitchAndRequestCollections) {
  const bool doGC = g_fDoGC;
  KZMemoryView::ToggleCollection();
  EXPECT_EQ(g_fDoGC, !doGC);
  KZMemoryView::ToggleCollection();
  EXPECT_EQ(g_fDoGC, doGC);
  // Cleared first, so the values checked below can come only from ForceCollection.
  g_fForceSingleGC = false;
  g_GenToCollect = 0;
  KZMemoryView::ForceCollection();
  EXPECT_TRUE(g_fForceSingleGC);
  EXPECT_EQ(g_GenToCollect, 3);
  g_fForceSingleGC = false;
  g_GenToCollect = 0;
}

// AudioDebugSource holds plain function pointers, so the fake keeps its data in function-local
// statics instead of an object.
struct FakeAudio {
  static std::vector<float>& Samples() {
    static std::vector<float> samples;
    return samples;
  }
  static int& Frames() {
    static int frames = 0;
    return frames;
  }
  static int& Locked() {
    static int locked = 0;
    return locked;
  }
  static QJAL_DebugSignal Acquire() {
    ++Locked();
    // Samples are interleaved in two channels, so a test must keep Frames at half the sample
    // count; an empty mix is a null pointer with 0 channels.
    return {Samples().empty() ? nullptr : Samples().data(), Frames(), Samples().empty() ? 0 : 2};
  }
  static void Release() { --Locked(); }
  static std::vector<QJAL_DebugInfo> Sources(int32_t& count) {
    std::vector<QJAL_DebugInfo> records;
    // One record for each state from 0 to 6, so both ends of the shown range are tested.
    for (int32_t state = 0; state <= 6; ++state)
      records.push_back({state + 10, state, "snd", -1, 1, 65535, 0x1234, 0.0f, state});
    count = int32_t(records.size());
    return records;
  }
};
const AudioDebugSource kFakeAudio = {FakeAudio::Acquire, FakeAudio::Release, FakeAudio::Sources};

TEST_F(GraphWindows, AudioPlotsEachChannelOfTheLastMix) {
  // The statics outlive a test, so the mix is emptied before use.
  FakeAudio::Samples().clear();
  FakeAudio::Frames() = 0;
  AudioWindow_SetSource(&kFakeAudio);
  Open(kPerfWindowAudio);
  Frame({});
  const OverlayPlotRecord* plot = OverlayPlot_Last("##MainMix");
  ASSERT_NE(plot, nullptr);
  EXPECT_EQ(plot->axes.xMin, 0);
  EXPECT_EQ(plot->axes.xMax, 0);
  EXPECT_EQ(plot->axes.yMin, 0);
  EXPECT_EQ(plot->axes.yMax, 0);
  EXPECT_TRUE(plot->lines.empty());

  FakeAudio::Frames() = 512;
  // Each channel has one odd sample at its own frame, so swapped channels or a wrong stride would
  // show.
  for (int f = 0; f < 512; ++f) {
    FakeAudio::Samples().push_back(f == 10 ? -0.5f : 0.25f);  // left
    FakeAudio::Samples().push_back(f == 20 ? 0.75f : 0.0f);   // right
  }
  Frame({});
  plot = OverlayPlot_Last("##MainMix");
  ASSERT_EQ(plot->lines.size(), 2u);
  EXPECT_EQ(plot->lines[0].name, "ch0");
  EXPECT_EQ(plot->lines[1].name, "ch1");
  for (const auto& line : plot->lines) EXPECT_EQ(line.points.size(), 512u);
  EXPECT_FLOAT_EQ(plot->lines[0].points[10].y, -0.5f);
  EXPECT_FLOAT_EQ(plot->lines[1].points[20].y, 0.75f);
  EXPECT_FLOAT_EQ(plot->lines[1].points[511].x, 511);
  // Acquire and Release were called equally often, so the mix is not left locked after drawing.
  EXPECT_EQ(FakeAudio::Locked(), 0);
  // The next drawing's axes span that mix; the sample range never narrows.
  FakeAudio::Samples().assign(4, 0.0f);
  // Four samples over two channels make two frames.
  FakeAudio::Frames() = 2;
  Frame({});
  plot = OverlayPlot_Last("##MainMix");
  EXPECT_EQ(plot->axes.xMax, 512);
  EXPECT_DOUBLE_EQ(plot->axes.yMin, -0.5);
  EXPECT_DOUBLE_EQ(plot->axes.yMax, 0.75);
}

TEST_F(GraphWindows, AudioListsOnlySourcesInAShownState) {
  AudioWindow_SetSource(&kFakeAudio);
  Open(kPerfWindowAudio);
  Frame({});
  std::vector<int32_t> states;
  for (const QJAL_DebugInfo& row : Audio()->m_lastRows) states.push_back(row.state);
  // States 0 and 6 are dropped, the same two that have colour 0 below.
  EXPECT_EQ(states, (std::vector<int32_t>{1, 2, 3, 4, 5}));
  struct Case {
    int32_t state;
    uint32_t colour;
  } cases[] = {{0, 0},          {1, 0xffff00ff}, {2, 0xffffffff}, {3, 0xff00ffff},
               {4, 0xffffff00}, {5, 0xff0000ff}, {6, 0}};
  for (const Case& c : cases) EXPECT_EQ(AudioWindow_StateColour(c.state), c.colour) << c.state;
}

}  // namespace
