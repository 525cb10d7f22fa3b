// A writer-made game with UI layers played in the test's process on the
// recording back end: the layers are created at the first room start and
// laid out every frame, GUI-space layers in the GUI and view-space layers in
// each drawn view.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "Files/MainLoop/FrameLoop.h"
#include "Files/RoomDraw/GuiView.h"
#include "Files/UILayer/UILayerElements.h"
#include "Files/UILayer/UILayerTree.h"
#include "RunnerTestSupport.h"
#include "tests/common/graphics/RecordingGraphics.h"
#include "tools/gamedata/HeaderWriter.h"
#include "tools/gamedata/RoomWriter.h"
#include "tools/gamedata/UILayerWriter.h"

namespace ui_layer_game_test {
namespace {

namespace fs = std::filesystem;
using kz::uilayer::Rect;

class UILayerGame : public ::testing::Test {
 protected:
  void SetUp() override {
    runner_test::ResetAll();
    m_dir = fs::temp_directory_path() / ("uilayer_game_" + std::to_string(::getpid()));
    fs::create_directories(m_dir);
  }
  void TearDown() override {
    g_GUI_Width = g_GUI_Height = -1;
    runner_test::ResetAll();
    fs::remove_all(m_dir);
  }
  fs::path m_dir;
};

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
  if (ui == nullptr) return Rect{-1, -1, -1, -1};
  const auto* panel = FLEXPANEL_Get_UILayer_Container(YGNodeGetChild(ui->get_flexpanel_node(), i));
  return static_cast<const kz::uilayer::UILayerElement*>(panel->get_elements().at(0).get())->get_rect();
}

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
  inView.children = {Panel("half", gamedata::UIPercent(50), gamedata::UIPercent(50))};
  gamedata::WriteUILayers(w, {gui, inView});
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
  for (int i = 0; i < 3; ++i) MainLoop_Process();

  EXPECT_EQ(PanelRect("gui", 0), (Rect{0, 0, 99, 49}));
  EXPECT_EQ(PanelRect("gui", 1), (Rect{540, 0, 639, 49}));
  EXPECT_EQ(PanelRect("view", 0), (Rect{0, 0, 159, 89}));

  g_GUI_Width = 800;
  MainLoop_Process();
  EXPECT_EQ(PanelRect("gui", 1), (Rect{700, 0, 799, 49}));
  EXPECT_EQ(PanelRect("view", 0), (Rect{0, 0, 159, 89}));
  Quit();
  EXPECT_EQ(UILayers_Get_By_Name("gui"), nullptr) << "dropped with the game data";
}

}  // namespace
}  // namespace ui_layer_game_test
