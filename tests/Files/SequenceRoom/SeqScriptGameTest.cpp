// A writer-made game whose code builds a sequence from nothing through the
// script properties (seq_script_game/), played headless by the runner
// program linked with that code: the instance's first node is the graphic
// track's, a node override moves the drawn sprite while paused, and a key
// edited by the script moves it at the next step after play.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Files/Graphics/ImageWriters.h"
#include "tests/Files/SequenceRoom/seq_script_game/SeqScriptGame.h"
#include "tests/common/RunnerProcess.h"
#include "tools/gamedata/GameDataWriter.h"
#include "tools/gamedata/ObjectWriter.h"
#include "tools/gamedata/RoomWriter.h"
#include "tools/gamedata/SmallGame.h"

namespace seq_script_game {
namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> RedPng() {
  std::vector<uint32_t> pixels(16 * 16, 0xFF0000FFu);
  std::vector<uint8_t> png;
  PNG_Encode32(png, pixels.data(), 16, 16);
  return png;
}

std::vector<uint8_t> WriteSeqScriptGame() {
  gamedata::GameDataWriter writer;
  gamedata::WriteHeader(writer, gamedata::GameHeader("SeqScriptGame", "Seq Script Game", kWidth, kHeight, 1));
  gamedata::WriteCompiledCodeNames(writer, kCodeNames);
  const std::vector<gamedata::Label> entries =
      gamedata::WriteOnePage(writer, {gamedata::WholeEntry(0, 0, 16, 16)}, 16, 16, RedPng());
  gamedata::WriteSprites(writer, {gamedata::OneFrameSprite("spr_red", 16, 16, 0)}, entries);
  gamedata::ObjectSpec probe;
  probe.name = "obj_seq_script";
  probe.events = {{3, 0, kProbeStep}, {8, 64, kProbeGui}};
  gamedata::ObjectListSpec objects;
  objects.objects = {probe};
  gamedata::WriteObjects(writer, objects, 15);
  gamedata::WriteSequences(writer, {});

  gamedata::RoomSpec room;
  room.name = "rm_seq_script";
  room.width = kWidth;
  room.height = kHeight;
  room.speed = 60;
  gamedata::RoomInstanceSpec placed;
  placed.id = 100001;
  placed.objectIndex = 0;
  room.instances = {placed};
  room.creationOrder = {100001};
  room.layers = {gamedata::InstanceLayer(1, 0, {100001}), gamedata::AssetLayer(kLayerId, 100, {}),
                 gamedata::ColourLayer(3, 1000, kBackground)};
  gamedata::RoomListSpec rooms;
  rooms.rooms = {room};
  gamedata::WriteRooms(writer, rooms);
  return gamedata::FinishGame(writer);
}

TEST(SeqScriptGame, AScriptBuiltSequencePlaysAndTakesNodeAndKeyEdits) {
  const fs::path dir = fs::temp_directory_path() / ("seq_script_game_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "data");
  ASSERT_TRUE(gamedata::WriteFile((dir / "game.ios").string(), WriteSeqScriptGame()));
  const runner_test::RunResult run = runner_test::PlayHeadless(
      RUNNER_SEQUENCE_SCRIPT_GAME_EXE, (dir / "game.ios").string(), (dir / "data").string());
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const std::string prefix = kPrefix;
  auto has = [&](const std::string& line) { return run.output.find(prefix + line) != std::string::npos; };
  EXPECT_TRUE(has("first node's track is the track: yes\n")) << run.output;
  int element = -1, first = -2, second = -3;
  const size_t at = run.output.find(prefix + "element ");
  ASSERT_NE(at, std::string::npos) << run.output;
  ASSERT_EQ(std::sscanf(run.output.c_str() + at, "seqscript: element %d", &element), 1);
  const size_t ids = run.output.find(prefix + "elementID ");
  ASSERT_NE(ids, std::string::npos) << run.output;
  ASSERT_EQ(std::sscanf(run.output.c_str() + ids, "seqscript: elementID %d %d", &first, &second), 2);
  EXPECT_EQ(first, element);
  EXPECT_EQ(second, element);

  const uint32_t background = kBackground & 0xFFFFFFu;
  char line[64];
  const struct {
    int step, x, y;
    uint32_t colour;
  } pixels[] = {
      // Paused with the node at x 40: the sprite stands at (140, 50).
      {kFirstReadStep, 148, 58, 0x0000FFu},
      {kFirstReadStep, 108, 58, background},
      // The key's x 80 after play: the sprite stands at (180, 50).
      {kSecondReadStep, 188, 58, 0x0000FFu},
      {kSecondReadStep, 148, 58, background},
  };
  for (const auto& p : pixels) {
    std::snprintf(line, sizeof line, "step %d (%d, %d) %06x\n", p.step, p.x, p.y, p.colour);
    EXPECT_TRUE(has(line)) << line << run.output;
  }
  if (!HasFailure()) fs::remove_all(dir);
}

}  // namespace
}  // namespace seq_script_game
