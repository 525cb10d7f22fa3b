// Stand-in for the playable characters' Create events until the player is
// written (W4-13; that change deletes this file): each character answers
// x_visual() and y_visual() with its own x and y, the place the camera
// follows.
#include "Files/Code/GameCodeApi.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

namespace {

QJMemberName s_visualStubX("x");
QJMemberName s_visualStubY("y");
QJMemberName s_visualStubXVisual("x_visual");
QJMemberName s_visualStubYVisual("y_visual");

RValue& VisualXStandIn(CInstance* self, CInstance*, RValue& result, int, RValue**) {
  return Return(result, QJMemberGet(AsObject(self), s_visualStubX.Id()));
}
RValue& VisualYStandIn(CInstance* self, CInstance*, RValue& result, int, RValue**) {
  return Return(result, QJMemberGet(AsObject(self), s_visualStubY.Id()));
}

// The two methods, bound to the character.
void DefineVisualPlace(CInstance* self) {
  QJRValue xMethod, yMethod;
  QJSetScriptRef(&xMethod, VisualXStandIn, AsObject(self));
  QJSetScriptRef(&yMethod, VisualYStandIn, AsObject(self));
  QJMemberSet(AsObject(self), s_visualStubXVisual.Id(), xMethod);
  QJMemberSet(AsObject(self), s_visualStubYVisual.Id(), yMethod);
}

}  // namespace

void kzl_Object_obj_player_acampamento_Create_0(CInstance* self, CInstance*) {
  QJStackFrame frame("kzl_Object_obj_player_acampamento_Create_0", 1);
  DefineVisualPlace(self);
}

void kzl_Object_obj_player_peleja_Create_0(CInstance* self, CInstance*) {
  QJStackFrame frame("kzl_Object_obj_player_peleja_Create_0", 1);
  DefineVisualPlace(self);
}
