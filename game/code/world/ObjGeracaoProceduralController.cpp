// obj_geracao_procedural_controller: placed in the battle room. Create lays
// the grid of scenery cells; Alarm 0 wraps the actors and the camera across
// the room when the view's centre has left it, twice a second.
#include "Files/Code/GameCodeApi.h"
#include "game/code/system/CodeValues.h"
#include "game/code/world/World.h"
#include "game/code/world/WorldInstances.h"

using namespace game_code;

namespace {

constexpr int kGroundControllerSpeedFps = 0;
QJBuiltin s_groundControllerGameGetSpeed("game_get_speed");

}  // namespace

void kzl_Object_obj_geracao_procedural_controller_Create_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_geracao_procedural_controller_Create_0", 1);
  QJRValue ignored;
  kzl_Script_spawn_ground(self, other, ignored, 0, nullptr);
  SetAlarm(self, 0, 1);
}

void kzl_Object_obj_geracao_procedural_controller_Alarm_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_geracao_procedural_controller_Alarm_0", 1);
  QJRValue ignored;
  kzl_Script_extend_room(self, other, ignored, 0, nullptr);
  QJRValue fps(kGroundControllerSpeedFps);
  SetAlarm(self, 0, Call(s_groundControllerGameGetSpeed, self, other, {&fps}).asReal() / 2);
}
