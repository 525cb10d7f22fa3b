// obj_depth_controller: draws the depth-sorted instances near the camera,
// one per room. Each frame it puts the listed instances in a grid of (id,
// key) rows, the key y + x / room_width / 10 (rows by y, then left to right
// inside the room), sorts the rows by key and performs each active
// instance's Draw event, lowest key first, so that instances standing lower
// are drawn over those above them. The list is rebuilt one step after the
// controller starts and then once a second.
#include "Files/Code/GameCodeApi.h"
#include "game/code/system/CodeValues.h"
#include "game/code/world/World.h"
#include "game/code/world/WorldInstances.h"

using namespace game_code;

namespace {

constexpr double kDepthGridColumns = 2;
constexpr int kDepthDrawEvent = 8;
constexpr int kDepthGameSpeedFps = 0;

QJBuiltin s_depthGridCreate("ds_grid_create");
QJBuiltin s_depthGridResize("ds_grid_resize");
QJBuiltin s_depthGridSet("ds_grid_set");
QJBuiltin s_depthGridGet("ds_grid_get");
QJBuiltin s_depthGridSort("ds_grid_sort");
QJBuiltin s_depthGridDestroy("ds_grid_destroy");
QJBuiltin s_depthEventPerform("event_perform");
QJBuiltin s_depthGameGetSpeed("game_get_speed");
QJBuiltinVariable s_depthRoomWidth("room_width");

QJMemberName s_depthGrid("ds_depth_grid");
QJMemberName s_depthListOfController("depth_instances_in_view");
QJMemberName s_depthEntryX("x");
QJMemberName s_depthEntryY("y");

void RebuildList(CInstance* self, CInstance* other) {
  QJRValue ignored;
  kzl_Script_depth_update_instances_in_view(self, other, ignored, 0, nullptr);
}

// The sort key of a listed instance. An entry whose instance no longer
// exists (its Destroy event did not unregister it) keeps its row with key 0
// and is skipped when drawing, rather than ending the game on its position.
QJRValue SortKey(const QJRValue& entry, const QJRValue& roomWidth) {
  if (InstanceGone(entry)) return QJRValue(0.0);
  return TargetVariable(entry, s_depthEntryY) +
         TargetVariable(entry, s_depthEntryX) / roomWidth / QJRValue(10.0);
}

}  // namespace

void kzl_Object_obj_depth_controller_Create_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_depth_controller_Create_0", 1);
  QJRValue width(kDepthGridColumns), height(1.0);
  QJMemberSet(AsObject(self), s_depthGrid.Id(), Call(s_depthGridCreate, self, other, {&width, &height}));
  frame.Line(2);
  RebuildList(self, other);
  SetAlarm(self, 0, 1);
}

void kzl_Object_obj_depth_controller_Alarm_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_depth_controller_Alarm_0", 1);
  RebuildList(self, other);
  QJRValue fps(kDepthGameSpeedFps);
  SetAlarm(self, 0, Call(s_depthGameGetSpeed, self, other, {&fps}).asReal());
}

void kzl_Object_obj_depth_controller_Draw_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_depth_controller_Draw_0", 1);
  const QJRValue list = Global(s_depthListOfController);
  const int n = Length(list);
  QJRValue grid = QJMemberGet(AsObject(self), s_depthGrid.Id());
  QJRValue width(kDepthGridColumns), height(n);
  Call(s_depthGridResize, self, other, {&grid, &width, &height});
  frame.Line(3);
  const QJRValue roomWidth = s_depthRoomWidth.Get(self);
  QJRValue idColumn(0.0), keyColumn(1.0);
  for (int i = 0; i < n; ++i) {
    QJRValue row(i), entry(list[i]);
    QJRValue key = SortKey(entry, roomWidth);
    Call(s_depthGridSet, self, other, {&grid, &idColumn, &row, &entry});
    Call(s_depthGridSet, self, other, {&grid, &keyColumn, &row, &key});
  }
  frame.Line(6);
  QJRValue ascending(true);
  Call(s_depthGridSort, self, other, {&grid, &keyColumn, &ascending});
  frame.Line(7);
  QJRValue type(kDepthDrawEvent), number(0.0);
  for (int i = 0; i < n; ++i) {
    QJRValue row(i);
    const QJRValue entry = Call(s_depthGridGet, self, other, {&grid, &idColumn, &row});
    // Only an active instance takes part in a with statement.
    WithInstances(self, other, entry, [&](CInstance* instance, CInstance* caller) {
      Call(s_depthEventPerform, instance, caller, {&type, &number});
    });
  }
}

void kzl_Object_obj_depth_controller_CleanUp_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_depth_controller_CleanUp_0", 1);
  QJRValue grid = QJMemberGet(AsObject(self), s_depthGrid.Id());
  Call(s_depthGridDestroy, self, other, {&grid});
}
