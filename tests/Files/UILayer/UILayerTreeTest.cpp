// The tree at run time: runner layers made once at the first room start and
// carried into later rooms, lookups by name and by runner layer, and the
// order elements are created in.
#include "tests/Files/UILayer/UILayerTestSupport.h"

namespace uilayer_test {
namespace {

using gamedata::UIPanel;
using gamedata::UIText;

// In the first test below, drawSpace 1 is expected to give a runner layer of type 4 and drawSpace
// 2 one of type 2.
UILayerSpec Named(const std::string& name, int drawSpace, std::vector<UINodeSpec> children = {}) {
  UILayerSpec layer;
  layer.name = name;
  layer.drawSpace = drawSpace;
  layer.children = std::move(children);
  return layer;
}

TEST_F(UILayerTest, RunnerLayersAreMadeOnceAndTravelToTheNextRoom) {
  UILayerSpec hidden = Named("menu", 2, {UIText({})});
  hidden.visible = false;
  ASSERT_TRUE(Load({Named("HUD", 1, {UIText({})}), hidden}));
  UILayers_Create();
  CLayer* gui = Layer(0)->get_layer();
  CLayer* view = Layer(1)->get_layer();
  ASSERT_NE(gui, nullptr);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(gui->m_depth, 1);
  EXPECT_EQ(view->m_depth, 2);
  EXPECT_EQ(gui->m_layerType, 4);
  EXPECT_EQ(view->m_layerType, 2);
  EXPECT_STREQ(gui->m_pName, "HUD");
  EXPECT_TRUE(gui->m_visible);
  EXPECT_FALSE(view->m_visible);
  EXPECT_EQ(CLayerManager::GetLayerFromName(Room(), "menu"), view);
  EXPECT_EQ(Element(Layer(0), 0)->get_placements(), 1) << "laid out once when created";
  EXPECT_EQ(Element(Layer(1), 0)->get_placements(), 0) << "a hidden layer is not laid out";
  // Counted before the room ends. The next room must show the same number, so a layer lost on the
  // way or made a second time would be noticed.
  const int layers = CLayerManager::GetNumLayersInRoom(Room());

  // The room ends; the next one starts.
  CLayerManager::CleanRoomLayers(Room());
  auto next = std::make_unique<CRoom>();
  Run_Room = next.get();
  // The carried layers go into the new room before UILayers_Create runs again. The unchanged
  // pointers and count then show that the second call reused them.
  CLayerManager::RestoreUILayers(next.get());
  UILayers_Create();
  EXPECT_EQ(CLayerManager::GetNumLayersInRoom(next.get()), layers);
  EXPECT_EQ(CLayerManager::GetLayerFromName(next.get(), "HUD"), gui);
  EXPECT_EQ(Layer(0)->get_layer(), gui);
  EXPECT_EQ(Element(Layer(0), 0)->get_placements(), 1) << "no second layout from the room start";
  EXPECT_NE(Element(Layer(0), 0)->get_element_id(), -1);
  // `next` is destroyed when the test body ends, but TearDown still resets the UI layers after
  // that. So the layers go back to the fixture's room and Run_Room is pointed at it first, or both
  // would refer to a dead room.
  CLayerManager::CleanRoomLayers(next.get());
  CLayerManager::RestoreUILayers(Room());
  Run_Room = Room();
}

TEST_F(UILayerTest, LookupsByNameAndByRunnerLayer) {
  ASSERT_TRUE(Load({Named("HUD", 1), Named("twin", 1), Named("twin", 2)}));
  UILayers_Create();
  const struct {
    const char* name;
    UILayer* found;
  } cases[] = {{"HUD", Layer(0)}, {"hud", nullptr}, {"HUD ", nullptr}, {"twin", Layer(1)}, {"", nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The match is exact: case and a trailing space count, and an empty name finds nothing. Of the
    // two layers named "twin", the one loaded first is returned.
    EXPECT_EQ(UILayers_Get_By_Name(c.name), c.found);
  }
  EXPECT_EQ(UILayers_Get_By_Layer(Layer(2)->get_layer()), Layer(2));
  EXPECT_EQ(UILayers_Get_By_Layer(CLayerManager::AddLayer(Room(), 5, "room layer")), nullptr);
  EXPECT_EQ(UILayers_Get_By_Layer(nullptr), nullptr);
  // Renaming the root node leaves the layer's own name.
  FLEXPANEL_Set_Name(Layer(0)->get_flexpanel_node(), "other");
  EXPECT_EQ(UILayers_Get_By_Name("HUD"), Layer(0));
}

TEST_F(UILayerTest, NestedPanelsCreateTheirElementsFirst) {
  UINodeSpec nested = UIPanel("inner", {UIText({}), UIText({})});
  // Read from top to bottom the texts are two of outer, two of inner, then the last of outer,
  // which gives the creation orders 10, 20, 30, 40 and 50 checked at the end. The nested panel
  // takes no number itself.
  UINodeSpec outer = UIPanel("outer", {UIText({}), UIText({}), nested, UIText({})});
  ASSERT_TRUE(Load({Named("L", 1, {outer})}));
  UILayers_Create();
  const UILayerContainer* o = ChildPanel(Layer(0), 0);
  // The index is 0 although the nested panel is third in outer's list: texts become elements of
  // the container, so they are not counted among its child nodes.
  const UILayerContainer* i = ChildPanel(o, 0);
  ASSERT_EQ(o->get_elements().size(), 3u);
  ASSERT_EQ(i->get_elements().size(), 2u);
  // Runner element ids are handed out in creation order.
  const int first = Element(i, 0)->get_element_id();
  ASSERT_NE(first, -1);
  EXPECT_EQ(Element(i, 1)->get_element_id(), first + 1);
  EXPECT_EQ(Element(o, 0)->get_element_id(), first + 2);
  // The inner panel takes ids first and first + 1, then outer's three texts take first + 2 to
  // first + 4.
  EXPECT_EQ(Element(o, 2)->get_element_id(), first + 4);
  // Numbered in document order all the same.
  EXPECT_EQ(Orders(o), (std::vector<int>{10, 20, 50}));
  EXPECT_EQ(Orders(i), (std::vector<int>{30, 40}));
}

}  // namespace
}  // namespace uilayer_test
