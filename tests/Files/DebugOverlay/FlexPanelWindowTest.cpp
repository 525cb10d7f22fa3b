// The flex-panel playground: the default description laid out and drawn as
// ten boxes in the colour table's order, broken JSON shown with json-c's
// description over the last good tree, refused structs with the layer's
// message, and trees wider than the column drawn scaled down.
#include <gtest/gtest.h>
#include <imgui.h>
#include <json.h>

#include <cstring>
#include <string>
#include <vector>

#include "Files/DebugOverlay/DebugOverlay.h"
#include "Files/DebugOverlay/DebugWindows.h"
#include "Files/DebugOverlay/FlexPanelWindow.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/GraphicsPerf.h"
#include "Files/IO/InputSource.h"
#include "Files/Input/InputDispatch.h"
#include "Files/Input/VirtualKeys.h"
#include "Files/Step/StepHooks.h"
#include "Files/UILayer/KZYoga.h"
#include "tests/Files/Code/ObjectTestSupport.h"
#include "tests/Files/DebugOverlay/BatchCapture.h"

namespace {

bool IsJsonCDescription(const std::string& text) {
  for (int code = 1; code <= 20; ++code)
    if (text == json_tokener_error_desc(json_tokener_error(code))) return true;
  return false;
}

class FlexPanelWindow : public ObjectTest {
 protected:
  void SetUp() override {
    ObjectTest::SetUp();
    GraphicsPerf_Reset();
    DebugOverlay_Install(nullptr);
    g_DeviceWidth = 1280;
    g_DeviceHeight = 720;
    GraphicsPerf::ms_DisplayFlags = kPerfOverlayOpen | kPerfWindowFlexPanel;
    Frame();
    Frame();
  }
  void TearDown() override {
    DebugWindows_Destroy();
    GraphicsPerf::ms_DisplayFlags = kPerfOverlayOpen;
    Frame();
    GraphicsPerf_Reset();
    Input_OverlayFocus() = InputOverlayFocus();
    VirtualKeys_DrawHooks() = VirtualKeysDrawHooks();
    Step_ResetHooks();
    InputSource_SetTypedHook(nullptr);
    FLEXPANEL_Reset();
    ObjectTest::TearDown();
  }
  static void Frame() {
    GraphicsPerf::BeginFrame();
    GraphicsPerf::EndFrame();
  }
  static KZFlexPanelView* View() { return static_cast<KZFlexPanelView*>(g_pFlexPanelView); }
  static std::string Shown() { return View()->m_hasError ? View()->m_error : "ok"; }

  ScopedBatchCapture batch;
};

TEST_F(FlexPanelWindow, TheDefaultDescriptionDrawsTenBoxesDepthFirst) {
  EXPECT_EQ(Shown(), "ok");
  const std::vector<KZFlexPanelView::Box>& boxes = View()->m_boxes;
  ASSERT_EQ(boxes.size(), 10u);
  for (size_t i = 0; i < boxes.size(); ++i) EXPECT_EQ(boxes[i].colour, g_colours[i]) << i;
  const float scale = View()->m_scale;
  // Root 250 x 475 with padding 10; its child fills it less the padding.
  EXPECT_NEAR(boxes[0].max.x - boxes[0].min.x, 250 * scale, 0.01);
  EXPECT_NEAR(boxes[1].min.x - boxes[0].min.x, 10 * scale, 0.01);
  EXPECT_NEAR(boxes[1].max.x - boxes[1].min.x, 230 * scale, 0.01);
  // The first of the child's nodes is 60 high; the absolute row of four
  // 40 x 40 nodes sits at the child's bottom.
  EXPECT_NEAR(boxes[2].max.y - boxes[2].min.y, 60 * scale, 0.01);
  EXPECT_NEAR(boxes[5].max.y, boxes[1].max.y, 0.01);
  for (int i = 6; i < 10; ++i) EXPECT_NEAR(boxes[size_t(i)].max.x - boxes[size_t(i)].min.x, 40 * scale, 0.01);
  // Boxes nest inside their parents.
  EXPECT_GE(boxes[6].min.y, boxes[5].min.y);
  EXPECT_LE(boxes[9].max.x, boxes[5].max.x + 0.01);
}

TEST_F(FlexPanelWindow, BrokenJsonShowsJsonCsErrorAndKeepsTheLastTree) {
  const std::vector<KZFlexPanelView::Box> before = View()->m_boxes;
  std::string source = kFlexPanelDefaultSource;
  source.erase(source.rfind('}'));
  View()->SetSource(source.c_str());
  Frame();
  EXPECT_NE(Shown(), "ok");
  EXPECT_TRUE(IsJsonCDescription(Shown())) << Shown();
  ASSERT_EQ(View()->m_boxes.size(), before.size());
  for (size_t i = 0; i < before.size(); ++i) EXPECT_FLOAT_EQ(View()->m_boxes[i].max.x, before[i].max.x);
  View()->SetSource(kFlexPanelDefaultSource);
  Frame();
  EXPECT_EQ(Shown(), "ok");
}

TEST_F(FlexPanelWindow, RefusedStructsShowTheLayersMessage) {
  struct Case {
    const char* source;
    const char* shown;
  } cases[] = {
      {"{\"widht\": 10}", "unknown flexpanel style key widht"},
      {"{\"nodes\": [{\"nope\": 1}]}", "unknown flexpanel style key nope"},
      // Values of the wrong kind raise script errors: shown, not thrown.
      {"{\"nodes\": 5}", "'nodes' property in flexpanel data must be an array"},
      {"{\"data\": 5}", "flexpanel data must be a struct"},
  };
  for (const Case& c : cases) {
    View()->SetSource(c.source);
    Frame();
    EXPECT_EQ(Shown(), c.shown) << c.source;
  }
}

TEST_F(FlexPanelWindow, ATreeWiderThanTheColumnIsDrawnScaledDown) {
  const float column = View()->m_available.x;
  ASSERT_GT(column, 0);
  const int wide = int(column * 2);
  // Keys left out keep the root's earlier style: the padding is set back.
  const std::string source = "{\"padding\": 0, \"width\": " + std::to_string(wide) +
                             ", \"height\": 10, \"nodes\": [{\"width\": " + std::to_string(wide) +
                             ", \"height\": 10}]}";
  View()->SetSource(source.c_str());
  Frame();
  Frame();
  EXPECT_EQ(Shown(), "ok");
  // The column is as wide as before, give or take the source editor's
  // scroll bar.
  const float now = View()->m_available.x;
  EXPECT_NEAR(now, column, column * 0.05);
  EXPECT_NEAR(View()->m_scale, now / float(wide), 1e-4);
  EXPECT_NEAR(View()->m_scale, 0.5, 0.03);
  ASSERT_EQ(View()->m_boxes.size(), 2u);
  EXPECT_NEAR(View()->m_boxes[1].max.x - View()->m_boxes[1].min.x, now, 0.01);
}

TEST(FlexPanelSource, TextsAreCutToTheBuffer) {
  KZFlexPanelView view;
  const std::string huge(KZFlexPanelView::kSourceSize * 2, ' ');
  view.SetSource(huge.c_str());
  EXPECT_EQ(std::strlen(view.m_pSource), KZFlexPanelView::kSourceSize - 1);
  EXPECT_TRUE(view.m_dirty);
}

}  // namespace
