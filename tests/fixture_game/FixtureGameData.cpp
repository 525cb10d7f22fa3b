#include "tests/fixture_game/FixtureGameData.h"

#include <string>

#include "tests/fixture_game/FixtureGame.h"
#include "tools/gameart/Canvas.h"
#include "tools/gameart/PngWrite.h"
#include "tools/gamedata/CodeWriter.h"
#include "tools/gamedata/GameDataWriter.h"
#include "tools/gamedata/HeaderWriter.h"
#include "tools/gamedata/ObjectWriter.h"
#include "tools/gamedata/RoomWriter.h"
#include "tools/gamedata/SpriteWriter.h"
#include "tools/gamedata/TextureWriter.h"

namespace fixture_game {

namespace {

constexpr int kRoomWidth = 320;
constexpr int kRoomHeight = 240;
enum SpriteIndex : int { kBoxSprite = 0, kDotSprite = 1, kTileSprite = 2 };

// One 64 x 16 page: a 16 x 16 orange box with a dark border, an 8 x 8 blue
// dot, a 16 x 16 two-tone checker tile.
std::vector<uint8_t> PagePng() {
  gameart::Canvas page(64, 16);
  page.FillRect(0, 0, 16, 16, 0x402000);
  page.FillRect(2, 2, 12, 12, 0xF08020);
  page.FillRect(16, 0, 8, 8, 0x2040F0);
  page.FillRect(32, 0, 16, 16, 0x306030);
  page.FillRect(32, 0, 8, 8, 0x50A050);
  page.FillRect(40, 8, 8, 8, 0x50A050);
  return gameart::EncodePng(page);
}

gamedata::PageEntrySpec Entry(int16_t x, int16_t size) {
  return gamedata::PageEntrySpec{x, 0, size, size, 0, 0, size, size, size, size, 0};
}

gamedata::SpriteSpec Sprite(const char* name, int size, int entry) {
  gamedata::SpriteSpec sprite;
  sprite.name = name;
  sprite.width = sprite.height = size;
  sprite.bboxRight = sprite.bboxBottom = size - 1;
  sprite.version = 1;
  sprite.collisionKind = 1;
  sprite.playbackSpeed = 1.0f;
  sprite.playbackSpeedType = 1;
  sprite.frames = {entry};
  return sprite;
}

gamedata::EventSpec Event(int type, int subtype, int code) {
  gamedata::EventSpec event;
  event.type = type;
  event.subtype = subtype;
  event.codeIndex = code;
  return event;
}

gamedata::ObjectListSpec Objects() {
  gamedata::ObjectSpec controller;
  controller.name = "obj_controller";
  controller.persistent = true;
  controller.events = {Event(0, 0, kControllerCreate),    Event(3, 1, kControllerBeginStep),
                       Event(3, 0, kControllerStep),      Event(8, 77, kControllerPostDraw),
                       Event(7, 2, kControllerGameStart), Event(7, 3, kControllerGameEnd),
                       Event(7, 4, kControllerRoomStart), Event(7, 5, kControllerRoomEnd)};
  gamedata::ObjectSpec mover;
  mover.name = "obj_mover";
  mover.spriteIndex = kBoxSprite;
  mover.events = {Event(0, 0, kMoverCreate), Event(3, 0, kMoverStep), Event(7, 4, kMoverRoomStart),
                  Event(7, 5, kMoverRoomEnd)};
  gamedata::ObjectSpec marker;
  marker.name = "obj_marker";
  marker.spriteIndex = kDotSprite;
  marker.events = {Event(0, 0, kMarkerCreate), Event(8, 0, kMarkerDraw)};
  gamedata::ObjectListSpec list;
  list.objects = {controller, mover, marker};
  return list;
}

gamedata::RoomInstanceSpec Placed(int id, int object, int x, int y) {
  gamedata::RoomInstanceSpec placed;
  placed.id = id;
  placed.objectIndex = object;
  placed.x = x;
  placed.y = y;
  return placed;
}

gamedata::LayerSpec ColourLayer(int id, uint32_t colour) {
  gamedata::LayerSpec layer;
  layer.name = "Background";
  layer.id = id;
  layer.kind = 1;
  layer.depth = 400;
  layer.background.colour = colour;
  return layer;
}

gamedata::LayerSpec InstanceLayer(int id, std::vector<int32_t> ids) {
  gamedata::LayerSpec layer;
  layer.name = "Instances";
  layer.id = id;
  layer.kind = 2;
  layer.depth = 100;
  layer.instanceIds = std::move(ids);
  return layer;
}

gamedata::RoomSpec FirstRoom(const FixtureFrames& frames) {
  gamedata::RoomSpec room;
  room.name = "rm_first";
  room.width = kRoomWidth;
  room.height = kRoomHeight;
  room.creationCode = kFirstRoomCode;
  gamedata::RoomInstanceSpec controller = Placed(100001, kController, frames.shot, frames.gotoSecond);
  controller.imageIndex = frames.end;
  controller.imageSpeed = 0;
  room.instances = {controller, Placed(100002, kMover, 40, 60), Placed(100003, kMarker, 100, 100)};
  room.creationOrder = {100001, 100002, 100003};
  gamedata::LayerSpec tiles;
  tiles.name = "Tiles";
  tiles.id = 2;
  tiles.kind = 1;
  tiles.depth = 300;
  tiles.background.spriteIndex = kTileSprite;
  tiles.background.htiled = tiles.background.vtiled = true;
  gamedata::LayerSpec assets;
  assets.name = "Assets";
  assets.id = 4;
  assets.kind = 3;
  assets.depth = 50;
  gamedata::LayerSpriteSpec dot;
  dot.name = "dot";
  dot.spriteIndex = kDotSprite;
  dot.x = 200;
  dot.y = 120;
  dot.xscale = dot.yscale = 2;
  assets.sprites = {dot};
  room.layers = {ColourLayer(1, 0xFF603010), tiles, InstanceLayer(3, {100001, 100002, 100003}), assets};
  return room;
}

gamedata::RoomSpec SecondRoom() {
  gamedata::RoomSpec room;
  room.name = "rm_second";
  room.width = kRoomWidth;
  room.height = kRoomHeight;
  room.creationCode = kSecondRoomCode;
  room.instances = {Placed(100004, kMover, 160, 120)};
  room.layers = {ColourLayer(11, 0xFF104060), InstanceLayer(13, {100004})};
  return room;
}

}  // namespace

std::vector<uint8_t> WriteFixtureGame(const FixtureFrames& frames) {
  gamedata::GameDataWriter writer;
  gamedata::HeaderSpec header;
  header.projectName = "FixtureGame";
  header.displayName = "Fixture Game";
  header.width = kRoomWidth;
  header.height = kRoomHeight;
  header.roomOrder = {0, 1};
  gamedata::WriteHeader(writer, header);

  std::vector<gamedata::CodeRecordSpec> records;
  for (const char* name : kCodeNames) records.push_back({name, {}});
  gamedata::CodeChunkWriter code(writer, true, records);

  std::vector<gamedata::Label> entries;
  gamedata::WritePageEntries(writer, {Entry(0, 16), Entry(16, 8), Entry(32, 16)}, &entries);
  gamedata::TexturePageSpec page;
  page.width = 64;
  page.height = 16;
  page.image = PagePng();
  gamedata::WriteTexturePages(writer, {page});
  gamedata::WriteSprites(writer,
                         {Sprite("spr_box", 16, kBoxSprite), Sprite("spr_dot", 8, kDotSprite),
                          Sprite("spr_tile", 16, kTileSprite)},
                         entries);
  gamedata::WriteObjects(writer, Objects(), 15);
  gamedata::RoomListSpec rooms;
  rooms.rooms = {FirstRoom(frames), SecondRoom()};
  gamedata::WriteRooms(writer, rooms);
  writer.AddChunk("GLOB").U32(0);
  writer.PlaceStringTable();
  return writer.Finish();
}

}  // namespace fixture_game
