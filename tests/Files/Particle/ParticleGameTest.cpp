// A two-room game written by the game-data writer and played headless by the
// runner program linked with its compiled code (game/): a persistent system
// streams on the first room's layer "Fx" and follows the name to the second
// room's "FX"; a non-persistent one ends with the first room.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/Files/Particle/game/ParticleGame.h"
#include "tests/common/RunnerProcess.h"
#include "tools/gamedata/GameDataWriter.h"
#include "tools/gamedata/ObjectWriter.h"
#include "tools/gamedata/ParticleWriter.h"
#include "tools/gamedata/RoomWriter.h"
#include "tools/gamedata/SmallGame.h"

namespace {

namespace fs = std::filesystem;
using namespace particle_game;

// Starts from an asset layer built with an empty list and then sets the name, so callers need only
// the name, id and depth; note that the id comes before the depth.
gamedata::LayerSpec NamedLayer(const char* name, int id, int depth) {
  gamedata::LayerSpec layer = gamedata::AssetLayer(id, depth, {});
  layer.name = name;
  return layer;
}

// The probe is placed in the first room alone. It is persistent, so it goes along into the second
// room, which has no instances of its own, and can report from there.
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
  // The id 100001 has to agree in three places: the room's instance, its creation order and the id
  // list of its instance layer.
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
  // This layer differs from the first room's in letter case, id and depth. A report of "FX" at
  // depth 100 therefore proves that the system joined this layer, since a copy of the old one
  // would read "Fx" at 200.
  second.layers = {gamedata::InstanceLayer(11, 0, {}), NamedLayer("FX", 12, 100)};
  gamedata::RoomListSpec rooms;
  rooms.rooms = {first, second};
  gamedata::WriteRooms(writer, rooms);
  return gamedata::FinishGame(writer);
}

// A black room whose asset layer holds a particle element naming a
// one-template asset: a burst of one red square of size 0.5 living 100 steps.
std::vector<uint8_t> WriteDrawingGame() {
  gamedata::GameDataWriter writer;
  gamedata::WriteHeader(writer,
                        gamedata::GameHeader("ParticleDraw", "Particle Draw", kDrawWidth, kDrawHeight, 1));
  gamedata::WriteCompiledCodeNames(writer, kCodeNames);
  gamedata::ObjectSpec probe;
  probe.name = "obj_draw_probe";
  probe.events = {{8, 64, kDrawProbeGui}};
  gamedata::ObjectListSpec objects;
  objects.objects = {probe};
  gamedata::WriteObjects(writer, objects, 15);
  gamedata::ParticleTemplateSpec square;
  square.name = "square";
  square.mode = 1;
  square.number = 1;
  square.shape = 2;
  for (float& s : square.size) s = 0.5f;
  // Opaque red with red in the lowest byte, the same order in which the test reads its pixels
  // back.
  for (uint32_t& c : square.colour) c = 0xFF0000FF;
  // Equal bounds leave no room for chance: the life is 100 steps in every run.
  square.lifeMin = square.lifeMax = 100;
  gamedata::WriteParticleTemplates(writer, {square});
  gamedata::ParticleSystemSpec system;
  system.name = "ps_square";
  // Templates are named by their index in the list written just above, so 0 is "square"; the layer
  // element further down names the system "ps_square" by index in the same way.
  system.templates = {0};
  gamedata::WriteParticleSystems(writer, {system});

  gamedata::RoomSpec room;
  room.name = "rm_draw";
  room.width = kDrawWidth;
  room.height = kDrawHeight;
  room.speed = 60;
  gamedata::RoomInstanceSpec placed;
  placed.id = 100001;
  placed.objectIndex = 0;
  room.instances = {placed};
  room.creationOrder = {100001};
  gamedata::LayerSpec assets = NamedLayer("Particles", 2, 100);
  gamedata::LayerParticleSpec element;
  element.name = "particle_square";
  element.systemIndex = 0;
  element.x = kElementX;
  element.y = kElementY;
  assets.particles = {element};
  // The opaque black layer at depth 1000 lies behind the particles at depth 100, which gives the
  // pixel beside the square a known colour.
  room.layers = {gamedata::InstanceLayer(1, 0, {100001}), assets, gamedata::ColourLayer(3, 1000, 0xFF000000)};
  gamedata::RoomListSpec rooms;
  rooms.rooms = {room};
  gamedata::WriteRooms(writer, rooms);
  return gamedata::FinishGame(writer);
}

// Empties the directory before writing, so files left by an earlier run cannot affect this one. A
// failed write is recorded but does not stop the function, so the runner's own output still
// reaches the caller.
runner_test::RunResult Play(const fs::path& dir, const std::vector<uint8_t>& game) {
  fs::remove_all(dir);
  fs::create_directories(dir / "data");
  EXPECT_TRUE(gamedata::WriteFile((dir / "game.ios").string(), game));
  return runner_test::PlayHeadless(RUNNER_PARTICLES_EXE, (dir / "game.ios").string(),
                                   (dir / "data").string());
}

TEST(ParticleGame, AnAssetElementAndABuiltInEffectReachTheApplicationSurface) {
  // The process id in the name keeps test processes running at the same time out of each other's
  // directories.
  const fs::path dir = fs::temp_directory_path() / ("particle_draw_" + std::to_string(getpid()));
  const runner_test::RunResult run = Play(dir, WriteDrawingGame());
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const std::string prefix = kPrefix;
  // Red and black read back as 0xAABBGGRR, give or take one a channel.
  const size_t at = run.output.find(prefix + "element: centre ");
  // This must stop the test: the position is added to a pointer below, and npos would put it
  // outside the string.
  ASSERT_NE(at, std::string::npos) << run.output;
  unsigned centre = 0, right = 0;
  // Reading starts after the prefix, so the format begins at "element:". Both numbers must be read
  // before either is judged.
  ASSERT_EQ(
      std::sscanf(run.output.c_str() + at + prefix.size(), "element: centre %x right %x", &centre, &right),
      2);
  // Compares the three low bytes one by one and ignores alpha. For example 0xFF0100FE passes as
  // red 0x0000FF: the channels differ by 1, 0 and 1. A difference of 2 in one channel fails.
  const auto near = [](unsigned pixel, unsigned rgb) {
    for (int shift = 0; shift < 24; shift += 8) {
      const int a = int(pixel >> shift & 0xFF), b = int(rgb >> shift & 0xFF);
      if (a - b > 1 || b - a > 1) return false;
    }
    return true;
  };
  EXPECT_TRUE(near(centre, 0x0000FF)) << std::hex << centre;
  EXPECT_TRUE(near(right, 0x000000)) << std::hex << right;
  EXPECT_NE(run.output.find(prefix + "effect: green near yes changed far 0\n"), std::string::npos)
      << run.output;
  // After a failure the game file and the data directory stay on disk for a closer look.
  if (!HasFailure()) fs::remove_all(dir);
}

TEST(ParticleGame, APersistentSystemFollowsItsLayerNameIntoTheNextRoomWithItsParticles) {
  const fs::path dir = fs::temp_directory_path() / ("particle_game_" + std::to_string(getpid()));
  const runner_test::RunResult run = Play(dir, WriteParticleGame());
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const std::string prefix = kPrefix;
  // Each expected line carries its newline, so the last number is matched whole: "other 1" would
  // otherwise also be found in "other 10". The last two lines share count 30 and oldest 58, which
  // shows that the particles crossed the room change without being lost or updated on the way,
  // while "other" drops from 1 to 0.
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
