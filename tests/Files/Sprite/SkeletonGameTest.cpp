// A game written by the game-data writer with a skeleton sprite (format 2,
// its atlas page on a texture page) and a bundled hero.json/hero.atlas pair
// the game adds with sprite_add, played headless by runner_skeleton_game,
// the runner program linked with its compiled code (skeleton_game/). What
// sprite_get_info says of both, and the added pair's size, must equal the
// golden trace. Regenerate it after a deliberate change:
//   SKELETON_GAME_UPDATE=1 build/asan/tests/Files/Sprite/test_sprite --gtest_filter='SkeletonGame.*'
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "Files/Sprite/Sprite.h"
#include "ImageEncoders.h"
#include "tests/Files/Sprite/skeleton_game/SkeletonGame.h"
#include "tests/common/RunnerProcess.h"
#include "tools/gamedata/GameDataWriter.h"
#include "tools/gamedata/ObjectWriter.h"
#include "tools/gamedata/RoomWriter.h"
#include "tools/gamedata/SkeletonWriter.h"
#include "tools/gamedata/SmallGame.h"
#include "tools/gamedata/SpriteWriter.h"

namespace {

namespace fs = std::filesystem;
namespace sg = skeleton_game;

const std::string kGolden = std::string(RUNNER_TEST_DATA_DIR) + "/sprite/skeleton_game_trace.txt";

std::vector<uint8_t> Picture() {
  const Bytes png = EncodeRGBAPNG(Image{40, 20, Bytes(40 * 20 * 4, 0xFF)});
  return {png.begin(), png.end()};
}

std::vector<uint8_t> WriteSkeletonGame() {
  gamedata::GameDataWriter writer;
  gamedata::WriteHeader(writer, gamedata::GameHeader("SkeletonGame", "Skeleton Game", 320, 240, 1));
  gamedata::WriteCompiledCodeNames(writer, sg::kCodeNames);
  const std::vector<gamedata::Label> entries =
      gamedata::WriteOnePage(writer, {gamedata::WholeEntry(0, 0, 40, 20)}, 40, 20, Picture());
  const gamedata::SkeletonFileSpec files = gamedata::OneRegionSkeleton("hero", 40, 20);
  gamedata::SkeletonPayloadSpec payload;
  payload.format = 2;
  payload.json = gamedata::SkeletonJsonText(files);
  payload.atlas = gamedata::SkeletonAtlasText(files);
  payload.pages = {{40, 20, 4}};
  gamedata::SpriteSpec skeleton;
  skeleton.name = "spr_hero";
  skeleton.version = 1;
  skeleton.kind = SPRITE_KIND_SKELETON;
  skeleton.atlasEntries = {0};
  skeleton.kindData = gamedata::SkeletonPayload(payload);
  gamedata::WriteSprites(writer, {skeleton}, entries);
  gamedata::ObjectSpec probe;
  probe.name = "obj_skeleton_probe";
  probe.events = {{0, 0, sg::kProbeCreate}, {3, 0, sg::kProbeStep}};
  gamedata::ObjectListSpec objects;
  objects.objects = {probe};
  gamedata::WriteObjects(writer, objects, 15);
  gamedata::RoomSpec room;
  room.name = "rm_skeleton";
  room.width = 320;
  room.height = 240;
  gamedata::RoomInstanceSpec placed;
  placed.id = 100001;
  placed.objectIndex = 0;
  room.instances = {placed};
  room.creationOrder = {100001};
  room.layers = {gamedata::InstanceLayer(1, 0, {100001}), gamedata::ColourLayer(2, 1000, 0xFF000000)};
  gamedata::RoomListSpec rooms;
  rooms.rooms = {room};
  gamedata::WriteRooms(writer, rooms);
  return gamedata::FinishGame(writer);
}

void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

TEST(SkeletonGame, TheTracedSkeletonsMatchTheGoldenTrace) {
  const fs::path dir = fs::temp_directory_path() / ("skeleton_game_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "data");
  ASSERT_TRUE(gamedata::WriteFile((dir / "game.ios").string(), WriteSkeletonGame()));
  // The pair the game adds, bundled beside the game with its page picture.
  const gamedata::SkeletonFileSpec files = gamedata::OneRegionSkeleton("hero", 40, 20);
  WriteText(dir / "hero.json", gamedata::SkeletonJsonText(files));
  WriteText(dir / "hero.atlas", gamedata::SkeletonAtlasText(files));
  const std::vector<uint8_t> picture = Picture();
  WriteText(dir / "hero.png", std::string(picture.begin(), picture.end()));
  const runner_test::RunResult run = runner_test::PlayHeadless(
      RUNNER_SKELETON_GAME_EXE, (dir / "game.ios").string(), (dir / "data").string());
  EXPECT_EQ(run.exitCode, 0) << run.output;
  std::string trace;
  std::istringstream lines(run.output);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind(sg::kPrefix, 0) == 0) trace += line + "\n";
  EXPECT_NE(trace.find(std::string(sg::kPrefix) + "added size 40 x 20\n"), std::string::npos) << run.output;
  if (std::getenv("SKELETON_GAME_UPDATE") != nullptr) WriteText(kGolden, trace);
  std::ifstream golden(kGolden, std::ios::binary);
  const std::string expected{std::istreambuf_iterator<char>(golden), std::istreambuf_iterator<char>()};
  EXPECT_EQ(trace, expected) << run.output;
  if (!HasFailure()) fs::remove_all(dir);
}

}  // namespace
