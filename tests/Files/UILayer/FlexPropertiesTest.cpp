// The stored flexbox style as yoga reads it back after loading: each value
// through the call of its unit, units above 3 skipped, and a layer's root
// given its container properties only.
#include "tests/Files/UILayer/UILayerTestSupport.h"

namespace uilayer_test {
namespace {

using gamedata::UIAuto;
using gamedata::UIPercent;
using gamedata::UIPoints;

// Units must match first; the number counts only for points and percent. Yoga's undefined and auto
// values carry NaN, which never equals itself, so comparing their numbers would fail even for two
// identical values.
bool Same(YGValue a, YGValue b) {
  return a.unit == b.unit && (a.unit == YGUnitUndefined || a.unit == YGUnitAuto || a.value == b.value);
}

// The four-sided spec arrays run left, right, top, bottom, while YGEdge runs left, top, right,
// bottom. Index 1 is therefore the right side and index 2 the top, and the checks below go through
// the named edges so that a mix-up of the two orders shows.
TEST_F(UILayerTest, PanelItemPropertiesGoThroughTheCallOfTheirUnit) {
  UINodeSpec panel = gamedata::UIPanel("p");
  panel.item.width = UIPercent(50);
  panel.item.height = UIPoints(40);
  panel.item.minWidth = {};  // undefined: no call
  panel.item.minHeight = UIPercent(10);
  panel.item.maxWidth = UIPoints(300);
  panel.item.maxHeight = {99, 4};         // unit 4: untouched
  panel.item.position[0] = UIPoints(12);  // left
  panel.item.position[3] = UIPercent(5);  // bottom
  panel.item.margin[2] = {77, 3};         // top, auto whatever the value
  panel.item.margin[1] = UIPercent(3);    // right
  // These plain numbers match yoga's own enum values: position type 2 reads back as absolute and
  // align 3 as flex end.
  panel.item.positionType = 2;
  panel.item.alignSelf = 3;
  panel.item.flexGrow = 2;
  panel.item.flexShrink = 0.5f;
  // Both sizes carry a number with a unit that has no call. If the loader passed the 10 on as
  // points, the sizes would no longer read as auto at the end of the test.
  UINodeSpec untouched = gamedata::UIPanel("u");
  untouched.item.width = {10, 4};
  untouched.item.height = {10, 7};
  UILayerSpec layer;
  layer.children = {panel, untouched};
  ASSERT_TRUE(Load({layer}));
  YGNodeConstRef node = ChildPanel(Layer(0), 0)->get_flexnode();

  // Expected values are what yoga reports, not what was stored. The right position was never given
  // and stays undefined, but the left margin, equally unset here, reads 0 points: a panel's
  // default margin does reach yoga.
  const struct {
    const char* what;
    YGValue got, expected;
  } cases[] = {
      {"width 50%", YGNodeStyleGetWidth(node), {50, YGUnitPercent}},
      {"height 40", YGNodeStyleGetHeight(node), {40, YGUnitPoint}},
      {"min width undefined: default", YGNodeStyleGetMinWidth(node), YGValueUndefined},
      {"min height 10%", YGNodeStyleGetMinHeight(node), {10, YGUnitPercent}},
      {"max width 300", YGNodeStyleGetMaxWidth(node), {300, YGUnitPoint}},
      {"max height unit 4: default", YGNodeStyleGetMaxHeight(node), YGValueUndefined},
      {"left 12", YGNodeStyleGetPosition(node, YGEdgeLeft), {12, YGUnitPoint}},
      {"bottom 5%", YGNodeStyleGetPosition(node, YGEdgeBottom), {5, YGUnitPercent}},
      {"right undefined", YGNodeStyleGetPosition(node, YGEdgeRight), YGValueUndefined},
      {"margin top auto", YGNodeStyleGetMargin(node, YGEdgeTop), YGValueAuto},
      {"margin right 3%", YGNodeStyleGetMargin(node, YGEdgeRight), {3, YGUnitPercent}},
      {"margin left 0", YGNodeStyleGetMargin(node, YGEdgeLeft), {0, YGUnitPoint}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(Same(c.got, c.expected)) << c.got.value << " unit " << int(c.got.unit);
  }
  EXPECT_EQ(YGNodeStyleGetPositionType(node), YGPositionTypeAbsolute);
  EXPECT_EQ(YGNodeStyleGetAlignSelf(node), YGAlignFlexEnd);
  EXPECT_EQ(YGNodeStyleGetFlexGrow(node), 2.0f);
  EXPECT_EQ(YGNodeStyleGetFlexShrink(node), 0.5f);

  // The second panel shows the default of width and height, which is auto, whereas the skipped
  // minimum and maximum sizes above read as undefined.
  YGNodeConstRef other = ChildPanel(Layer(0), 1)->get_flexnode();
  EXPECT_TRUE(Same(YGNodeStyleGetWidth(other), YGValueAuto)) << "units 4 and 7 leave yoga's default";
  EXPECT_TRUE(Same(YGNodeStyleGetHeight(other), YGValueAuto));
}

// Zero is a value of its own here: a loader that left out zero gaps would leave yoga's undefined
// in place, and the gap checks would fail since NaN does not equal 0.
TEST_F(UILayerTest, ContainerPropertiesAreSetEvenWhenZero) {
  UINodeSpec panel = gamedata::UIPanel("p");
  panel.container.rowGap = 0;
  panel.container.columnGap = 0;
  panel.container.padding[0] = UIPercent(10);
  panel.container.padding[3] = UIPoints(6);
  // Each of these numbers is passed on as the yoga enum value of the same number, for example
  // justify 3 as space between and align content 7 as space around. All differ from 0, so a
  // property that was not set cannot pass by matching the enum's first entry.
  panel.container.flexDirection = 2;
  panel.container.flexWrap = 1;
  panel.container.justifyContent = 3;
  panel.container.alignItems = 2;
  panel.container.alignContent = 7;
  panel.container.direction = 2;
  UILayerSpec layer;
  layer.children = {panel};
  ASSERT_TRUE(Load({layer}));
  YGNodeConstRef node = ChildPanel(Layer(0), 0)->get_flexnode();
  EXPECT_EQ(YGNodeStyleGetGap(node, YGGutterRow), 0.0f) << "set, not yoga's undefined";
  EXPECT_EQ(YGNodeStyleGetGap(node, YGGutterColumn), 0.0f);
  EXPECT_TRUE(Same(YGNodeStyleGetPadding(node, YGEdgeLeft), {10, YGUnitPercent}));
  EXPECT_TRUE(Same(YGNodeStyleGetPadding(node, YGEdgeBottom), {6, YGUnitPoint}));
  EXPECT_EQ(YGNodeStyleGetFlexDirection(node), YGFlexDirectionRow);
  EXPECT_EQ(YGNodeStyleGetFlexWrap(node), YGWrapWrap);
  EXPECT_EQ(YGNodeStyleGetJustifyContent(node), YGJustifySpaceBetween);
  EXPECT_EQ(YGNodeStyleGetAlignItems(node), YGAlignCenter);
  EXPECT_EQ(YGNodeStyleGetAlignContent(node), YGAlignSpaceAround);
  EXPECT_EQ(YGNodeStyleGetDirection(node), YGDirectionRTL);
}

// The layer is loaded without children, so what its root node holds comes from the layer's own
// container properties.
TEST_F(UILayerTest, ALayersRootGetsContainerPropertiesOnly) {
  UILayerSpec layer;
  layer.container.flexDirection = 2;
  layer.container.columnGap = 8;
  layer.container.padding[2] = UIPoints(4);
  ASSERT_TRUE(Load({layer}));
  YGNodeConstRef root = Layer(0)->get_flexpanel_node();
  EXPECT_EQ(YGNodeStyleGetFlexDirection(root), YGFlexDirectionRow);
  EXPECT_EQ(YGNodeStyleGetGap(root, YGGutterColumn), 8.0f);
  EXPECT_TRUE(Same(YGNodeStyleGetPadding(root, YGEdgeTop), {4, YGUnitPoint}));
  EXPECT_TRUE(Same(YGNodeStyleGetWidth(root), YGValueAuto));
  EXPECT_TRUE(Same(YGNodeStyleGetHeight(root), YGValueAuto));
  // An ordinary panel with default margins reads 0 points on its edges, so undefined margins here
  // show that the item calls were not made for the root, rather than made with zeros.
  for (YGEdge edge : {YGEdgeLeft, YGEdgeTop, YGEdgeRight, YGEdgeBottom}) {
    EXPECT_TRUE(Same(YGNodeStyleGetMargin(root, edge), YGValueUndefined));
    EXPECT_TRUE(Same(YGNodeStyleGetPosition(root, edge), YGValueUndefined));
  }
}

}  // namespace
}  // namespace uilayer_test
