// Layout: which layers a pass lays out, the rectangles and clips positioning
// hands out, the measure of leaf-only containers, the anchor rule and the
// view rectangle used when no view is drawn.
#include "Files/Camera/Camera.h"
#include "Files/Camera/CameraManager.h"
#include "Files/Surface/Surface.h"
#include "tests/Files/UILayer/UILayerTestSupport.h"
#include "tests/common/graphics/RecordingGraphics.h"

namespace uilayer_test {
namespace {

using gamedata::UIPercent;
using gamedata::UIPoints;
using gamedata::UIText;

// Draw space 1 names the layer "gui" and any other value names it "view". In these tests a pass
// with mask 4 places layers of draw space 1, and a pass with mask 2 places those of draw space 2.
UILayerSpec SpaceLayer(int drawSpace, std::vector<UINodeSpec> children) {
  UILayerSpec layer;
  layer.name = drawSpace == 1 ? "gui" : "view";
  layer.drawSpace = drawSpace;
  layer.children = std::move(children);
  return layer;
}

// The rectangle the element of a one-element panel received.
Rect RectOf(const UILayerContainer* panel) {
  // The cast is unchecked, so the panel's first entry must be a leaf element; at(0) throws if the
  // panel has none.
  return static_cast<const UILayerElement*>(panel->get_elements().at(0).get())->get_rect();
}

TEST_F(UILayerTest, APassLaysOutVisibleLayersOfItsMaskOnly) {
  ASSERT_TRUE(Load({SpaceLayer(1, {SizedPanel("g", 10, 10, {UIText({})})}),
                    SpaceLayer(2, {SizedPanel("v", 10, 10, {UIText({})})})}));
  UILayers_Create();
  const UILayerElement* gui = Element(ChildPanel(Layer(0), 0), 0);
  const UILayerElement* view = Element(ChildPanel(Layer(1), 0), 0);
  // The counts are taken after creation and compared as differences, so placements made before the
  // first pass here do not matter.
  const int guiBefore = gui->get_placements(), viewBefore = view->get_placements();
  UILayers_Layout(Rect{0, 0, 100, 100}, 2);
  EXPECT_EQ(gui->get_placements(), guiBefore);
  EXPECT_EQ(view->get_placements(), viewBefore + 1);
  UILayers_Layout(Rect{0, 0, 100, 100}, 4);
  EXPECT_EQ(gui->get_placements(), guiBefore + 1);
  EXPECT_EQ(view->get_placements(), viewBefore + 1);
  // 6 is 2 | 4, so a bit test would place both layers. The sum stays at the two placements made by
  // the passes with masks 2 and 4.
  UILayers_Layout(Rect{0, 0, 100, 100}, 6);
  EXPECT_EQ(gui->get_placements() + view->get_placements(), guiBefore + viewBefore + 2)
      << "the mask must match exactly";
  Layer(0)->get_layer()->m_visible = false;
  UILayers_Layout(Rect{0, 0, 100, 100}, 4);
  EXPECT_EQ(gui->get_placements(), guiBefore + 1) << "a hidden layer keeps its places";
}

// Right and bottom name the last pixel covered, so a box of width w starting at x ends at x + w -
// 1.
TEST_F(UILayerTest, RectanglesAreInclusiveAndShiftedByTheLayersOffsets) {
  UINodeSpec first = SizedPanel("first", 200, 50, {UIText({})});
  UINodeSpec second = SizedPanel("second", 30, 20, {UIText({})});
  second.item.margin[0] = UIPoints(10);  // layout left 10
  UILayerSpec layer = SpaceLayer(1, {first, second});
  ASSERT_TRUE(Load({layer}));
  UILayers_Create();
  Layer(0)->set_xoffset(100);
  Layer(0)->set_yoffset(-5);
  // The origin is 3 + 100 = 103 and 4 - 5 = -1. The first panel ends at 103 + 200 - 1 = 302 and -1
  // + 50 - 1 = 48. The second starts below it at 49, moved right by its margin to 113. The layer
  // keeps the size of the pass, 640 by 360, so it ends at 742 and 358.
  UILayers_Layout(Rect{3, 4, 643, 364}, 4);
  EXPECT_EQ(RectOf(ChildPanel(Layer(0), 0)), (Rect{103, -1, 302, 48}));
  EXPECT_EQ(RectOf(ChildPanel(Layer(0), 1)), (Rect{113, 49, 142, 68}));
  EXPECT_EQ(Layer(0)->get_rect(), (Rect{103, -1, 742, 358}));
}

TEST_F(UILayerTest, ClipsNarrowBelowClippingPanelsOnly) {
  // The inner panel reaches past the outer one on the right and at the bottom: it covers 50..149
  // by 20..119, while the outer covers 0..119 by 0..79. Their common part is 50..119 by 20..79.
  UINodeSpec inner = SizedPanel("inner", 100, 100, {UIText({})});
  inner.item.clipContent = true;
  inner.item.margin[0] = UIPoints(50);
  inner.item.margin[2] = UIPoints(20);
  UINodeSpec outer = SizedPanel("outer", 120, 80, {inner});
  outer.item.clipContent = true;
  UINodeSpec plain = SizedPanel("plain", 10, 10, {UIText({})});
  ASSERT_TRUE(Load({SpaceLayer(1, {outer, plain})}));
  UILayers_Create();
  UILayers_Layout(Rect{0, 0, 400, 300}, 4);
  const UILayerElement* clipped = Element(ChildPanel(ChildPanel(Layer(0), 0), 0), 0);
  EXPECT_EQ(clipped->get_rect(), (Rect{50, 20, 149, 119}));
  EXPECT_EQ(clipped->get_clip(), (Rect{50, 20, 119, 79})) << "inner and outer intersected";
  EXPECT_TRUE(clipped->get_clipped());
  // With no clipping panel above it, the element gets the rectangle of the pass unchanged, without
  // one taken off its right and bottom.
  const UILayerElement* free = Element(ChildPanel(Layer(0), 1), 0);
  EXPECT_EQ(free->get_clip(), (Rect{0, 0, 400, 300})) << "the layout rectangle";
  EXPECT_FALSE(free->get_clipped());
}

// An element of a fixed natural size.
class SizedElement : public UILayerElement {
 public:
  SizedElement(float w, float h) : UILayerElement(0), size{w, h} {}
  void create_element(CLayer*, bool) override {}
  YGSize measure_item(YGNodeConstRef, float width, float height) const override {
    // Keeps the size offered by the container for the test to read; it is mutable because
    // measuring is const. The returned size ignores the offer, so any limit seen in the results
    // was applied by the container.
    seen = {width, height};
    return size;
  }
  void position(const Rect&, const Rect&, bool) override {}
  void serialise(RValue&) const override {}
  YGSize size;
  mutable YGSize seen{};
};

class TestPanel : public UILayerFlexPanel {
 public:
  explicit TestPanel(YGNodeRef node) : UILayerFlexPanel(node, false) {}
  // Puts the element straight into the container's list, so measuring can be tested without
  // loading a chunk.
  void Add(float w, float h) { elements.push_back(std::make_unique<SizedElement>(w, h)); }
};

TEST_F(UILayerTest, LeafOnlyContainersMeasureTheirLargestElement) {
  YGNodeRef node = FLEXPANEL_Create_Node(nullptr);
  auto* panel = new TestPanel(node);
  FLEXPANEL_Get_Context(node)->pContainer = panel;  // the node owns it now
  panel->Add(120, 10);
  panel->Add(340, 30);
  // The natural result is 340 by 30, from the second element. "At most" cuts it, as 340 to 300 or
  // 30 to 20, but does not stretch it, so 500 still gives 340. "Exactly" returns the given size
  // whatever the elements want.
  const struct {
    const char* what;
    float width;
    YGMeasureMode widthMode;
    float height;
    YGMeasureMode heightMode;
    YGSize expected;
  } cases[] = {
      {"at most 300", 300, YGMeasureModeAtMost, 0, YGMeasureModeUndefined, {300, 30}},
      {"at most 500", 500, YGMeasureModeAtMost, 20, YGMeasureModeAtMost, {340, 20}},
      {"undefined", 0, YGMeasureModeUndefined, 0, YGMeasureModeUndefined, {340, 30}},
      {"exactly", 77, YGMeasureModeExactly, 5, YGMeasureModeExactly, {77, 5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const YGSize size = UILayerContainer::measure_node(node, c.width, c.widthMode, c.height, c.heightMode);
    EXPECT_EQ(size.width, c.expected.width);
    EXPECT_EQ(size.height, c.expected.height);
  }
  // Each measure overwrites what the elements saw, so this call has to come last before the check.
  // Its height is exact to show that such a size is offered unchanged.
  UILayerContainer::measure_node(node, 0, YGMeasureModeUndefined, 9, YGMeasureModeExactly);
  const auto* first = static_cast<const SizedElement*>(panel->get_elements()[0].get());
  EXPECT_EQ(first->seen.width, 3.4028235e38f) << "undefined offers the largest float";
  EXPECT_EQ(first->seen.height, 9.0f);

  // With no elements there is no largest one, and the result is zero in both directions.
  YGNodeRef empty = FLEXPANEL_Create_Node(nullptr);
  FLEXPANEL_Get_Context(empty)->pContainer = new TestPanel(empty);
  const YGSize none =
      UILayerContainer::measure_node(empty, 0, YGMeasureModeUndefined, 0, YGMeasureModeUndefined);
  EXPECT_EQ(none.width, 0.0f);
  EXPECT_EQ(none.height, 0.0f);
}

TEST_F(UILayerTest, APanelWithPlainChildNodesGetsNoMeasureFunction) {
  ASSERT_TRUE(Load({SpaceLayer(1, {SizedPanel("p", 50, 50, {UIText({})})})}));
  UILayers_Create();
  YGNodeRef panel = ChildPanel(Layer(0), 0)->get_flexnode();
  EXPECT_TRUE(YGNodeHasMeasureFunc(panel));
  // A script hangs a node with no container under the panel.
  YGNodeSetMeasureFunc(panel, nullptr);
  // Yoga does not accept children under a node that has a measure function, which is why the
  // function is cleared before the insert.
  YGNodeRef plain = FLEXPANEL_Create_Node(nullptr);
  YGNodeInsertChild(panel, plain, 0);
  UILayers_Layout(Rect{0, 0, 100, 100}, 4);
  // The pass must not give the function back while the node has a child, even though the panel's
  // container still holds only a leaf.
  EXPECT_FALSE(YGNodeHasMeasureFunc(panel));
  EXPECT_EQ(RectOf(ChildPanel(Layer(0), 0)), (Rect{0, 0, 49, 49}));
}

TEST_F(UILayerTest, AnchorsPlaceAPointInsideTheRectangle) {
  const Rect r{0, 0, 99, 49};
  // Anchors 0 to 8 run row by row from the top left. The far edge is the last pixel, 99 or 49, and
  // the middle is half the size, 100 / 2 = 50 and 50 / 2 = 25. Values outside the range, such as 9
  // and -3, act as the top left.
  const struct {
    int anchor;
    Point expected;
  } cases[] = {{0, {0, 0}},  {1, {50, 0}},  {2, {99, 0}},  {3, {0, 25}}, {4, {50, 25}}, {5, {99, 25}},
               {6, {0, 49}}, {7, {50, 49}}, {8, {99, 49}}, {9, {0, 0}},  {-3, {0, 0}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.anchor);
    InstanceFlexProperties props;
    props.anchor = c.anchor;
    EXPECT_EQ(UILayerElement::translate_element_position(r, 0, 0, props), c.expected);
  }
  // The offsets are added to the anchor point: 10 + 20 / 2 + 3 = 23 and 20 + 20 / 2 - 4 = 26.
  InstanceFlexProperties centre;
  centre.anchor = 4;
  EXPECT_EQ(UILayerElement::translate_element_position(Rect{10, 20, 29, 39}, 3, -4, centre), (Point{23, 26}));
}

// The sizes are tried in the order camera, surface, port, and the room serves when views are off
// or none is visible. Right and bottom hold the full width and height here, not the last pixel.
TEST_F(UILayerTest, TheInitialViewRectangle) {
  Room()->m_width = 1000;
  Room()->m_height = 700;
  EXPECT_EQ(UILayers_Calculate_Initial_View_Rect(), (Rect{0, 0, 1000, 700})) << "views off";
  Room()->m_enableViews = true;
  EXPECT_EQ(UILayers_Calculate_Initial_View_Rect(), (Rect{0, 0, 1000, 700})) << "no view visible";
  CCamera* camera = g_CM.CreateCamera();
  ASSERT_NE(camera, nullptr);
  camera->SetViewWidth(640);
  camera->SetViewHeight(360);
  // View 1 is used and view 0 is left as it was, so the visible view has to be searched for.
  Room()->m_Views[1].visible = true;
  Room()->m_Views[1].cameraID = camera->GetID();
  Room()->m_Views[1].wport = 1280;
  Room()->m_Views[1].hport = 720;
  EXPECT_EQ(UILayers_Calculate_Initial_View_Rect(), (Rect{0, 0, 640, 360})) << "the camera's view size";
  Room()->m_Views[1].cameraID = -1;
  EXPECT_EQ(UILayers_Calculate_Initial_View_Rect(), (Rect{0, 0, 1280, 720})) << "no camera: the port";
  Room()->m_Views[1].surfaceId = 12345;
  EXPECT_EQ(UILayers_Calculate_Initial_View_Rect(), (Rect{0, 0, 1280, 720})) << "a missing surface: the port";
  {
    // The surface is created and freed inside this block, while the recording graphics exist.
    ScopedRecordingGraphics graphics;
    const int surface = GR_Surface_Create(256, 128, -1, eTextureFormat_RGBA8);
    ASSERT_GE(surface, 0);
    Room()->m_Views[1].surfaceId = surface;
    EXPECT_EQ(UILayers_Calculate_Initial_View_Rect(), (Rect{0, 0, 256, 128})) << "the view's surface";
    // Camera and surface are both valid now, so this result shows which of them wins.
    Room()->m_Views[1].cameraID = camera->GetID();
    EXPECT_EQ(UILayers_Calculate_Initial_View_Rect(), (Rect{0, 0, 640, 360})) << "a camera comes first";
    GR_Surface_Free(surface, false);
  }
  // g_CM is not local to the test, so the camera made here is taken out again.
  g_CM.DestroyCamera(camera->GetID());
}

}  // namespace
}  // namespace uilayer_test
