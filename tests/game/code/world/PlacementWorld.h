// What the world tests add to the test world's data file: the depth-sorting
// and scenery objects with their events bound to the game's compiled
// functions, prop and actor objects without code (so a created prop draws no
// random numbers of its own), a room 1000 wide for depth sorting and two
// battle grounds (36000 x 36000 and 37000 x 36000) with the scenery's three
// layers. The rooms place nothing; tests create what they need.
#pragma once

#include <initializer_list>
#include <utility>
#include <vector>

#include "Files/Code/QJRValue.h"
#include "tools/gamedata/CodeWriter.h"
#include "tools/gamedata/ObjectWriter.h"
#include "tools/gamedata/RoomWriter.h"

namespace placement_world {

// Object indices.
enum Object {
  kPaiDepth,
  kDepthController,
  kDepthChild,
  kNotDepthSorted,
  kGroundController,
  kCell,
  kBreakable,
  kSceneryProp,
  kCamera,
  kProjectile,
  kCollecting,
  kCastorBean,
  kTopSmoke,
  // Never created: the camera looks for them.
  kCampCharacter,
  kBattleCharacter,
  kObjectCount,
};

// Room indices (room 0 is the world's own).
inline constexpr int kDepthRoom = 1;
inline constexpr int kBattleRoom = 2;
inline constexpr int kWideBattleRoom = 3;

// The sprite indices the asset look-up answers for spr_peleja_chao_001 to 007.
inline constexpr int kFirstGroundSprite = 832;

// Appends the objects' event code records, the objects and the rooms.
void AddPlacementWorld(std::vector<gamedata::CodeRecordSpec>& code, gamedata::ObjectListSpec& objects,
                       gamedata::RoomListSpec& rooms);

// Makes the asset look-up of the world (a double) answer the objects above
// and the seven ground sprites by name; Start() forgets them.
void UsePlacementAssets();

// Enters the room (room_goto, then the room change) and goes back to room 0
// at the end of the scope.
class InRoom {
 public:
  explicit InRoom(int room);
  ~InRoom();
  InRoom(const InRoom&) = delete;
  InRoom& operator=(const InRoom&) = delete;
};

// Globals a test changes, put back as they were at the end of the scope
// (the world is shared by every test of the program).
class KeptGlobals {
 public:
  KeptGlobals(std::initializer_list<const char*> names);
  ~KeptGlobals();
  KeptGlobals(const KeptGlobals&) = delete;
  KeptGlobals& operator=(const KeptGlobals&) = delete;

 private:
  std::vector<std::pair<const char*, QJRValue>> kept_;
};
// The camera's globals the world tests set.
#define PLACEMENT_CAMERA_GLOBALS                                                               \
  "borda_seguranca_camera_left", "borda_seguranca_camera_top", "borda_seguranca_camera_right", \
      "borda_seguranca_camera_bottom", "cam_x", "cam_y", "depth_instances_in_view", "celulas_mapa"

// One step of the game, its draw included.
void Frame();

}  // namespace placement_world
