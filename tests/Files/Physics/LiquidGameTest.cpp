// A physics room written by the game-data writer and played headless by the
// runner program linked with its compiled code (game/): a circle group of
// liquid particles falls onto a static ground, is counted and read through a
// buffer after 300 steps, and the frame that stamped the red sprite at every
// particle is read back from the application surface.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/Files/Physics/game/LiquidGame.h"
#include "tests/common/RunnerProcess.h"
#include "tools/gameart/PngWrite.h"
#include "tools/gamedata/GameDataWriter.h"
#include "tools/gamedata/ObjectWriter.h"
#include "tools/gamedata/RoomWriter.h"
#include "tools/gamedata/SmallGame.h"
#include "tools/gamedata/SpriteWriter.h"

namespace {

namespace fs = std::filesystem;
using namespace liquid_game;

std::vector<uint8_t> WriteLiquidGame() {
  gamedata::GameDataWriter writer;
  gamedata::WriteHeader(writer, gamedata::GameHeader("LiquidGame", "Liquid Game", kWidth, kHeight, 1));
  gamedata::WriteCompiledCodeNames(writer, kCodeNames);
  gameart::Canvas page(4, 4);
  page.FillRect(0, 0, 4, 4, 0xFF0000);
  const std::vector<gamedata::Label> entries =
      gamedata::WriteOnePage(writer, {gamedata::WholeEntry(0, 0, 4, 4)}, 4, 4, gameart::EncodePng(page));
  gamedata::SpriteSpec sprite = gamedata::OneFrameSprite("spr_red", 4, 4, 0);
  sprite.xorigin = sprite.yorigin = 2;
  gamedata::WriteSprites(writer, {sprite}, entries);

  gamedata::ObjectSpec probe;
  probe.name = "obj_probe";
  probe.events = {{3, 0, kProbeStep}, {8, 0, kProbeDraw}, {8, 64, kProbeDrawGui}};
  // A static 3200 × 20 px box centred 10 px below the ground top, not drawn:
  // wide enough that the spreading liquid stays on it.
  gamedata::ObjectSpec ground;
  ground.name = "obj_ground";
  ground.spriteIndex = 0;
  ground.visible = false;
  ground.usesPhysics = true;
  ground.shape = 1;
  ground.density = 0;
  ground.points = {{-1600, -10}, {1600, -10}, {1600, 10}, {-1600, 10}};
  gamedata::ObjectListSpec objects;
  objects.objects = {probe, ground};
  gamedata::WriteObjects(writer, objects, 15);

  gamedata::RoomSpec room;
  room.name = "rm_liquid";
  room.width = kWidth;
  room.height = kHeight;
  room.speed = 60;
  room.creationCode = kRoomCreate;
  room.physics = true;
  room.gravityX = 0;
  room.gravityY = 10;
  room.pixToMeters = 0.1f;
  gamedata::RoomInstanceSpec placedProbe;
  placedProbe.id = 100001;
  placedProbe.objectIndex = 0;
  gamedata::RoomInstanceSpec placedGround;
  placedGround.id = 100002;
  placedGround.objectIndex = 1;
  placedGround.x = 320;
  placedGround.y = kGroundTop + 10;
  room.instances = {placedProbe, placedGround};
  room.creationOrder = {100001, 100002};
  room.layers = {gamedata::InstanceLayer(1, 0, {100001, 100002}), gamedata::ColourLayer(2, 1000, 0xFF000000)};
  gamedata::RoomListSpec rooms;
  rooms.rooms = {room};
  gamedata::WriteRooms(writer, rooms);
  return gamedata::FinishGame(writer);
}

TEST(LiquidGame, ParticlesRestOnTheGroundAndAreStampedRed) {
  const fs::path dir = fs::temp_directory_path() / ("liquid_game_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "data");
  ASSERT_TRUE(gamedata::WriteFile((dir / "game.ios").string(), WriteLiquidGame()));
  const runner_test::RunResult run =
      runner_test::PlayHeadless(RUNNER_LIQUID_EXE, (dir / "game.ios").string(), (dir / "data").string(), 180);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const std::string prefix = kPrefix;
  int created = 0, counted = 0, after = 0, above = 0, red = 0, checked = 0, below = 0;
  size_t at = run.output.find(prefix + "created ");
  ASSERT_NE(at, std::string::npos) << run.output;
  ASSERT_EQ(std::sscanf(run.output.c_str() + at + prefix.size(), "created %d", &created), 1);
  at = run.output.find(prefix + "count ");
  ASSERT_NE(at, std::string::npos) << run.output;
  ASSERT_EQ(std::sscanf(run.output.c_str() + at + prefix.size(), "count %d after %d above %d", &counted,
                        &after, &above),
            3);
  at = run.output.find(prefix + "red ");
  ASSERT_NE(at, std::string::npos) << run.output;
  ASSERT_EQ(
      std::sscanf(run.output.c_str() + at + prefix.size(), "red %d of %d below %d", &red, &checked, &below),
      3);
  // A circle of 30 px filled on a 4.5 px grid.
  EXPECT_GT(created, 100);
  EXPECT_EQ(after, created) << "the count is unchanged";
  EXPECT_EQ(above, after) << "every particle above the ground top\n" << run.output;
  EXPECT_EQ(checked, 10);
  EXPECT_EQ(red, 10) << run.output;
  EXPECT_EQ(below, 0) << "nothing drawn below the ground top";
  if (!HasFailure()) fs::remove_all(dir);
}

}  // namespace
