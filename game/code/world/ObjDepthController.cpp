// obj_depth_controller: draws the depth-sorted instances near the camera,
// one per room. Each frame it sorts the listed instances by the key y + x /
// room_width / 10 (rows by y, then left to right inside the room), keeps
// the sorted (id, key) rows in its grid and performs each active instance's
// Draw event, lowest key first, so that instances standing lower are drawn
// over those above them. The list is rebuilt one step after the
// controller starts and then once a second.
#include <algorithm>
#include <vector>

#include "Files/Code/GameCodeApi.h"
#include "Files/Function/Misc/EventBuiltins.h"
#include "Files/Instance/Instance.h"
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
QJBuiltin s_depthGridDestroy("ds_grid_destroy");
QJBuiltin s_depthGameGetSpeed("game_get_speed");
QJBuiltinVariable s_depthRoomWidth("room_width");

QJMemberName s_depthGrid("ds_depth_grid");
QJMemberName s_depthListOfController("depth_instances_in_view");

void RebuildList(CInstance* self, CInstance* other) {
  QJRValue ignored;
  kzl_Script_depth_update_instances_in_view(self, other, ignored, 0, nullptr);
}

// A listed entry's sort key and its place in the list, read before any Draw
// runs. An entry whose instance no longer exists (its Destroy event did not
// unregister it) keeps its row with key 0 and is skipped when drawing,
// rather than ending the game on its position. The rows stay small (the
// entry's value is kept apart, in list order): sorting 2000 of them every
// frame moved the values themselves about.
struct DepthRow {
  double key;
  int entry;
};

// An instance's x and y are its own position fields, whatever its object
// declares: read straight from it.
double KeyOf(const RValue& entry, double roomWidth) {
  const CInstance* instance = AsInstance(LiveInstance(entry));
  if (instance == nullptr) return 0;
  const double x = instance->i_x;
  const double y = instance->i_y;
  return y + x / roomWidth / 10;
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

// The rows are sorted by key ascending, keeping the list's order among
// equal keys so that the drawing order does not change from frame to frame;
// the grid holds them in that order once drawn.
void kzl_Object_obj_depth_controller_Draw_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_depth_controller_Draw_0", 1);
  const QJRValue list = Global(s_depthListOfController);
  const int n = Length(list);
  QJRValue grid = QJMemberGet(AsObject(self), s_depthGrid.Id());
  QJRValue width(kDepthGridColumns), height(n);
  Call(s_depthGridResize, self, other, {&grid, &width, &height});
  frame.Line(3);
  const double roomWidth = s_depthRoomWidth.Get(self).asReal();
  std::vector<QJRValue> ids;
  std::vector<DepthRow> rows;
  ids.reserve(static_cast<size_t>(n));
  rows.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    ids.emplace_back(list[i]);
    rows.push_back({KeyOf(list[i], roomWidth), i});
  }
  std::stable_sort(rows.begin(), rows.end(),
                   [](const DepthRow& a, const DepthRow& b) { return a.key < b.key; });
  frame.Line(6);
  QJRValue idColumn(0.0), keyColumn(1.0);
  for (int i = 0; i < n; ++i) {
    const DepthRow& sorted = rows[static_cast<size_t>(i)];
    QJRValue row(i), key(sorted.key);
    Call(s_depthGridSet, self, other, {&grid, &idColumn, &row, &ids[static_cast<size_t>(sorted.entry)]});
    Call(s_depthGridSet, self, other, {&grid, &keyColumn, &row, &key});
  }
  frame.Line(7);
  for (const DepthRow& sorted : rows) {
    // with (id) event_perform(ev_draw, 0): only an active instance takes
    // part in a with statement, and the controller is its other.
    const QJRValue& id = ids[static_cast<size_t>(sorted.entry)];
    CInstance* instance = CInstance::Find(static_cast<int>(id.asInt64()));
    if (instance != nullptr && WithEligible(instance))
      QJKZL_event_perform(instance, self, kDepthDrawEvent, 0);
  }
}

void kzl_Object_obj_depth_controller_CleanUp_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_depth_controller_CleanUp_0", 1);
  QJRValue grid = QJMemberGet(AsObject(self), s_depthGrid.Id());
  Call(s_depthGridDestroy, self, other, {&grid});
}
