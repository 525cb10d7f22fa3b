// A game whose Create event makes a debug view through the built-ins, played
// headless by the runner program linked with its compiled code (views_game/):
// a drag, a click and a press through the platform's pointer reach the
// view's controls; the window shows the view's title bar over the game's own
// pixels; the game reads the written variables and the button's call.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/Files/DebugOverlay/views_game/ViewsGame.h"
#include "tests/common/RunnerProcess.h"
#include "tools/gamedata/GameDataWriter.h"
#include "tools/gamedata/ObjectWriter.h"
#include "tools/gamedata/RoomWriter.h"
#include "tools/gamedata/SmallGame.h"

namespace {

namespace fs = std::filesystem;
using namespace views_game;

std::vector<uint8_t> WriteViewsGame() {
  gamedata::GameDataWriter writer;
  gamedata::WriteHeader(writer, gamedata::GameHeader("ViewsGame", "Views Game", kWidth, kHeight, 1));
  gamedata::WriteCompiledCodeNames(writer, kCodeNames);
  gamedata::ObjectSpec tuner;
  tuner.name = "obj_tuner";
  tuner.events = {{0, 0, kTunerCreate}, {3, 0, kTunerStep}};
  gamedata::ObjectListSpec objects;
  objects.objects = {tuner};
  gamedata::WriteObjects(writer, objects, 15);
  gamedata::RoomSpec room;
  room.name = "rm_views";
  room.width = kWidth;
  room.height = kHeight;
  room.speed = 60;
  gamedata::RoomInstanceSpec placed;
  placed.id = 100001;
  placed.objectIndex = 0;
  room.instances = {placed};
  room.creationOrder = {100001};
  room.layers = {gamedata::InstanceLayer(1, 0, {100001}), gamedata::ColourLayer(2, 1000, kBackground)};
  gamedata::RoomListSpec rooms;
  rooms.rooms = {room};
  gamedata::WriteRooms(writer, rooms);
  return gamedata::FinishGame(writer);
}

TEST(ViewsGame, APointerDrivesAScriptsViewDrawnOverTheGame) {
  const fs::path dir = fs::temp_directory_path() / ("views_game_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "data");
  ASSERT_TRUE(gamedata::WriteFile((dir / "game.ios").string(), WriteViewsGame()));
  const runner_test::RunResult run =
      runner_test::PlayHeadless(RUNNER_VIEWS_GAME_EXE, (dir / "game.ios").string(), (dir / "data").string());
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const std::string prefix = kPrefix;
  // The slider dragged past its end holds its maximum; the box toggled; the
  // button's method ran once, in the asynchronous phase, never while drawing.
  EXPECT_NE(run.output.find(prefix + "speed 10 toggled 1 pressed 1 while drawing no\n"), std::string::npos)
      << run.output;
  // The title bar right of the title text, and every sampled pixel outside
  // the view and below the menu bar as the room drew it.
  EXPECT_NE(run.output.find(prefix + "capture: title yes outside 0 of "), std::string::npos) << run.output;
  if (!HasFailure()) fs::remove_all(dir);
}

}  // namespace
