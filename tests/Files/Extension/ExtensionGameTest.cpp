// A game written by the game-data writer whose EXTN chunk names the suite's
// library, copied into the game's folder, played headless by the runner
// program linked with the game's compiled code (game/) for ten steps.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/Files/Extension/game/ExtensionGame.h"
#include "tests/common/RunnerProcess.h"
#include "tools/gamedata/ExtensionWriter.h"
#include "tools/gamedata/GameDataWriter.h"
#include "tools/gamedata/ObjectWriter.h"
#include "tools/gamedata/RoomWriter.h"
#include "tools/gamedata/SmallGame.h"

namespace {

namespace fs = std::filesystem;
using namespace extension_game;

gamedata::ExtensionFunctionSpec Function(const char* name, int id, const char* external,
                                         std::vector<int32_t> kinds = {}, int result = 2) {
  gamedata::ExtensionFunctionSpec f;
  f.name = name;
  f.id = id;
  f.externalName = external;
  f.argumentCount = int32_t(kinds.size());
  f.argumentKinds = kinds;
  f.resultKind = result;
  return f;
}

std::vector<uint8_t> WriteExtensionGame(const std::string& library, const char* init = "native_init") {
  gamedata::GameDataWriter writer;
  gamedata::WriteHeader(writer, gamedata::GameHeader("ExtensionGame", "Extension Game", 320, 240, 1));
  gamedata::ExtensionPackageSpec package;
  package.folder = "Native";
  package.name = "Native";
  package.version = "1.0.0";
  gamedata::ExtensionFileSpec file;
  file.fileName = library;
  file.initFunction = init;
  file.finalFunction = "native_final";
  file.functions = {Function("native_init", 0, "ext_package_init"),
                    Function("native_final", 1, "ext_package_final"),
                    Function("native_inits", 2, "ext_package_inits"),
                    Function("native_finals", 3, "ext_package_finals"),
                    Function("native_entry_calls", 4, "ext_init_entry_calls"),
                    Function("native_table_size", 5, "ext_table_size"),
                    Function("native_join", 6, "ext_join", {2, 1}, 1),
                    Function("native_add", 7, "ext_add", {2, 2})};
  package.files = {file};
  gamedata::WriteExtensions(writer, {package});
  gamedata::WriteCompiledCodeNames(writer, kCodeNames);
  gamedata::ObjectSpec probe;
  probe.name = "obj_probe";
  probe.events = {{3, 0, kProbeStep}};
  gamedata::ObjectListSpec objects;
  objects.objects = {probe};
  gamedata::WriteObjects(writer, objects, 15);
  gamedata::RoomSpec room;
  room.name = "rm_extension";
  room.width = 320;
  room.height = 240;
  room.creationCode = kRoomCode;
  gamedata::RoomInstanceSpec placed;
  placed.id = 100001;
  placed.objectIndex = 0;
  room.instances = {placed};
  room.creationOrder = {100001};
  room.layers = {gamedata::InstanceLayer(1, 0, {100001})};
  gamedata::RoomListSpec rooms;
  rooms.rooms = {room};
  gamedata::WriteRooms(writer, rooms);
  return gamedata::FinishGame(writer);
}

// Writes the game beside a copy of the library and plays it.
runner_test::RunResult Play(const fs::path& dir, const char* init) {
  fs::create_directories(dir);
  const fs::path library = fs::path(EXTENSION_TEST_LIBRARY);
  fs::copy_file(library, dir / library.filename(), fs::copy_options::overwrite_existing);
  EXPECT_TRUE(gamedata::WriteFile((dir / "game.ios").string(),
                                  WriteExtensionGame(library.filename().string(), init)));
  return runner_test::PlayHeadless(RUNNER_EXTENSIONS_EXE, (dir / "game.ios").string(),
                                   (dir / "data").string());
}

TEST(ExtensionGame, ThePackagesLibraryServesTheGameFromStartToEnd) {
  const fs::path dir = fs::temp_directory_path() / ("extension_game_" + std::to_string(getpid()));
  const runner_test::RunResult run = Play(dir, "native_init");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const std::string prefix = kPrefix;
  // In this order: the package's init function before the first room, the
  // room's calls (the library's entry called once with the 800-byte table),
  // the tenth step, the final function at the game's end.
  size_t at = 0;
  for (const std::string& line : {
           prefix + "package init 1\n",
           prefix + "room: entry calls 1 table 800 inits 1 finals 0\n",
           prefix + "join \"ab2.5\" add 5\n",
           prefix + "external \"ab2.5\"\n",
           prefix + "step 10\n",
           prefix + "package final 1\n",
       }) {
    const size_t found = run.output.find(line, at);
    EXPECT_NE(found, std::string::npos) << line << "in order in:\n" << run.output;
    if (found != std::string::npos) at = found + line.size();
  }
  if (!HasFailure()) fs::remove_all(dir);
}

// An include whose init function is neither a script nor a function of its
// package stops the start with the error: no room starts.
TEST(ExtensionGame, AnUnknownInitFunctionStopsTheStart) {
  const fs::path dir = fs::temp_directory_path() / ("extension_game_stop_" + std::to_string(getpid()));
  const runner_test::RunResult run = Play(dir, "nowhere");
  EXPECT_NE(run.output.find("Could not locate initialization function nowhere"), std::string::npos)
      << run.output;
  EXPECT_EQ(run.output.find(std::string(kPrefix) + "room:"), std::string::npos) << run.output;
  if (!HasFailure()) fs::remove_all(dir);
}

}  // namespace
