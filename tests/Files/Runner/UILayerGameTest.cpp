// A writer-made game with UI layers played in the test's process on the
// recording back end: the layers are created at the first room start and
// laid out every frame, GUI-space layers in the GUI and view-space layers in
// each drawn view.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/RefString.h"
#include "Files/Code/RefTypes.h"
#include "Files/Instance/Instance.h"
#include "Files/Instance/Room.h"
#include "Files/MainLoop/FrameLoop.h"
#include "Files/Room/LayerManager.h"
#include "Files/Room/LayerRecords.h"
#include "Files/RoomDraw/GuiView.h"
#include "Files/UILayer/FlexPanelStruct.h"
#include "Files/UILayer/UILayerElements.h"
#include "Files/UILayer/UILayerTree.h"
#include "RunnerTestSupport.h"
#include "tests/common/graphics/RecordingGraphics.h"
#include "tools/gamedata/HeaderWriter.h"
#include "tools/gamedata/ObjectWriter.h"
#include "tools/gamedata/RoomWriter.h"
#include "tools/gamedata/SpriteWriter.h"
#include "tools/gamedata/UILayerWriter.h"

namespace ui_layer_game_test {
namespace {

namespace fs = std::filesystem;
using kz::uilayer::Rect;

// Gives each test a clean runner and a scratch directory for its game file. The process id in the
// directory's name keeps test processes running at the same time from overwriting or deleting each
// other's files.
class UILayerGame : public ::testing::Test {
 protected:
  void SetUp() override {
    runner_test::ResetAll();
    m_dir = fs::temp_directory_path() / ("uilayer_game_" + std::to_string(::getpid()));
    fs::create_directories(m_dir);
  }
  void TearDown() override {
    // The tests set the GUI size by hand, so it goes back to -1 here and the next test does not
    // inherit 640 or 800.
    g_GUI_Width = g_GUI_Height = -1;
    runner_test::ResetAll();
    fs::remove_all(m_dir);
  }
  fs::path m_dir;
};

// Makes a fixed or percentage sized panel holding a single empty text element. The element is
// there so that PanelRect has something whose rectangle it can read.
gamedata::UINodeSpec Panel(const std::string& name, gamedata::UIFlexValueSpec width,
                           gamedata::UIFlexValueSpec height) {
  gamedata::UINodeSpec panel = gamedata::UIPanel(name, {gamedata::UIText({})});
  panel.item.width = width;
  panel.item.height = height;
  return panel;
}

// The rectangle the one element of the i-th panel under a layer received.
Rect PanelRect(const char* layer, size_t i) {
  const kz::uilayer::UILayer* ui = UILayers_Get_By_Name(layer);
  // An unknown layer gives a rectangle no layout here expects, so the comparison fails with a
  // message instead of dereferencing null.
  if (ui == nullptr) return Rect{-1, -1, -1, -1};
  const auto* panel = FLEXPANEL_Get_UILayer_Container(YGNodeGetChild(ui->get_flexpanel_node(), i));
  // The panel must hold at least one element, since at(0) throws on an empty list.
  return static_cast<const kz::uilayer::UILayerElement*>(panel->get_elements().at(0).get())->get_rect();
}

// Writes a game with one GUI layer and one view layer, runs some frames, then resizes the GUI to
// show that the two layers are measured against different areas.
TEST_F(UILayerGame, PanelsAreLaidOutInTheGuiAndInTheView) {
  gamedata::GameDataWriter w;
  gamedata::HeaderSpec h;
  h.width = 640;
  h.height = 360;
  h.roomOrder = {0};
  gamedata::WriteHeader(w, h);
  w.AddChunk("GLOB").U32(0);
  gamedata::RoomListSpec rooms;
  rooms.rooms.resize(1);
  rooms.rooms[0].name = "rm_ui";
  rooms.rooms[0].width = 1000;
  rooms.rooms[0].height = 1000;
  rooms.rooms[0].flags |= 0x1;  // views enabled
  gamedata::RoomViewSpec view;
  view.visible = true;
  // World size and port size are equal, so the view draws at a scale of one and the room's 1000 x
  // 1000 size plays no part in the expected rectangles.
  view.wview = view.wport = 320;
  view.hview = view.hport = 180;
  rooms.rooms[0].views = {view};
  gamedata::WriteRooms(w, rooms);
  gamedata::UILayerSpec gui;
  gui.name = "gui";
  gui.drawSpace = 1;
  gui.container.flexDirection = 2;   // row
  gui.container.justifyContent = 3;  // space between
  gui.children = {Panel("left", gamedata::UIPoints(100), gamedata::UIPoints(50)),
                  Panel("right", gamedata::UIPoints(100), gamedata::UIPoints(50))};
  gamedata::UILayerSpec inView;
  inView.name = "view";
  inView.drawSpace = 2;
  // Half of the 320 x 180 view is 160 x 90, which gives the rectangle 0, 0, 159, 89 expected
  // below.
  inView.children = {Panel("half", gamedata::UIPercent(50), gamedata::UIPercent(50))};
  gamedata::WriteUILayers(w, {gui, inView});
  // Called once all chunks have been added and just before Finish.
  w.PlaceStringTable();
  const std::string game = (m_dir / "game.ios").string();
  // The game goes to disk because the runner is given a path on its command line, not a buffer.
  ASSERT_TRUE(gamedata::WriteFile(game, w.Finish()));

  ScopedRecordingGraphics graphics;
  runner_test::ConsoleCapture console;
  // The quotes keep a temporary path containing spaces together as one argument.
  ProcessCommandLine(("-game \"" + game + "\" -headless").c_str());
  ASSERT_TRUE(BeginToEnd());
  // Startup takes two successful calls before frames can be run; the console text is printed if
  // the second one fails.
  ASSERT_TRUE(BeginToEnd()) << console.Text();
  // Set after startup and before the first frame, so the layouts that are checked use this size.
  g_GUI_Width = 640;
  g_GUI_Height = 360;
  for (int i = 0; i < 3; ++i) MainLoop_Process();

  EXPECT_EQ(PanelRect("gui", 0), (Rect{0, 0, 99, 49}));
  // Right and bottom edges are inclusive. Space between pushes the second panel to the far end: it
  // starts at 640 - 100 = 540 and ends at 639.
  EXPECT_EQ(PanelRect("gui", 1), (Rect{540, 0, 639, 49}));
  EXPECT_EQ(PanelRect("view", 0), (Rect{0, 0, 159, 89}));

  g_GUI_Width = 800;
  // One frame is enough to show the new width, as layers are laid out every frame. The right panel
  // moves to 800 - 100 = 700, while the view layer stays put because its view is still 320 wide.
  MainLoop_Process();
  EXPECT_EQ(PanelRect("gui", 1), (Rect{700, 0, 799, 49}));
  EXPECT_EQ(PanelRect("view", 0), (Rect{0, 0, 159, 89}));
  Quit();
  EXPECT_EQ(UILayers_Get_By_Name("gui"), nullptr) << "dropped with the game data";
}

// Calls a registered built-in as compiled script code does.
RValue CallBuiltin(const char* name, std::vector<RValue> args) {
  RValue result;
  RValue_SetUndefined(&result);
  const int index = Function_FindBuiltin(name);
  EXPECT_GE(index, 0) << name;
  // For an unknown name the expectation above has already failed the test, and the result stays
  // undefined instead of indexing the table with a negative number.
  if (index >= 0) the_functions[index].f_routine(result, nullptr, nullptr, int(args.size()), args.data());
  // The arguments are released here whether or not the call took place, so strings made with Text
  // inside an argument list need no cleanup by the caller.
  for (RValue& value : args) FREE_RValue(&value);
  return result;
}

RValue Number(double number) {
  RValue value;
  RValue_SetReal(&value, number);
  return value;
}

RValue Text(const char* text) {
  RValue value;
  RValue_SetUndefined(&value);
  QJCreateString(&value, text);
  return value;
}

// Two panels in a row, each showing an 8 x 8 sprite at its centre, and a
// tree a script builds from JSON with an instance element, inserted under
// the layer's root: the instance is created at once and stands at its
// panel's anchor, and the root's struct lists it.
TEST_F(UILayerGame, SpritesSitAtTheirPanelsCentresAndAScriptTreeJoinsTheLayer) {
  gamedata::GameDataWriter w;
  gamedata::HeaderSpec h;
  h.width = 640;
  h.height = 360;
  h.roomOrder = {0};
  gamedata::WriteHeader(w, h);
  w.AddChunk("GLOB").U32(0);
  gamedata::SpriteSpec square;
  square.name = "spr_red";
  square.width = square.height = 8;
  // The box edges are inclusive, so 7 covers all 8 pixels.
  square.bboxRight = square.bboxBottom = 7;
  // With the origin in the middle, a sprite placed at its panel's centre point is also drawn
  // centred on it.
  square.xorigin = square.yorigin = 4;
  gamedata::WriteSprites(w, {square}, {});
  gamedata::ObjectListSpec objects;
  objects.objects.resize(1);
  objects.objects[0].name = "obj_marker";
  // Index 0 is the one sprite written above.
  objects.objects[0].spriteIndex = 0;
  gamedata::WriteObjects(w, objects, h.version);
  gamedata::RoomListSpec rooms;
  rooms.rooms.resize(1);
  rooms.rooms[0].name = "rm_ui";
  rooms.rooms[0].width = 640;
  rooms.rooms[0].height = 360;
  gamedata::WriteRooms(w, rooms);
  // Builds a 100 x 50 panel whose only element is the red sprite, anchored to the middle.
  auto panel = [](const std::string& name) {
    gamedata::UIAssetSpec sprite;
    sprite.index = 0;
    sprite.colour = 0xFF0000FF;  // opaque red
    gamedata::UINodeSpec leaf = gamedata::UISprite(sprite);
    leaf.flex.anchor = 4;  // middle centre
    gamedata::UINodeSpec node = gamedata::UIPanel(name, {leaf});
    node.item.width = gamedata::UIPoints(100);
    node.item.height = gamedata::UIPoints(50);
    return node;
  };
  gamedata::UILayerSpec hud;
  hud.name = "HUD";
  hud.drawSpace = 1;
  hud.container.flexDirection = 2;   // row
  hud.container.justifyContent = 3;  // space between
  // Keeps children at the top of the row, which is why the inserted panel's bottom edge can be
  // worked out from its own height alone.
  hud.container.alignItems = 1;      // flex start
  hud.children = {panel("left"), panel("right")};
  gamedata::WriteUILayers(w, {hud});
  w.PlaceStringTable();
  const std::string game = (m_dir / "game.ios").string();
  ASSERT_TRUE(gamedata::WriteFile(game, w.Finish()));

  ScopedRecordingGraphics graphics;
  runner_test::ConsoleCapture console;
  ProcessCommandLine(("-game \"" + game + "\" -headless").c_str());
  ASSERT_TRUE(BeginToEnd());
  ASSERT_TRUE(BeginToEnd()) << console.Text();
  g_GUI_Width = 640;
  g_GUI_Height = 360;
  for (int i = 0; i < 2; ++i) MainLoop_Process();

  const kz::uilayer::UILayer* layer = UILayers_Get_By_Name("HUD");
  ASSERT_NE(layer, nullptr);
  // The left panel's centre is (50, 25). The right one starts at 640 - 100 = 540, so its centre is
  // 540 + 50 = 590.
  const float expected[2][2] = {{50, 25}, {590, 25}};
  for (size_t i = 0; i < 2; ++i) {
    const auto* container = FLEXPANEL_Get_UILayer_Container(YGNodeGetChild(layer->get_flexpanel_node(), i));
    const int id = container->get_elements().at(0)->get_element_id();
    // The UI element only carries an id; the sprite itself is a layer element of the running room
    // and is looked up there.
    auto* sprite = static_cast<CLayerSpriteElement*>(CLayerManager::GetElementFromID(Run_Room, id));
    ASSERT_NE(sprite, nullptr) << id;
    EXPECT_EQ(sprite->m_x, expected[i][0]);
    EXPECT_EQ(sprite->m_y, expected[i][1]);
    // The file's colour 0xFF0000FF is split in two: the low 24 bits become the blend colour and
    // the top byte, 0xFF, becomes an alpha of 1.
    EXPECT_EQ(sprite->m_imageBlend, 0x0000FFu);
    EXPECT_EQ(sprite->m_imageAlpha, 1.0f);
  }

  // What a room creation script does.
  RValue root = CallBuiltin("layer_get_flexpanel_node", {Text("HUD")});
  ASSERT_EQ(root.Kind(), VALUE_REF);
  RValue tree =
      CallBuiltin("flexpanel_create_node",
                  {Text(R"({"name":"extra","width":60,"height":30,"layerElements":[)"
                        R"({"type":"Instance","instanceObjectIndex":0,"flexAnchor":"BottomRight"}]})")});
  ASSERT_EQ(tree.Kind(), VALUE_REF);
  // Position 1 puts the new panel between left and right, so it is also the second entry in the
  // struct read back below.
  RValue none = CallBuiltin("flexpanel_node_insert_child", {root, tree, Number(1)});
  // The script value is a reference, and its index part selects the node in g_flexpanelArray.
  const auto* extra = FLEXPANEL_Get_UILayer_Container(g_flexpanelArray[RefIndexOf(tree.v64)]);
  ASSERT_NE(extra, nullptr);
  const auto* element = static_cast<const kz::uilayer::UILayerInstance*>(extra->get_elements().at(0).get());
  // No frame has run since the insertion, so finding the instance here shows that inserting the
  // tree created it.
  CInstance* instance = CInstance::Find(element->get_instance_id());
  ASSERT_NE(instance, nullptr);
  EXPECT_TRUE(instance->Is(INSTANCE_CREATED));
  EXPECT_EQ(instance->i_objindex, 0);
  // The three panels share the row: 100, 60 and 100 wide with 190 between
  // them, so the new one spans x 290..349 and its bottom right anchor is
  // (349, 29).
  EXPECT_EQ(instance->i_x, 349);
  EXPECT_EQ(instance->i_y, 29);
  MainLoop_Process();
  EXPECT_EQ(instance->i_x, 349) << "kept by the next layouts";
  RValue written;
  RValue_SetUndefined(&written);
  // Writes the layer's root as a script struct, with child panels under "nodes" and each panel's
  // elements under "layerElements".
  FLEXPANEL_GetStruct(layer->get_flexpanel_node(), &written);
  const RValue* nodes = written.pObj->FindValue("nodes");
  ASSERT_NE(nodes, nullptr);
  ASSERT_EQ(nodes->pRefArray->m_length, 3);
  const RValue* listed = nodes->pRefArray->m_Array[1].pObj->FindValue("layerElements");
  ASSERT_NE(listed, nullptr);
  ASSERT_EQ(listed->pRefArray->m_length, 1);
  EXPECT_STREQ(RValue_StringText(listed->pRefArray->m_Array[0].pObj->FindValue("type")), "Instance");
  // Freed only after the last check, because nodes and listed point into this struct.
  FREE_RValue(&written);
  FREE_RValue(&root);
  FREE_RValue(&tree);
  FREE_RValue(&none);
  Quit();
}

}  // namespace
}  // namespace ui_layer_game_test
