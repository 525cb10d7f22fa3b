// A two-room game written by the game-data writer and played headless by the
// runner program linked with its compiled code (game/): a persistent system
// streams on the first room's layer "Fx" and follows the name to the second
// room's "FX"; a non-persistent one ends with the first room.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/Files/Particle/game/ParticleGame.h"
#include "tests/common/RunnerProcess.h"
#include "tools/gamedata/GameDataWriter.h"
#include "tools/gamedata/ObjectWriter.h"
#include "tools/gamedata/RoomWriter.h"
#include "tools/gamedata/SmallGame.h"

namespace {

namespace fs = std::filesystem;
using namespace particle_game;

gamedata::LayerSpec NamedLayer(const char* name, int id, int depth) {
  gamedata::LayerSpec layer = gamedata::AssetLayer(id, depth, {});
  layer.name = name;
  return layer;
}

std::vector<uint8_t> WriteParticleGame() {
  gamedata::GameDataWriter writer;
  gamedata::WriteHeader(writer, gamedata::GameHeader("ParticleGame", "Particle Game", 320, 240, 2));
  gamedata::WriteCompiledCodeNames(writer, kCodeNames);
  gamedata::ObjectSpec probe;
  probe.name = "obj_probe";
  probe.persistent = true;
  probe.events = {{3, 0, kProbeStep}};
  gamedata::ObjectListSpec objects;
  objects.objects = {probe};
  gamedata::WriteObjects(writer, objects, 15);

  gamedata::RoomSpec first;
  first.name = "rm_first";
  first.width = 320;
  first.height = 240;
  first.creationCode = kFirstRoomCode;
  gamedata::RoomInstanceSpec placed;
  placed.id = 100001;
  placed.objectIndex = 0;
  first.instances = {placed};
  first.creationOrder = {100001};
  first.layers = {gamedata::InstanceLayer(1, 0, {100001}), NamedLayer("Fx", 2, 200)};
  gamedata::RoomSpec second;
  second.name = "rm_second";
  second.width = 320;
  second.height = 240;
  second.creationCode = kSecondRoomCode;
  second.layers = {gamedata::InstanceLayer(11, 0, {}), NamedLayer("FX", 12, 100)};
  gamedata::RoomListSpec rooms;
  rooms.rooms = {first, second};
  gamedata::WriteRooms(writer, rooms);
  return gamedata::FinishGame(writer);
}

TEST(ParticleGame, APersistentSystemFollowsItsLayerNameIntoTheNextRoomWithItsParticles) {
  const fs::path dir = fs::temp_directory_path() / ("particle_game_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "data");
  ASSERT_TRUE(gamedata::WriteFile((dir / "game.ios").string(), WriteParticleGame()));
  const std::string command = "env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy XDG_DATA_HOME='" +
                              (dir / "data").string() + "' " + RUNNER_PARTICLES_EXE + " -game '" +
                              (dir / "game.ios").string() + "' -runTest -headless";
  const runner_test::RunResult run = runner_test::RunProgram(command, "", 120);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const std::string prefix = kPrefix;
  for (const std::string& line : {
           prefix + "room start: layer Fx depth 200 count 0 oldest -1 other 1\n",
           // 30 live: the oldest made 29 updates ago has moved 58 pixels.
           prefix + "before room_goto: layer Fx depth 200 count 30 oldest 58 other 1\n",
           prefix + "second room: layer FX depth 100 count 30 oldest 58 other 0\n",
       })
    EXPECT_NE(run.output.find(line), std::string::npos) << line << "in:\n" << run.output;
  if (!HasFailure()) fs::remove_all(dir);
}

}  // namespace
