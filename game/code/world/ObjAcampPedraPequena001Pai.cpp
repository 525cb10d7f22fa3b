// obj_acamp_pedra_pequena_001_pai and its family obj_acamp_pedra_pequena_002
// to _004: the camp's small rocks. Each member carries its own sprite in its
// object data and only chains to the parent's events; a rock takes the
// texture-size variant of its sprite and that variant's collision mask.
#include "Files/Code/GameCodeApi.h"
#include "game/code/system/CodeValues.h"
#include "game/code/world/CampInteraction.h"

using namespace game_code;

namespace {

QJBuiltin s_pedraPequenaEventInherited("event_inherited");
QJMemberName s_pedraPequenaMaskIndex("mask_index");

// The Pre-Create of every member: the parent's (its own has nothing to add).
void PedraPequenaPreCreate(CInstance* self, CInstance* other) {
  Call(s_pedraPequenaEventInherited, self, other);
}

}  // namespace

void kzl_Object_obj_acamp_pedra_pequena_001_pai_Create_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_acamp_pedra_pequena_001_pai_Create_0", 1);
  StationCreate(self, other, nullptr);
  frame.Line(2);
  // Collides with the mask of the variant just chosen.
  QJMemberSet(AsObject(self), s_pedraPequenaMaskIndex.Id(), QJRValue(-1.0));
}

void kzl_Object_obj_acamp_pedra_pequena_001_pai_PreCreate_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_acamp_pedra_pequena_001_pai_PreCreate_0", 1);
  PedraPequenaPreCreate(self, other);
}

void kzl_Object_obj_acamp_pedra_pequena_002_PreCreate_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_acamp_pedra_pequena_002_PreCreate_0", 1);
  PedraPequenaPreCreate(self, other);
}

void kzl_Object_obj_acamp_pedra_pequena_003_PreCreate_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_acamp_pedra_pequena_003_PreCreate_0", 1);
  PedraPequenaPreCreate(self, other);
}

void kzl_Object_obj_acamp_pedra_pequena_004_PreCreate_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_acamp_pedra_pequena_004_PreCreate_0", 1);
  PedraPequenaPreCreate(self, other);
}
