// A game written by the game-data writer with two skeleton sprites (format
// 2, their atlas page on a texture page) and a bundled hero.json/hero.atlas
// pair the game adds with sprite_add, played headless for sixty steps by
// runner_skeleton_game, the runner program linked with its compiled code
// (skeleton_game/). What sprite_get_info says of the sprites, the added
// pair's size, the hero's animation events with their event_data, the
// probe's place_meeting answers about the hero's bounding-box triangle and
// the drawn frame's colours at the hero's bones must equal the golden trace. Regenerate it after a deliberate
// change:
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

// The hero: a red 40 x 20 body on the root, a green 10 x 10 hand on the
// arm bone 30 to the right, a bounding-box triangle over the body's
// lower-left half, and a half-second looping walk whose key at 0.25 s fires
// the event "step". The sprite plays 30 frames a second in a 60-step game
// second, so a loop takes 30 steps and sixty steps hold two keys.
const char* const kHeroJson = R"({
  "skeleton": {"spine": "4.0"},
  "bones": [{"name": "root"}, {"name": "arm", "parent": "root", "x": 30}],
  "slots": [{"name": "body", "bone": "root", "attachment": "body", "color": "ff0000ff"},
            {"name": "hand", "bone": "arm", "attachment": "hand", "color": "00ff00ff"},
            {"name": "hit", "bone": "root", "attachment": "hit"}],
  "skins": [{"name": "default", "attachments": {
    "body": {"body": {"width": 40, "height": 20}},
    "hand": {"hand": {"path": "body", "width": 10, "height": 10}},
    "hit": {"hit": {"type": "boundingbox", "vertexCount": 3, "vertices": [-20, -10, 20, -10, -20, 10]}}}}],
  "events": {"step": {"int": 7, "float": 0.25, "string": "stride"}},
  "animations": {"walk": {
    "bones": {"arm": {"rotate": [{"time": 0, "value": 0}, {"time": 0.5, "value": 0}]}},
    "events": [{"time": 0.25, "name": "step"}]}}
})";

// The probe's pin: a 4 x 4 bounding box and nothing drawn.
const char* const kPinJson = R"({
  "skeleton": {"spine": "4.0"},
  "bones": [{"name": "root"}],
  "slots": [{"name": "hit", "bone": "root", "attachment": "hit"}],
  "skins": [{"name": "default", "attachments": {
    "hit": {"hit": {"type": "boundingbox", "vertexCount": 4, "vertices": [-2, -2, 2, -2, 2, 2, -2, 2]}}}}]
})";

gamedata::SpriteSpec SkeletonSprite(const char* name, const std::string& json) {
  const gamedata::SkeletonFileSpec files = gamedata::OneRegionSkeleton("hero", 40, 20);
  gamedata::SkeletonPayloadSpec payload;
  payload.format = 2;
  payload.json = json;
  payload.atlas = gamedata::SkeletonAtlasText(files);
  payload.pages = {{40, 20, 4}};
  gamedata::SpriteSpec sprite;
  sprite.name = name;
  sprite.version = 1;
  sprite.kind = SPRITE_KIND_SKELETON;
  sprite.collisionKind = COLLISION_KIND_SKELETON;
  sprite.atlasEntries = {0};
  sprite.kindData = gamedata::SkeletonPayload(payload);
  return sprite;
}

std::vector<uint8_t> WriteSkeletonGame() {
  gamedata::GameDataWriter writer;
  gamedata::WriteHeader(writer, gamedata::GameHeader("SkeletonGame", "Skeleton Game", 320, 240, 1));
  gamedata::WriteCompiledCodeNames(writer, sg::kCodeNames);
  const std::vector<gamedata::Label> entries =
      gamedata::WriteOnePage(writer, {gamedata::WholeEntry(0, 0, 40, 20)}, 40, 20, Picture());
  gamedata::WriteSprites(writer, {SkeletonSprite("spr_hero", kHeroJson), SkeletonSprite("spr_pin", kPinJson)},
                         entries);
  gamedata::ObjectSpec probe;
  probe.name = "obj_skeleton_probe";
  probe.spriteIndex = 1;
  probe.events = {{0, 0, sg::kProbeCreate}, {3, 0, sg::kProbeStep}};
  gamedata::ObjectSpec hero;
  hero.name = "obj_skeleton_hero";
  hero.spriteIndex = 0;
  hero.events = {{7, 59, sg::kHeroAnimationEvent}, {8, 64, sg::kHeroDrawGui}};
  gamedata::ObjectListSpec objects;
  objects.objects = {probe, hero};
  gamedata::WriteObjects(writer, objects, 15);
  gamedata::RoomSpec room;
  room.name = "rm_skeleton";
  room.width = 320;
  room.height = 240;
  gamedata::RoomInstanceSpec placedProbe;
  placedProbe.id = 100001;
  placedProbe.objectIndex = 0;
  placedProbe.x = 20;
  placedProbe.y = 20;
  gamedata::RoomInstanceSpec placedHero;
  placedHero.id = 100002;
  placedHero.objectIndex = 1;
  placedHero.x = sg::kHeroX;
  placedHero.y = sg::kHeroY;
  room.instances = {placedProbe, placedHero};
  room.creationOrder = {100001, 100002};
  room.layers = {gamedata::InstanceLayer(1, 0, {100001, 100002}), gamedata::ColourLayer(2, 1000, 0xFF000000)};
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
