// scr_depth: depth sorting. Instances of obj_pai_depth's descendants are
// drawn by the room's obj_depth_controller, lowest first, instead of by the
// room at their layer's depth; this file keeps the list of those near the
// camera (global depth_instances_in_view) and answers whether an instance
// overlaps the camera's safety area. The file-level script starts the list
// empty and binds the four functions.
#include "Files/Code/GameCodeApi.h"
#include "game/code/system/CodeValues.h"
#include "game/code/system/Utilitarios.h"
#include "game/code/world/World.h"
#include "game/code/world/WorldInstances.h"

using namespace game_code;

namespace {

constexpr double kDepthNoone = -4;

QJBuiltin s_depthSpriteExists("sprite_exists");
QJBuiltin s_depthArrayPush("array_push");

QJMemberName s_depthList("depth_instances_in_view");
QJMemberName s_depthId("id");
QJMemberName s_depthX("x");
QJMemberName s_depthY("y");
QJMemberName s_depthVisible("visible");
QJMemberName s_depthMaskIndex("mask_index");
QJMemberName s_depthBboxLeft("bbox_left");
QJMemberName s_depthBboxTop("bbox_top");
QJMemberName s_depthBboxRight("bbox_right");
QJMemberName s_depthBboxBottom("bbox_bottom");
QJMemberName s_depthBordaLeft("borda_seguranca_camera_left");
QJMemberName s_depthBordaTop("borda_seguranca_camera_top");
QJMemberName s_depthBordaRight("borda_seguranca_camera_right");
QJMemberName s_depthBordaBottom("borda_seguranca_camera_bottom");

struct DepthDeclaration {
  QJMemberName name;
  PFUNC_QJC function;
};
// In the order the file-level script binds them.
DepthDeclaration s_depthFunctions[] = {
    {QJMemberName("is_instance_in_view"), kzl_Script_is_instance_in_view},
    {QJMemberName("depth_update_instances_in_view"), kzl_Script_depth_update_instances_in_view},
    {QJMemberName("depth_add_instance"), kzl_Script_depth_add_instance},
    {QJMemberName("depth_remove_instance"), kzl_Script_depth_remove_instance},
};

bool InView(CInstance* self, CInstance* other, const QJRValue& instance) {
  RValue* pointers[] = {const_cast<QJRValue*>(&instance)};
  QJRValue answer;
  kzl_Script_is_instance_in_view(self, other, answer, 1, pointers);
  return answer.asBool();
}

void AppendToList(CInstance* self, CInstance* other, const QJRValue& instance) {
  // The global's own array: arrays are shared, so the push grows it in place.
  QJRValue list = Global(s_depthList), entry(instance);
  Call(s_depthArrayPush, self, other, {&list, &entry});
}

}  // namespace

RValue& kzl_GlobalScript_scr_depth(CInstance* self, CInstance* other, RValue& result, int, RValue**) {
  QJStackFrame frame("kzl_GlobalScript_scr_depth", 1);
  SetGlobal(s_depthList, NewArray(self, other, 0));
  for (DepthDeclaration& declaration : s_depthFunctions)
    BindGlobalFunction(self, declaration.name, declaration.function);
  return result;
}

// is_instance_in_view(inst): whether the instance's box overlaps the camera's
// safety area, touching edges included. Missing, undefined and noone mean
// the caller. The box is the bounding box when mask_index is a sprite, else
// the 2 x 2 box around the position.
RValue& kzl_Script_is_instance_in_view(CInstance* self, CInstance* other, RValue& result, int argc,
                                       RValue** args) {
  QJStackFrame frame("kzl_Script_is_instance_in_view", 1);
  QJRValue instance = ArgumentOr(argc, args, 0, QJRValue(kDepthNoone));
  if (Equal(instance, QJRValue(kDepthNoone))) instance = QJMemberGet(AsObject(self), s_depthId.Id());
  frame.Line(3);
  QJRValue mask = TargetVariable(instance, s_depthMaskIndex);
  double left, top, right, bottom;
  if (Call(s_depthSpriteExists, self, other, {&mask}).asBool()) {
    left = TargetVariable(instance, s_depthBboxLeft).asReal();
    top = TargetVariable(instance, s_depthBboxTop).asReal();
    right = TargetVariable(instance, s_depthBboxRight).asReal();
    bottom = TargetVariable(instance, s_depthBboxBottom).asReal();
  } else {
    const double x = TargetVariable(instance, s_depthX).asReal();
    const double y = TargetVariable(instance, s_depthY).asReal();
    left = x - 1;
    top = y - 1;
    right = x + 1;
    bottom = y + 1;
  }
  frame.Line(9);
  const bool overlaps =
      right >= Global(s_depthBordaLeft).asReal() && left <= Global(s_depthBordaRight).asReal() &&
      bottom >= Global(s_depthBordaTop).asReal() && top <= Global(s_depthBordaBottom).asReal();
  return Return(result, QJRValue(overlaps));
}

// depth_update_instances_in_view(): a new list of the active depth-sorted
// instances in view, in the order a with statement visits them.
RValue& kzl_Script_depth_update_instances_in_view(CInstance* self, CInstance* other, RValue& result, int,
                                                  RValue**) {
  QJStackFrame frame("kzl_Script_depth_update_instances_in_view", 1);
  SetGlobal(s_depthList, NewArray(self, other, 0));
  frame.Line(2);
  const QJRValue parent = WorldAssetIndex(self, other, "obj_pai_depth");
  WithInstances(self, other, parent, [](CInstance* instance, CInstance* caller) {
    const QJRValue noone(kDepthNoone);
    if (InView(instance, caller, noone))
      AppendToList(instance, caller, QJMemberGet(AsObject(instance), s_depthId.Id()));
  });
  return ReturnUndefined(result);
}

// depth_add_instance(inst): hides the instance from the room's own draw pass
// and lists it when it is in view; an instance listed already is listed again.
RValue& kzl_Script_depth_add_instance(CInstance* self, CInstance* other, RValue& result, int argc,
                                      RValue** args) {
  QJStackFrame frame("kzl_Script_depth_add_instance", 1);
  const QJRValue instance(QJArgument(argc, args, 0));
  SetTargetVariable(instance, s_depthVisible, QJRValue(false));
  frame.Line(2);
  if (InView(self, other, instance)) AppendToList(self, other, instance);
  return ReturnUndefined(result);
}

// depth_remove_instance(inst): removes every entry of the instance.
RValue& kzl_Script_depth_remove_instance(CInstance* self, CInstance* other, RValue& result, int argc,
                                         RValue** args) {
  QJStackFrame frame("kzl_Script_depth_remove_instance", 1);
  QJRValue list = Global(s_depthList), instance(QJArgument(argc, args, 0));
  RValue* pointers[] = {&list, &instance};
  QJRValue ignored;
  kzl_Script_array_remove(self, other, ignored, 2, pointers);
  return ReturnUndefined(result);
}
