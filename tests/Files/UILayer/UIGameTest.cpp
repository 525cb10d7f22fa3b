// A writer-made game with a GUI-space UI layer, played headless by the runner
// program linked with its compiled code (ui_game/): two panels in a row, each
// showing a red 8 x 8 sprite at its centre, read back from the window after
// the GUI layers drew; a tree the room's creation code builds from JSON makes
// its instance once, at its panel's anchor, and the root's struct lists it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Files/Graphics/ImageWriters.h"
#include "tests/Files/UILayer/ui_game/UIGame.h"
#include "tests/common/RunnerProcess.h"
#include "tools/gamedata/GameDataWriter.h"
#include "tools/gamedata/ObjectWriter.h"
#include "tools/gamedata/RoomWriter.h"
#include "tools/gamedata/SmallGame.h"
#include "tools/gamedata/UILayerWriter.h"

namespace {

namespace fs = std::filesystem;
using namespace ui_game;

std::vector<uint8_t> RedSquarePng() {
  const std::vector<uint32_t> pixels(8 * 8, 0xFF0000FFu);  // opaque red, 0xAABBGGRR
  std::vector<uint8_t> png;
  PNG_Encode32(png, pixels.data(), 8, 8);
  return png;
}

std::vector<uint8_t> WriteUIGame() {
  gamedata::GameDataWriter writer;
  gamedata::WriteHeader(writer, gamedata::GameHeader("UIGame", "UI Game", kWidth, kHeight, 1));
  gamedata::WriteCompiledCodeNames(writer, kCodeNames);
  const std::vector<gamedata::Label> entries =
      gamedata::WriteOnePage(writer, {gamedata::WholeEntry(0, 0, 8, 8)}, 8, 8, RedSquarePng());
  gamedata::SpriteSpec square = gamedata::OneFrameSprite("spr_red", 8, 8, 0);
  square.xorigin = square.yorigin = 4;
  gamedata::WriteSprites(writer, {square}, entries);
  gamedata::ObjectSpec probe;
  probe.name = "obj_probe";
  probe.events = {{8, 75, kProbeGuiEnd}};
  gamedata::ObjectSpec marker;
  marker.name = "obj_marker";
  marker.events = {{0, 0, kMarkerCreate}};
  gamedata::ObjectListSpec objects;
  objects.objects = {probe, marker};
  gamedata::WriteObjects(writer, objects, 15);

  gamedata::RoomSpec room;
  room.name = "rm_ui";
  room.width = kWidth;
  room.height = kHeight;
  room.creationCode = kRoomCreate;
  gamedata::RoomInstanceSpec placed;
  placed.id = 100001;
  placed.objectIndex = 0;
  room.instances = {placed};
  room.creationOrder = {100001};
  room.layers = {gamedata::InstanceLayer(1, 0, {100001}), gamedata::ColourLayer(2, 1000, kBackground)};
  gamedata::RoomListSpec rooms;
  rooms.rooms = {room};
  gamedata::WriteRooms(writer, rooms);

  auto panel = [](const std::string& name) {
    gamedata::UIAssetSpec sprite;
    sprite.index = 0;
    sprite.colour = 0xFFFFFFFF;
    gamedata::UINodeSpec leaf = gamedata::UISprite(sprite);
    leaf.flex.anchor = 4;  // middle centre
    gamedata::UINodeSpec node = gamedata::UIPanel(name, {leaf});
    node.item.width = gamedata::UIPoints(100);
    node.item.height = gamedata::UIPoints(50);
    return node;
  };
  gamedata::UILayerSpec hud;
  hud.name = "HUD";
  hud.drawSpace = 1;                 // the GUI
  hud.container.flexDirection = 2;   // row
  hud.container.justifyContent = 3;  // space between
  hud.container.alignItems = 1;      // flex start
  hud.children = {panel("left"), panel("right")};
  gamedata::WriteUILayers(writer, {hud});
  return gamedata::FinishGame(writer);
}

TEST(UIGame, PanelsPlaceTheirSpritesInTheGuiAndAScriptTreeMakesItsInstanceOnce) {
  const fs::path dir = fs::temp_directory_path() / ("ui_game_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "data");
  ASSERT_TRUE(gamedata::WriteFile((dir / "game.ios").string(), WriteUIGame()));
  const runner_test::RunResult run = runner_test::PlayHeadless(
      RUNNER_UILAYER_GAME_EXE, (dir / "game.ios").string(), (dir / "data").string());
  EXPECT_EQ(run.exitCode, 0) << run.output;

  const std::string prefix = kPrefix;
  // Each point as the window holds it, its rows read either way up: the
  // sprites' centres red, the gap between the panels the room's background.
  const auto pixel = [&](const NamedPoint& point, bool topDown) {
    const size_t at = run.output.find(prefix + point.name + " ");
    unsigned top = 0, bottom = 0;
    if (at == std::string::npos ||
        std::sscanf(run.output.c_str() + at + prefix.size() + std::strlen(point.name), " %x %x", &top,
                    &bottom) != 2)
      return 0u;
    return topDown ? top : bottom;
  };
  const auto matches = [&](bool topDown) {
    return (pixel(kPoints[0], topDown) & 0xFFFFFF) == 0x0000FF &&
           (pixel(kPoints[1], topDown) & 0xFFFFFF) == 0x0000FF &&
           (pixel(kPoints[2], topDown) & 0xFFFFFF) == (kBackground & 0xFFFFFF);
  };
  EXPECT_TRUE(matches(true) || matches(false)) << run.output;
  // The three panels share the row: 100, 60 and 100 wide with 190 between
  // them, so the new one spans x 290..349 and its bottom-right anchor is
  // (349, 29).
  EXPECT_NE(run.output.find(prefix + "markers 1 creates 1 at 349 29 listed Instance\n"), std::string::npos)
      << run.output;
  if (!HasFailure()) fs::remove_all(dir);
}

}  // namespace
