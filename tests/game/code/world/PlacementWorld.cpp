/*
 * Describes the world tests' extra objects, events and rooms as data-file specs, and supplies the
 * helpers the tests use once that world is running. AddPlacementWorld fills the specs: each event
 * points by index at a code record named after the function it runs. UsePlacementAssets works at
 * run time from the same name table, so object indices and name look-ups agree. InRoom and
 * KeptGlobals undo their changes when their scope ends.
 */
#include "tests/game/code/world/PlacementWorld.h"

#include <gtest/gtest.h>

#include <string>

#include "Files/Code/ErrorReport.h"
#include "Files/Code/GameCodeApi.h"
#include "Files/Step/Step.h"
#include "tests/game/code/GameWorld.h"
#include "tools/gamedata/SmallGame.h"

namespace placement_world {

namespace {

// Event types. Alarm and draw events are told apart further by a subtype; kDrawEnd below is such a
// subtype of kDraw, not a type.
constexpr int32_t kCreate = 0, kDestroy = 1, kAlarm = 2, kDraw = 8, kCleanUp = 12;
constexpr int32_t kDrawEnd = 73;

// Must follow the order of enum Object, since the position becomes the object's index: obj_camera
// is entry 8, as kCamera is 8. A name too few would leave a null pointer at the end, which
// std::string cannot be built from.
const char* const kObjectNames[kObjectCount] = {"obj_pai_depth",
                                                "obj_depth_controller",
                                                "obj_depth_filho",
                                                "obj_sem_depth",
                                                "obj_geracao_procedural_controller",
                                                "obj_geracao_procedural_cell",
                                                "obj_comp_quebravel",
                                                "obj_cenario_peleja",
                                                "obj_camera",
                                                "obj_arma_projetil_pai",
                                                "obj_coletando_auxiliar",
                                                "obj_coletavel_mamona",
                                                "obj_coletavel_piao_fumaca",
                                                "obj_player_acampamento",
                                                "obj_player_peleja"};

// Appends a code record and returns an event that refers to it by position: with 10 records
// already present, the new event gets index 10. Records may be added afterwards, but inserting or
// removing earlier ones would point events at the wrong code.
gamedata::EventSpec Event(std::vector<gamedata::CodeRecordSpec>& code, int32_t type, int32_t subtype,
                          const std::string& name) {
  code.push_back({name, {0}});
  return {type, subtype, int32_t(code.size() - 1)};
}

// An instance layer that starts empty. Tests create instances on it by this name, such as
// "Controle".
gamedata::LayerSpec NamedInstanceLayer(const char* name, int32_t id, int32_t depth) {
  gamedata::LayerSpec layer = gamedata::InstanceLayer(id, depth, {});
  layer.name = name;
  return layer;
}

gamedata::RoomSpec Room(const char* name, int32_t width, int32_t height) {
  gamedata::RoomSpec room;
  room.name = name;
  room.width = width;
  room.height = height;
  room.speed = 60;
  // Sets just this bit and keeps whatever other flags the spec has by default.
  room.flags |= 1;  // views on
  gamedata::RoomViewSpec view;
  view.visible = true;
  // The view is scaled by 0.75 on both axes (1920 / 2560 and 1080 / 1440), so nothing is
  // stretched.
  view.wview = 2560;
  view.hview = 1440;
  view.wport = 1920;
  view.hport = 1080;
  room.views = {view};
  return room;
}

// Only the width varies. With cells 6000 apart, 36000 gives 6 columns and 37000 gives 7, the last
// reaching past the room's edge.
gamedata::RoomSpec BattleGround(const char* name, int32_t width) {
  gamedata::RoomSpec room = Room(name, width, 36000);
  // Depth 100 puts the ground behind the three instance layers, as lower depths are drawn in
  // front.
  gamedata::LayerSpec ground = gamedata::AssetLayer(4, 100, {});
  ground.name = "Cenarios_chao";
  room.layers = {NamedInstanceLayer("Controle", 1, -1000), NamedInstanceLayer("Cenario_Procedural", 2, -200),
                 NamedInstanceLayer("Celulas_Procedural", 3, -100), ground};
  return room;
}

}  // namespace

void AddPlacementWorld(std::vector<gamedata::CodeRecordSpec>& code, gamedata::ObjectListSpec& objects,
                       gamedata::RoomListSpec& rooms) {
  // Sets the list to exactly these objects, so indices match the enum; entries past kObjectCount
  // would be dropped.
  objects.objects.resize(kObjectCount);
  for (int i = 0; i < kObjectCount; ++i) objects.objects[i].name = kObjectNames[i];
  const std::string pai = "kzl_Object_obj_pai_depth_", controller = "kzl_Object_obj_depth_controller_";
  objects.objects[kPaiDepth].events = {Event(code, kCreate, 0, pai + "Create_0"),
                                       Event(code, kDestroy, 0, pai + "Destroy_0"),
                                       Event(code, kDraw, 0, pai + "Draw_0")};
  objects.objects[kDepthController].events = {
      Event(code, kCreate, 0, controller + "Create_0"), Event(code, kAlarm, 0, controller + "Alarm_0"),
      Event(code, kDraw, 0, controller + "Draw_0"), Event(code, kCleanUp, 0, controller + "CleanUp_0")};
  const std::string ground = "kzl_Object_obj_geracao_procedural_controller_";
  objects.objects[kGroundController].events = {Event(code, kCreate, 0, ground + "Create_0"),
                                               Event(code, kAlarm, 0, ground + "Alarm_0")};
  const std::string cell = "kzl_Object_obj_geracao_procedural_cell_";
  objects.objects[kCell].events = {
      Event(code, kCreate, 0, cell + "Create_0"), Event(code, kAlarm, 0, cell + "Alarm_0"),
      Event(code, kDraw, 0, cell + "Draw_0"), Event(code, kDraw, kDrawEnd, cell + "Draw_73")};
  // Instances start invisible, and GameMaker runs no draw events for those until visible is set.
  objects.objects[kCell].visible = false;
  // These have no events of their own and inherit the parent's create, destroy and draw.
  for (Object child : {kDepthChild, kBreakable, kSceneryProp}) objects.objects[child].parentIndex = kPaiDepth;

  // Rooms are appended, so kDepthRoom, kBattleRoom and kWideBattleRoom (1 to 3) hold only if the
  // list has exactly one room on entry and this order is kept.
  rooms.rooms.push_back(Room("rm_depth_teste", 1000, 1000));
  rooms.rooms.back().layers = {NamedInstanceLayer("Instancias", 1, 0)};
  rooms.rooms.push_back(BattleGround("rm_peleja_teste", 36000));
  rooms.rooms.push_back(BattleGround("rm_peleja_larga", 37000));
}

void UsePlacementAssets() {
  std::vector<std::pair<std::string, int>> assets;
  for (int i = 0; i < kObjectCount; ++i) assets.emplace_back(kObjectNames[i], i);
  // Index 0 gives spr_peleja_chao_001 at 832 and index 6 gives 007 at 838. The fixed "00" fits
  // one-digit numbers only.
  for (int i = 0; i < 7; ++i)
    assets.emplace_back("spr_peleja_chao_00" + std::to_string(i + 1), kFirstGroundSprite + i);
  game_world::SetAssets(assets);
}

// room_goto only requests the change; the step function carries it out.
InRoom::InRoom(int room) {
  game_world::Builtin("room_goto", {room});
  DoAStep_CheckRoomChange();
  EXPECT_EQ(Current_Room, room);
}

// Returns to room 0, not to the room before, so a nested scope does not restore the outer one.
InRoom::~InRoom() {
  game_world::Builtin("room_goto", {0.0});
  DoAStep_CheckRoomChange();
}

// Stores the name pointers without copying the text, so the names must outlive this object, as
// string literals do.
KeptGlobals::KeptGlobals(std::initializer_list<const char*> names) {
  for (const char* name : names) kept_.emplace_back(name, game_world::Global(name));
}

KeptGlobals::~KeptGlobals() {
  for (const auto& [name, value] : kept_) game_world::SetGlobal(name, value);
}

void Frame() { DoAStep(); }

}  // namespace placement_world
