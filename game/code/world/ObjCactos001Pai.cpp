// obj_cactos_001_pai and its family obj_cactos_002 to _007: the camp's cacti.
// Each member carries its own sprite in its object data and only chains to
// the parent's events; a cactus takes the texture-size variant of its sprite
// and keeps the collision mask its object data gives it. Like every camp
// prop it runs the inherited Create, which registers it for depth sorting
// (without it the depth controller and the room would both draw it).
#include "Files/Code/GameCodeApi.h"
#include "game/code/system/CodeValues.h"
#include "game/code/world/CampInteraction.h"

using namespace game_code;

namespace {

QJBuiltin s_cactosEventInherited("event_inherited");

// The Pre-Create of every member: the parent's (its own has nothing to add).
void CactosPreCreate(CInstance* self, CInstance* other) { Call(s_cactosEventInherited, self, other); }

}  // namespace

void kzl_Object_obj_cactos_001_pai_Create_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_cactos_001_pai_Create_0", 1);
  StationCreate(self, other, nullptr);
}

void kzl_Object_obj_cactos_001_pai_PreCreate_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_cactos_001_pai_PreCreate_0", 1);
  CactosPreCreate(self, other);
}

void kzl_Object_obj_cactos_002_PreCreate_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_cactos_002_PreCreate_0", 1);
  CactosPreCreate(self, other);
}

void kzl_Object_obj_cactos_003_PreCreate_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_cactos_003_PreCreate_0", 1);
  CactosPreCreate(self, other);
}

void kzl_Object_obj_cactos_004_PreCreate_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_cactos_004_PreCreate_0", 1);
  CactosPreCreate(self, other);
}

void kzl_Object_obj_cactos_005_PreCreate_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_cactos_005_PreCreate_0", 1);
  CactosPreCreate(self, other);
}

void kzl_Object_obj_cactos_006_PreCreate_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_cactos_006_PreCreate_0", 1);
  CactosPreCreate(self, other);
}

void kzl_Object_obj_cactos_007_PreCreate_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_cactos_007_PreCreate_0", 1);
  CactosPreCreate(self, other);
}
