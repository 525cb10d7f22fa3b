// A game whose only texture page is a legacy PowerVR file, played headless by
// the runner program linked with its compiled code (pvr_game/): the page is
// decoded by the platform's upload, and the frame shows the picture's texels
// exactly where the sprite stands.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "Files/Graphics/ImageDecode.h"
#include "tests/common/RunnerProcess.h"
#include "tests/desktop/pvr_game/PVRGame.h"
#include "tools/gamedata/GameDataWriter.h"
#include "tools/gamedata/ObjectWriter.h"
#include "tools/gamedata/RoomWriter.h"
#include "tools/gamedata/SmallGame.h"

namespace {

namespace fs = std::filesystem;
using namespace pvr_game;

std::vector<uint8_t> ReadFixture(const std::string& name) {
  std::ifstream file(std::string(RUNNER_TEST_DATA_DIR) + "/graphics/pvrtc/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// One black room: the picture (its sprite the page's whole 64 x 64 entry)
// and the probe, both placed.
std::vector<uint8_t> WritePVRGame(std::vector<uint8_t> page) {
  gamedata::GameDataWriter writer;
  gamedata::WriteHeader(writer, gamedata::GameHeader("PVRGame", "PVR Game", kRoomSide, kRoomSide, 1));
  gamedata::WriteCompiledCodeNames(writer, kCodeNames);
  const std::vector<gamedata::Label> entries =
      gamedata::WriteOnePage(writer, {gamedata::WholeEntry(0, 0, kPictureSide, kPictureSide)}, kPictureSide,
                             kPictureSide, std::move(page));
  gamedata::WriteSprites(writer, {gamedata::OneFrameSprite("spr_picture", kPictureSide, kPictureSide, 0)},
                         entries);
  gamedata::ObjectSpec picture;
  picture.name = "obj_picture";
  picture.spriteIndex = 0;
  picture.events = {{8, 0, kPictureDraw}};
  gamedata::ObjectSpec probe;
  probe.name = "obj_pvr_probe";
  probe.events = {{8, 64, kProbeGui}};
  gamedata::ObjectListSpec objects;
  objects.objects = {picture, probe};
  gamedata::WriteObjects(writer, objects, 15);

  gamedata::RoomSpec room;
  room.name = "rm_pvr";
  room.width = kRoomSide;
  room.height = kRoomSide;
  gamedata::RoomInstanceSpec placedPicture;
  placedPicture.id = 100001;
  placedPicture.objectIndex = 0;
  placedPicture.x = kPictureX;
  placedPicture.y = kPictureY;
  gamedata::RoomInstanceSpec placedProbe;
  placedProbe.id = 100002;
  placedProbe.objectIndex = 1;
  room.instances = {placedPicture, placedProbe};
  room.creationOrder = {100001, 100002};
  room.layers = {gamedata::InstanceLayer(1, 0, {100001, 100002}), gamedata::ColourLayer(2, 1000, 0xFF000000)};
  gamedata::RoomListSpec rooms;
  rooms.rooms = {room};
  gamedata::WriteRooms(writer, rooms);
  return gamedata::FinishGame(writer);
}

TEST(PVRGame, TheFrameShowsThePagesDecodedTexelsWhereTheSpriteStands) {
  const std::vector<uint8_t> pvr = ReadFixture("64x64_o_4.pvr");
  const std::vector<uint8_t> png = ReadFixture("64x64_o_4.png");
  ASSERT_FALSE(pvr.empty());
  int w = 0, h = 0;
  const unsigned char* decoded = ReadPNGFile(png.data(), int(png.size()), &w, &h, false);
  ASSERT_NE(decoded, nullptr);
  ASSERT_EQ(w, kPictureSide);
  ASSERT_EQ(h, kPictureSide);
  std::vector<uint8_t> texels(decoded, decoded + size_t(w) * size_t(h) * 4);
  FreePNGFile();

  const fs::path dir = fs::temp_directory_path() / ("pvr_game_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "data");
  ASSERT_TRUE(gamedata::WriteFile((dir / "game.ios").string(), WritePVRGame(pvr)));
  const runner_test::RunResult run =
      runner_test::PlayHeadless(RUNNER_PVR_GAME_EXE, (dir / "game.ios").string(), (dir / "data").string());
  EXPECT_EQ(run.exitCode, 0) << run.output;

  const std::string prefix = kPrefix;
  for (const NamedTexel& texel : kTexels) {
    SCOPED_TRACE(texel.name);
    const size_t at = run.output.find(prefix + texel.name + " ");
    ASSERT_NE(at, std::string::npos) << run.output;
    unsigned pixel = 0;
    ASSERT_EQ(std::sscanf(run.output.c_str() + at + prefix.size() + std::strlen(texel.name), " %x", &pixel),
              1);
    const uint8_t* rgba = &texels[(size_t(texel.y) * size_t(w) + size_t(texel.x)) * 4];
    // The surface reads back as 0xAABBGGRR; the fixture is opaque.
    const unsigned expected =
        unsigned(rgba[0]) | unsigned(rgba[1]) << 8 | unsigned(rgba[2]) << 16 | 0xFF000000u;
    EXPECT_EQ(pixel, expected) << std::hex << pixel << " against " << expected;
  }
  // Decoded by the upload into a GL object of format 6 at the header's size;
  // a grab finds no CPU pixels and says nothing about it.
  EXPECT_NE(run.output.find(prefix + "texture: ready 1 object 1 format 6 size 64x64 cpu none\n"),
            std::string::npos)
      << run.output;
  EXPECT_EQ(run.output.find("FAILED"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("not supported on this platform"), std::string::npos) << run.output;
  if (!HasFailure()) fs::remove_all(dir);
}

}  // namespace
