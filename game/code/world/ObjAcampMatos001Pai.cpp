// obj_acamp_matos_001_pai and its family obj_acamp_matos_002 to _015: the
// camp's bushes. Each member carries its own sprite in its object data and
// only chains to the parent's events; a bush takes the texture-size variant
// of its sprite and that variant's collision mask.
#include "Files/Code/GameCodeApi.h"
#include "game/code/system/CodeValues.h"
#include "game/code/world/CampInteraction.h"

using namespace game_code;

namespace {

// One handle serves the Pre-Create of the parent and of members 002 to 015. In GameMaker,
// event_inherited runs the parent object's version of the event in progress, so it must be called
// from inside that event.
QJBuiltin s_matosEventInherited("event_inherited");
QJMemberName s_matosMaskIndex("mask_index");

// The Pre-Create of every member: the parent's (its own has nothing to add).
void MatosPreCreate(CInstance* self, CInstance* other) { Call(s_matosEventInherited, self, other); }

}  // namespace

// Setting the mask comes after StationCreate, which runs the inherited Create and then picks the
// texture-size variant.
void kzl_Object_obj_acamp_matos_001_pai_Create_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_acamp_matos_001_pai_Create_0", 1);
  // The nullptr keeps the sprite the instance already has, so one Create can serve bushes with
  // different art; a name here would give them all the same sprite.
  StationCreate(self, other, nullptr);
  // In GameMaker a mask_index of -1 means "use the mask of sprite_index", so collision also
  // follows later sprite changes. An index of 0 or more would pin the mask to that one sprite.
  frame.Line(2);
  // Collides with the mask of the variant just chosen.
  QJMemberSet(AsObject(self), s_matosMaskIndex.Id(), QJRValue(-1.0));
}

// Members reach this handler through their own event_inherited, and it passes the event one level
// further up. For a 002 bush the order is 002, then this one, then this object's parent; dropping
// the call would cut off the rest of the chain.
void kzl_Object_obj_acamp_matos_001_pai_PreCreate_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_acamp_matos_001_pai_PreCreate_0", 1);
  MatosPreCreate(self, other);
}

// In GameMaker a child's event replaces its parent's, so without the inherited call this member
// would skip the parent's Pre-Create.
void kzl_Object_obj_acamp_matos_002_PreCreate_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_acamp_matos_002_PreCreate_0", 1);
  MatosPreCreate(self, other);
}

void kzl_Object_obj_acamp_matos_003_PreCreate_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_acamp_matos_003_PreCreate_0", 1);
  MatosPreCreate(self, other);
}

void kzl_Object_obj_acamp_matos_004_PreCreate_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_acamp_matos_004_PreCreate_0", 1);
  MatosPreCreate(self, other);
}

void kzl_Object_obj_acamp_matos_005_PreCreate_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_acamp_matos_005_PreCreate_0", 1);
  MatosPreCreate(self, other);
}

void kzl_Object_obj_acamp_matos_006_PreCreate_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_acamp_matos_006_PreCreate_0", 1);
  MatosPreCreate(self, other);
}

void kzl_Object_obj_acamp_matos_007_PreCreate_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_acamp_matos_007_PreCreate_0", 1);
  MatosPreCreate(self, other);
}

void kzl_Object_obj_acamp_matos_008_PreCreate_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_acamp_matos_008_PreCreate_0", 1);
  MatosPreCreate(self, other);
}

void kzl_Object_obj_acamp_matos_009_PreCreate_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_acamp_matos_009_PreCreate_0", 1);
  MatosPreCreate(self, other);
}

void kzl_Object_obj_acamp_matos_010_PreCreate_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_acamp_matos_010_PreCreate_0", 1);
  MatosPreCreate(self, other);
}

void kzl_Object_obj_acamp_matos_011_PreCreate_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_acamp_matos_011_PreCreate_0", 1);
  MatosPreCreate(self, other);
}

void kzl_Object_obj_acamp_matos_012_PreCreate_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_acamp_matos_012_PreCreate_0", 1);
  MatosPreCreate(self, other);
}

void kzl_Object_obj_acamp_matos_013_PreCreate_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_acamp_matos_013_PreCreate_0", 1);
  MatosPreCreate(self, other);
}

void kzl_Object_obj_acamp_matos_014_PreCreate_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_acamp_matos_014_PreCreate_0", 1);
  MatosPreCreate(self, other);
}

// Apart from the function name and the matching frame label, this is the same as the other
// members' handlers; a copy for a new member has to change both.
void kzl_Object_obj_acamp_matos_015_PreCreate_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_acamp_matos_015_PreCreate_0", 1);
  MatosPreCreate(self, other);
}
