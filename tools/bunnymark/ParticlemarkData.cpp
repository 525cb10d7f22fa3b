/*
 * Builds the particle benchmark's game data in memory and extracts the particle shape as a PNG
 * from the runner's own disk image. The game is one room with one controller, whose placement
 * fields carry the run's settings to BenchCreate in ParticlemarkCode.cpp. No particles are stored:
 * the compiled code bursts them when the controller is created. Both results are returned as
 * bytes, and the caller writes the files.
 */
#include "tools/bunnymark/ParticlemarkData.h"

#include <cstring>

#include "Files/Graphics/RomDisk.h"
#include "tools/bunnymark/ParticlemarkGame.h"
#include "tools/gameart/Canvas.h"
#include "tools/gameart/PngWrite.h"
#include "tools/gamedata/GameDataWriter.h"
#include "tools/gamedata/HeaderWriter.h"
#include "tools/gamedata/ObjectWriter.h"
#include "tools/gamedata/RoomWriter.h"
#include "tools/gamedata/SmallGame.h"

namespace particlemark {

namespace {

constexpr int kControllerId = 100001;
constexpr int kObjectVersion = 15;
// A raw disk entry: "RAW ", width, height and a zero word, then RGBA rows.
constexpr int kRawHeader = 16;

gamedata::RoomSpec Room(const ParticlemarkSettings& settings) {
  gamedata::RoomSpec room;
  room.name = "rm_particlemark";
  room.width = kRoomWidth;
  room.height = kRoomHeight;
  gamedata::RoomInstanceSpec controller;
  controller.id = kControllerId;
  controller.objectIndex = 0;
  // Settings, not a position: a run that skips 30 frames and measures 300 places the controller at
  // (30, 300).
  controller.x = settings.skipped;
  controller.y = settings.measured;
  controller.imageIndex = settings.screenshot ? 1 : 0;
  // A float holds whole numbers exactly up to 16777216, so the tool's limit of 1000000 particles
  // arrives unrounded.
  controller.imageSpeed = float(settings.particles);
  room.instances.push_back(controller);
  room.creationOrder = {kControllerId};
  room.layers = {gamedata::ColourLayer(1, 100, 0xFF402818), gamedata::InstanceLayer(2, 0, {kControllerId})};
  return room;
}

}  // namespace

std::vector<uint8_t> WriteParticlemark(const ParticlemarkSettings& settings) {
  gamedata::GameDataWriter writer;
  // No window option bits: in a window, no full screen, no vertical sync.
  gamedata::HeaderSpec header =
      gamedata::GameHeader("Particlemark", "Particlemark", kRoomWidth, kRoomHeight, 1);
  header.maxInstanceId = uint32_t(kControllerId);
  // Game speed 0: the frame loop never waits.
  header.gameSpeed = 0;
  gamedata::WriteHeader(writer, header);
  gamedata::WriteCompiledCodeNames(writer, kCodeNames);
  gamedata::ObjectSpec controller;
  controller.name = "obj_particles";
  // Each entry gives an event's type and subtype, then the index of its function's name in
  // kCodeNames, so the enum and the names must keep the same order.
  controller.events = {{0, 0, kBenchCreate}, {3, 1, kBenchBeginStep}, {8, 75, kBenchGuiEnd}};
  gamedata::ObjectListSpec objects;
  objects.objects = {controller};
  gamedata::WriteObjects(writer, objects, kObjectVersion);
  gamedata::RoomListSpec rooms;
  rooms.rooms = {Room(settings)};
  gamedata::WriteRooms(writer, rooms);
  return gamedata::FinishGame(writer);
}

std::vector<uint8_t> ShapePng() {
  RomDisk::Init(g_RomDisk);
  // Shape n is disk entry n + 1.
  const auto* raw = static_cast<const uint8_t*>(RomDisk::Load(kShape + 1));
  gameart::Canvas canvas(kShapeSize, kShapeSize);
  // The exact size is checked before copying, since the loop trusts it: a shape 64 pixels wide
  // would need 16 + 64 * 64 * 4 = 16400 bytes. The empty result makes make_particlemark report an
  // error and write no PNG.
  if (raw == nullptr || RomDisk::Size(kShape + 1) != kRawHeader + kShapeSize * kShapeSize * 4) return {};
  for (int y = 0; y < kShapeSize; ++y)
    std::memcpy(canvas.Row(y), raw + kRawHeader + y * kShapeSize * 4, size_t(kShapeSize) * 4);
  return gameart::EncodePng(canvas);
}

}  // namespace particlemark
