/*
 * Assembles the game in memory and returns its bytes, passing one writer through the header, code
 * names, texture page, sprites, objects and rooms in turn. The page step yields the labels that
 * the sprite step needs, so it has to run first. The parts refer to one another by index, which
 * means that list positions must agree with the sprite, object and code enums. The caller's frame
 * numbers travel as the controller's placement in the first room, where the compiled code reads
 * them back.
 */
#include "tests/fixture_game/FixtureGameData.h"

#include <string>

#include "tests/fixture_game/FixtureGame.h"
#include "tools/gameart/Canvas.h"
#include "tools/gameart/PngWrite.h"
#include "tools/gamedata/GameDataWriter.h"
#include "tools/gamedata/HeaderWriter.h"
#include "tools/gamedata/ObjectWriter.h"
#include "tools/gamedata/RoomWriter.h"
#include "tools/gamedata/SmallGame.h"
#include "tools/gamedata/SpriteWriter.h"

namespace fixture_game {

namespace {

constexpr int kRoomWidth = 320;
constexpr int kRoomHeight = 240;
// Both rooms draw their background colour below the instances.
constexpr int kColourDepth = 400;
// Larger depths are drawn first: in the first room colour at 400, tiles at 300, instances at 100
// and the sprite element at 50, on top.
constexpr int kInstanceDepth = 100;
// These values index both the page entries and the sprite list in WriteFixtureGame, so all three
// must keep the same order.
enum SpriteIndex : int { kBoxSprite = 0, kDotSprite = 1, kTileSprite = 2 };

// One 64 x 16 page: a 16 x 16 orange box with a dark border, an 8 x 8 blue
// dot, a 16 x 16 two-tone checker tile.
std::vector<uint8_t> PagePng() {
  gameart::Canvas page(64, 16);
  page.FillRect(0, 0, 16, 16, 0x402000);
  // Inset by 2 pixels on each side, leaving the dark fill beneath visible as the border.
  page.FillRect(2, 2, 12, 12, 0xF08020);
  page.FillRect(16, 0, 8, 8, 0x2040F0);
  page.FillRect(32, 0, 16, 16, 0x306030);
  // The lighter colour covers two diagonal quarters of the tile, and the darker fill shows in the
  // other two.
  page.FillRect(32, 0, 8, 8, 0x50A050);
  page.FillRect(40, 8, 8, 8, 0x50A050);
  return gameart::EncodePng(page);
}

gamedata::ObjectListSpec Objects() {
  gamedata::ObjectSpec controller;
  controller.name = "obj_controller";
  // The second room places no controller, so it must persist through the room change to go on
  // counting frames and end the game there.
  controller.persistent = true;
  // Each triple is event type, event number and code index; the first two match the end of the
  // compiled name, as {8, 77} does with "Draw_77".
  controller.events = {
      {0, 0, kControllerCreate},    {3, 1, kControllerBeginStep}, {3, 0, kControllerStep},
      {8, 77, kControllerPostDraw}, {7, 2, kControllerGameStart}, {7, 3, kControllerGameEnd},
      {7, 4, kControllerRoomStart}, {7, 5, kControllerRoomEnd},   {8, 75, kControllerGuiEnd}};
  gamedata::ObjectSpec mover;
  mover.name = "obj_mover";
  mover.spriteIndex = kBoxSprite;
  mover.events = {{0, 0, kMoverCreate}, {3, 0, kMoverStep}, {7, 4, kMoverRoomStart}, {7, 5, kMoverRoomEnd}};
  gamedata::ObjectSpec marker;
  marker.name = "obj_marker";
  marker.spriteIndex = kDotSprite;
  marker.events = {{0, 0, kMarkerCreate}, {8, 0, kMarkerDraw}};
  gamedata::ObjectListSpec list;
  // The order must follow ObjectIndex, since placed instances name their object by position.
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

gamedata::RoomSpec FirstRoom(const FixtureFrames& frames) {
  gamedata::RoomSpec room;
  room.name = "rm_first";
  room.width = kRoomWidth;
  room.height = kRoomHeight;
  room.creationCode = kFirstRoomCode;
  // With the default frames the controller stands at x 3, y 5 with image_index 8 and both scales
  // 1. As the load frame is then not later than the save frame, there is no round trip.
  gamedata::RoomInstanceSpec controller = Placed(100001, kController, frames.shot, frames.gotoSecond);
  controller.imageIndex = frames.end;
  // Keeps image_index from animating away from the end frame it carries.
  controller.imageSpeed = 0;
  // The controller has no sprite: its scale draws nothing and carries the
  // round trip's frames.
  controller.xscale = float(frames.save);
  controller.yscale = float(frames.load);
  room.instances = {controller, Placed(100002, kMover, 40, 60), Placed(100003, kMarker, 100, 100)};
  // The controller comes first, so its create event has read the frame numbers before the mover
  // and marker are created.
  room.creationOrder = {100001, 100002, 100003};
  gamedata::LayerSpec tiles;
  tiles.name = "Tiles";
  tiles.id = 2;
  tiles.kind = 1;
  tiles.depth = 300;
  tiles.background.spriteIndex = kTileSprite;
  // Repeating both ways fills the 320 x 240 room with 20 x 15 copies of the 16 x 16 tile.
  tiles.background.htiled = tiles.background.vtiled = true;
  room.layers = {gamedata::ColourLayer(1, kColourDepth, 0xFF603010), tiles,
                 gamedata::InstanceLayer(3, kInstanceDepth, {100001, 100002, 100003}),
                 gamedata::AssetLayer(4, 50, {gamedata::SpriteElement("dot", kDotSprite, 200, 120, 2)})};
  return room;
}

gamedata::RoomSpec SecondRoom() {
  gamedata::RoomSpec room;
  room.name = "rm_second";
  room.width = kRoomWidth;
  room.height = kRoomHeight;
  room.creationCode = kSecondRoomCode;
  // Instance ids carry on from the first room's, so no two placements share one; the instance
  // layer below must list the same id.
  room.instances = {Placed(100004, kMover, 160, 120)};
  room.layers = {gamedata::ColourLayer(11, kColourDepth, 0xFF104060),
                 gamedata::InstanceLayer(13, kInstanceDepth, {100004})};
  return room;
}

}  // namespace

std::vector<uint8_t> WriteFixtureGame(const FixtureFrames& frames) {
  gamedata::GameDataWriter writer;
  gamedata::WriteHeader(writer,
                        gamedata::GameHeader("FixtureGame", "Fixture Game", kRoomWidth, kRoomHeight, 2));
  gamedata::WriteCompiledCodeNames(writer, kCodeNames);

  // Entry i is sprite i's frame.
  const std::vector<gamedata::Label> entries =
      gamedata::WriteOnePage(writer,
                             {gamedata::WholeEntry(0, 0, 16, 16), gamedata::WholeEntry(16, 0, 8, 8),
                              gamedata::WholeEntry(32, 0, 16, 16)},
                             64, 16, PagePng());
  gamedata::WriteSprites(writer,
                         {gamedata::OneFrameSprite("spr_box", 16, 16, kBoxSprite),
                          gamedata::OneFrameSprite("spr_dot", 8, 8, kDotSprite),
                          gamedata::OneFrameSprite("spr_tile", 16, 16, kTileSprite)},
                         entries);
  gamedata::WriteObjects(writer, Objects(), 15);
  gamedata::RoomListSpec rooms;
  // The position here is the room's index: the controller's room_goto(1) reaches SecondRoom.
  rooms.rooms = {FirstRoom(frames), SecondRoom()};
  gamedata::WriteRooms(writer, rooms);
  return gamedata::FinishGame(writer);
}

}  // namespace fixture_game
