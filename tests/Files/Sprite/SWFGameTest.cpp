// A game written by the game-data writer and played headless by runner_swf,
// the runner program linked with its compiled code (game/): a two-frame SWF
// sprite (a clip over solid, gradient and PNG bitmap fills, and a fringed
// fill), a vector sprite, and a ".qjs" file the game copies into its save
// area and adds with sprite_add. The frame of step 3 is read back at named
// points.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "ImageEncoders.h"
#include "SWFTestSupport.h"
#include "tests/Files/Sprite/game/SWFGame.h"
#include "tests/common/RunnerProcess.h"
#include "tools/gamedata/GameDataWriter.h"
#include "tools/gamedata/ObjectWriter.h"
#include "tools/gamedata/RoomWriter.h"
#include "tools/gamedata/SWFWriter.h"
#include "tools/gamedata/SmallGame.h"
#include "tools/gamedata/SpriteWriter.h"

namespace {

using swf_test::Rect;
using swf_test::Shape;

namespace fs = std::filesystem;
using namespace swf_game;
using swf_test::Place;

// Frame 0 a blue square; frame 1 a clip (0..100 x 0..60) over a red bar
// reaching past it to 120, a red-to-green gradient and a blue/yellow PNG,
// and below the clip a white bar whose right edge has a fringe.
std::vector<uint8_t> SWFBlock() {
  gamedata::SWFSpec spec;
  spec.version = 6;
  gamedata::SWFItemSpec bitmap;
  bitmap.kind = 2;
  bitmap.id = 50;
  bitmap.bitmap.type = 3;
  const Bytes png = EncodeRGBAPNG(Image{2, 1, Bytes{0, 0, 255, 255, 255, 255, 0, 255}});
  bitmap.bitmap.data1.assign(png.begin(), png.end());
  gamedata::SWFFillSpec gradient = gamedata::GradientFill(0, {{0, 0xFF0000FF}, {255, 0xFF00FF00}});
  gradient.matrix.sx = 32768.0f / 2000.0f;  // 0..100 pixels across the gradient square
  gradient.matrix.tx = -16384.0f;
  gamedata::SWFFillSpec picture = gamedata::BitmapFill(50, 1);
  picture.matrix.sx = picture.matrix.sy = 2.0f / 2000.0f;  // 2 texels over 100 pixels
  gamedata::SWFSubShapeSpec fringed = Rect(0, 80, 100, 90);
  fringed.fillAAEdges = {1, 2};
  fringed.fillAANormals = {0, 0, 1, 0, 1, 0, 0, 0};
  spec.items = {bitmap,
                Shape(1, gamedata::SolidFill(0xFFFFFFFF), Rect(0, 0, 100, 60)),
                Shape(2, gamedata::SolidFill(0xFF0000FF), Rect(0, 0, 120, 20)),
                Shape(3, gradient, Rect(0, 20, 100, 40)),
                Shape(4, picture, Rect(0, 40, 100, 60)),
                Shape(5, gamedata::SolidFill(0xFFFFFFFF), fringed),
                Shape(6, gamedata::SolidFill(0xFFFF0000), Rect(0, 0, 50, 50))};
  spec.bounds[1] = 120 * 20;
  spec.bounds[3] = 90 * 20;
  spec.frames = {{{Place(6, 1)}, {}},
                 {{Place(1, 1, 4), Place(2, 2), Place(3, 3), Place(4, 4), Place(5, 5)}, {}}};
  return gamedata::WriteSWFBlock(spec);
}

std::vector<uint8_t> VectorBlock(uint32_t colour) {
  gamedata::VectorSpec spec;
  spec.shape.bounds[1] = spec.shape.bounds[3] = 20;
  spec.shape.groups.resize(1);
  spec.shape.groups[0].fills = {gamedata::SolidFill(colour)};
  spec.shape.groups[0].subshapes = {swf_test::Square(20)};
  return gamedata::WriteVectorBlock(spec);
}

std::vector<uint8_t> AddedBlock() {
  gamedata::SWFSpec spec;
  spec.items = {Shape(1, gamedata::SolidFill(0xFFFF0000), Rect(0, 0, 20, 20))};
  spec.bounds[1] = spec.bounds[3] = 400;
  spec.frames = {{{Place(0, 1)}, {}}};
  return gamedata::WriteSWFBlock(spec);
}

std::vector<uint8_t> WriteSWFGame() {
  gamedata::GameDataWriter writer;
  gamedata::WriteHeader(writer, gamedata::GameHeader("SWFGame", "SWF Game", kWidth, kHeight, 1));
  gamedata::WriteCompiledCodeNames(writer, kCodeNames);
  gamedata::SpriteSpec swf;
  swf.name = "spr_swf";
  swf.version = 1;
  swf.kind = 1;
  swf.formatVersion = 6;
  swf.kindData = SWFBlock();
  gamedata::SpriteSpec vector;
  vector.name = "spr_vector";
  vector.version = 1;
  vector.kind = 3;
  vector.formatVersion = 0;
  vector.kindData = VectorBlock(0xFF00FF00);
  gamedata::WriteSprites(writer, {swf, vector}, {});
  gamedata::ObjectSpec probe;
  probe.name = "obj_swf_probe";
  probe.events = {{0, 0, kProbeCreate}, {8, 0, kProbeDraw}, {8, 64, kProbeDrawGui}};
  gamedata::ObjectListSpec objects;
  objects.objects = {probe};
  gamedata::WriteObjects(writer, objects, 15);
  gamedata::RoomSpec room;
  room.name = "rm_swf";
  room.width = kWidth;
  room.height = kHeight;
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

// The printed pixels by point name (0xAABBGGRR).
std::map<std::string, unsigned> Pixels(const std::string& output) {
  std::map<std::string, unsigned> pixels;
  const std::string prefix = kPrefix;
  for (const NamedPoint& p : kPoints) {
    const std::string key = prefix + p.name + " ";
    const size_t at = output.find(key);
    unsigned value = 0;
    if (at != std::string::npos && std::sscanf(output.c_str() + at + key.size(), "%x", &value) == 1)
      pixels[p.name] = value;
  }
  return pixels;
}

int Channel(unsigned pixel, int k) { return int(pixel >> (8 * k) & 0xFF); }

// Within four steps a channel of the colour (0xBBGGRR): fills drawn at alpha
// 254 over black lose a step or two more.
bool Near(unsigned pixel, unsigned rgb) {
  for (int k = 0; k < 3; ++k)
    if (std::abs(Channel(pixel, k) - Channel(rgb, k)) > 4) return false;
  return true;
}

TEST(SWFGame, FillsClipsAndTheFringeReachTheApplicationSurface) {
  const fs::path dir = fs::temp_directory_path() / ("swf_game_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "data");
  ASSERT_TRUE(gamedata::WriteFile((dir / "game.ios").string(), WriteSWFGame()));
  ASSERT_TRUE(gamedata::WriteFile((dir / kSeedName).string(), AddedBlock()));
  const runner_test::RunResult run =
      runner_test::PlayHeadless(RUNNER_SWF_EXE, (dir / "game.ios").string(), (dir / "data").string());
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find(std::string(kPrefix) + "copied 1 sprite_add gave 2\n"), std::string::npos)
      << run.output;
  const std::map<std::string, unsigned> px = Pixels(run.output);
  ASSERT_EQ(px.size(), std::size(kPoints)) << run.output;
  EXPECT_TRUE(Near(px.at("solid"), 0x0000FE)) << std::hex << px.at("solid");
  EXPECT_TRUE(Near(px.at("outside_clip"), 0x000000)) << std::hex << px.at("outside_clip");
  EXPECT_GT(Channel(px.at("gradient_start"), 0), 0xE0);
  EXPECT_LT(Channel(px.at("gradient_start"), 1), 0x20);
  EXPECT_GT(Channel(px.at("gradient_end"), 1), 0xE0);
  EXPECT_LT(Channel(px.at("gradient_end"), 0), 0x20);
  EXPECT_TRUE(Near(px.at("bitmap_left"), 0xFF0000)) << std::hex << px.at("bitmap_left");
  EXPECT_TRUE(Near(px.at("bitmap_right"), 0x00FFFF)) << std::hex << px.at("bitmap_right");
  // The fringe pixel: white at part alpha over black; the bar inside is white.
  EXPECT_GT(Channel(px.at("fringe"), 0), 0x20) << std::hex << px.at("fringe");
  EXPECT_LT(Channel(px.at("fringe"), 0), 0xE0) << std::hex << px.at("fringe");
  EXPECT_TRUE(Near(px.at("past_fringe"), 0x000000)) << std::hex << px.at("past_fringe");
  EXPECT_TRUE(Near(px.at("inside_white"), 0xFEFEFE)) << std::hex << px.at("inside_white");
  EXPECT_TRUE(Near(px.at("vector"), 0x00FE00)) << std::hex << px.at("vector");
  EXPECT_TRUE(Near(px.at("added"), 0xFE0000)) << std::hex << px.at("added");
  if (!HasFailure()) fs::remove_all(dir);
}

}  // namespace
