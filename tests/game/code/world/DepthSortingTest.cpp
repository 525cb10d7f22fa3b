// Depth sorting in the test world's room 1000 wide: the controller's Draw
// performs the listed instances' Draw events by y + x / room_width / 10, the
// safety area decides what is listed, and registering, removing and
// rebuilding keep the list as the drawing expects. draw_self (obj_pai_depth's
// Draw) is replaced by a log of the instances it was performed for.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/GameCodeApi.h"
#include "Files/Code/ScriptException.h"
#include "Files/Variable/GlobalVariables.h"
#include "Files/Variable/VariableAccess.h"
#include "game/code/system/CodeValues.h"
#include "game/code/world/World.h"
#include "game/code/world/WorldInstances.h"
#include "tests/game/code/GameWorld.h"
#include "tests/game/code/world/PlacementWorld.h"

// The controller's events, as the event dispatch runs them.
void kzl_Object_obj_depth_controller_Draw_0(CInstance* self, CInstance* other);
void kzl_Object_obj_depth_controller_Alarm_0(CInstance* self, CInstance* other);

namespace {

using game_world::Builtin;
using game_world::Global;
using game_world::SetGlobal;
using namespace placement_world;

std::vector<double>& DrawnIds() {
  static std::vector<double> drawn;
  return drawn;
}

void LogDrawSelf(RValue& result, CInstance* self, CInstance*, int, RValue*) {
  DrawnIds().push_back(QJMemberGet(AsObject(self), QJMemberName("id").Id()).asReal());
  RValue_SetUndefined(&result);
}

double IdNumber(const QJRValue& value) { return value.asReal(); }

class DepthSorting : public game_world::GameCodeTest {
 protected:
  void SetUp() override {
    GameCodeTest::SetUp();
    UsePlacementAssets();
    game_world::RecordBuiltins({"draw_self"});
    Function_Replace("draw_self", LogDrawSelf);
    DrawnIds().clear();
    SafetyArea(-100000, -100000, 100000, 100000);
  }
  KeptGlobals kept_{PLACEMENT_CAMERA_GLOBALS};

  static void SafetyArea(double left, double top, double right, double bottom) {
    SetGlobal("borda_seguranca_camera_left", left);
    SetGlobal("borda_seguranca_camera_top", top);
    SetGlobal("borda_seguranca_camera_right", right);
    SetGlobal("borda_seguranca_camera_bottom", bottom);
  }
  static QJRValue Create(double x, double y, int object = kDepthChild) {
    return Builtin("instance_create_layer", {x, y, "Instancias", object});
  }
  static CInstance* InstanceOf(const QJRValue& id) { return AsInstance(Instance_FindByNumber(id.asInt64())); }
  static QJRValue Member(const QJRValue& id, const char* name) {
    QJMemberName member(name);
    return game_code::TargetVariable(id, member);
  }
  static std::vector<double> List() {
    std::vector<double> ids;
    const QJRValue list = Global("depth_instances_in_view");
    for (int i = 0; i < game_code::Length(list); ++i) ids.push_back(REAL_RValue_Ex(&list[i]));
    return ids;
  }
  // The list in ascending order: a rebuild lists in the with statement's order.
  static std::vector<double> SortedList() {
    std::vector<double> ids = List();
    std::sort(ids.begin(), ids.end());
    return ids;
  }
  // The controller's Draw event, as the room's draw pass performs it.
  static void DrawController(const QJRValue& controller) {
    CInstance* instance = InstanceOf(controller);
    kzl_Object_obj_depth_controller_Draw_0(instance, instance);
  }
  // A global function called with the instance as self.
  static QJRValue CallAs(const QJRValue& id, const char* name, std::initializer_list<QJRValue> arguments) {
    QJRValue method = Global(name);
    std::vector<QJRValue> values(arguments);
    std::vector<RValue*> pointers;
    for (QJRValue& value : values) pointers.push_back(&value);
    CInstance* self = InstanceOf(id);
    QJRValue result;
    QJKZL_CallMethod(self, self, result, int(pointers.size()), &method, pointers.data());
    return result;
  }
};

TEST_F(DepthSorting, RowsDrawByYThenLeftToRightInsideTheRoom) {
  InRoom room(kDepthRoom);
  const QJRValue controller = Create(0, 0, kDepthController);
  const QJRValue lowerRight = Create(900, 100);
  const QJRValue higherLeft = Create(0, 100.05);
  const QJRValue rowRight = Create(500, 50);
  const QJRValue rowLeft = Create(100, 50);
  DrawnIds().clear();
  DrawController(controller);
  // 100.09 sorts after 100.05 although it stands higher.
  EXPECT_EQ(DrawnIds(), (std::vector<double>{IdNumber(rowLeft), IdNumber(rowRight), IdNumber(higherLeft),
                                             IdNumber(lowerRight)}));
  const QJRValue grid = Member(controller, "ds_depth_grid");
  ASSERT_EQ(Builtin("ds_grid_height", {grid}).asReal(), 4);
  ASSERT_EQ(Builtin("ds_grid_width", {grid}).asReal(), 2);
  // Positions are kept in single precision: 100.05 is 100.0500030517578.
  const double keys[] = {50.01, 50.05, 100.05, 100.09};
  for (int row = 0; row < 4; ++row) {
    SCOPED_TRACE(row);
    EXPECT_NEAR(Builtin("ds_grid_get", {grid, 1.0, row}).asReal(), keys[row], 1e-5);
    EXPECT_EQ(Builtin("ds_grid_get", {grid, 0.0, row}).asReal(), DrawnIds()[row]);
  }
  // Every registered instance is hidden from the room's own pass.
  for (const QJRValue& id : {lowerRight, higherLeft, rowRight, rowLeft})
    EXPECT_FALSE(Member(id, "visible").asBool());
}

// Many rows, keys repeated (the same spot, and spots whose keys meet in
// single precision) and a gone entry among them: the drawing order and the
// grid are the list stably sorted by key, each id in the list's own value.
TEST_F(DepthSorting, EqualKeysKeepTheListsOrderAndTheGridHoldsTheSortedRows) {
  InRoom room(kDepthRoom);
  const QJRValue controller = Create(0, 0, kDepthController);
  std::vector<QJRValue> made;
  for (int i = 0; i < 40; ++i) {
    // Four spots taken in turn, and every fifth one a row of its own.
    const double x = i % 5 == 0 ? 37.0 * i : 100.0 * (i % 4);
    const double y = i % 5 == 0 ? 600.0 - 3 * i : 200.0 + 50 * (i % 4 == 3);
    made.push_back(Create(x, y));
  }
  const QJRValue gone = Create(10, 20, kNotDepthSorted);
  game_world::Call("depth_add_instance", {gone});
  Builtin("instance_destroy", {gone});
  const std::vector<double> listed = List();
  ASSERT_EQ(listed.size(), made.size() + 1);
  // The keys from x and y as scripts read them (single precision), the room
  // 1000 wide.
  std::vector<std::pair<double, double>> expected;  // (key, id) in list order
  for (double id : listed) {
    const bool live = id != IdNumber(gone);
    const double key =
        live ? Member(QJRValue(id), "y").asReal() + Member(QJRValue(id), "x").asReal() / 1000 / 10 : 0;
    expected.push_back({key, id});
  }
  std::stable_sort(expected.begin(), expected.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  DrawnIds().clear();
  DrawController(controller);
  std::vector<double> drawn;
  for (const auto& [key, id] : expected)
    if (id != IdNumber(gone)) drawn.push_back(id);
  EXPECT_EQ(DrawnIds(), drawn);
  const QJRValue grid = Member(controller, "ds_depth_grid");
  ASSERT_EQ(Builtin("ds_grid_height", {grid}).asReal(), double(expected.size()));
  for (size_t row = 0; row < expected.size(); ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(Builtin("ds_grid_get", {grid, 0.0, double(row)}).asReal(), expected[row].second);
    EXPECT_EQ(Builtin("ds_grid_get", {grid, 1.0, double(row)}).asReal(), expected[row].first);
  }
}

TEST_F(DepthSorting, WithoutAMaskTheTwoByTwoBoxTouchingTheAreaIsInView) {
  InRoom room(kDepthRoom);
  SafetyArea(100, 200, 300, 400);
  const struct {
    double x, y;
    bool inView;
  } cases[] = {
      {99, 300, true},  {98.999, 300, false},  {301, 300, true},      {301.001, 300, false},
      {200, 199, true}, {200, 198.999, false}, {200, 401, true},      {200, 401.001, false},
      {200, 300, true}, {99, 199, true},       {301.001, 401, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
    const QJRValue id = Create(c.x, c.y, kNotDepthSorted);
    EXPECT_EQ(game_world::Call("is_instance_in_view", {id}).asBool(), c.inView);
    // Missing, undefined and noone mean the caller.
    EXPECT_EQ(CallAs(id, "is_instance_in_view", {}).asBool(), c.inView);
    EXPECT_EQ(CallAs(id, "is_instance_in_view", {QJRValue()}).asBool(), c.inView);
    EXPECT_EQ(CallAs(id, "is_instance_in_view", {-4.0}).asBool(), c.inView);
    Builtin("instance_destroy", {id});
  }
}

TEST_F(DepthSorting, AnInstanceRegisteredOutsideIsHiddenUntilARebuildFindsIt) {
  InRoom room(kDepthRoom);
  SafetyArea(0, 0, 500, 500);
  const QJRValue controller = Create(0, 0, kDepthController);
  const QJRValue inside = Create(10, 10);
  const QJRValue outside = Create(800, 800);
  EXPECT_FALSE(Member(outside, "visible").asBool());
  EXPECT_EQ(List(), std::vector<double>{IdNumber(inside)});
  DrawnIds().clear();
  DrawController(controller);
  EXPECT_EQ(DrawnIds(), std::vector<double>{IdNumber(inside)});
  QJMemberName x("x"), y("y");
  game_code::SetTargetVariable(outside, x, QJRValue(400.0));
  game_code::SetTargetVariable(outside, y, QJRValue(400.0));
  game_world::Call("depth_update_instances_in_view");
  DrawnIds().clear();
  DrawController(controller);
  EXPECT_EQ(DrawnIds(), (std::vector<double>{IdNumber(inside), IdNumber(outside)}));
  // Only descendants of obj_pai_depth are found by a rebuild; another object
  // registered by hand stays hidden once the list is rebuilt.
  const QJRValue stranger = Create(20, 20, kNotDepthSorted);
  game_world::Call("depth_add_instance", {stranger});
  EXPECT_FALSE(Member(stranger, "visible").asBool());
  EXPECT_EQ(List().size(), 3u);
  game_world::Call("depth_update_instances_in_view");
  EXPECT_EQ(SortedList(), (std::vector<double>{IdNumber(inside), IdNumber(outside)}));
  EXPECT_FALSE(Member(stranger, "visible").asBool());
}

TEST_F(DepthSorting, TwiceRegisteredDrawsTwiceAndIsRemovedTwice) {
  InRoom room(kDepthRoom);
  const QJRValue controller = Create(0, 0, kDepthController);
  const QJRValue a = Create(10, 10);
  const QJRValue b = Create(10, 20);
  game_world::Call("depth_add_instance", {a});
  EXPECT_EQ(List(), (std::vector<double>{IdNumber(a), IdNumber(b), IdNumber(a)}));
  DrawnIds().clear();
  DrawController(controller);
  EXPECT_EQ(DrawnIds(), (std::vector<double>{IdNumber(a), IdNumber(a), IdNumber(b)}));
  game_world::Call("depth_remove_instance", {a});
  EXPECT_EQ(List(), std::vector<double>{IdNumber(b)});
  // Its Destroy event takes an instance out of the list.
  Builtin("instance_destroy", {b});
  EXPECT_TRUE(List().empty());
}

TEST_F(DepthSorting, ADeactivatedEntryIsSortedButNotDrawn) {
  InRoom room(kDepthRoom);
  const QJRValue controller = Create(0, 0, kDepthController);
  const QJRValue a = Create(10, 10);
  const QJRValue b = Create(10, 20);
  Builtin("instance_deactivate_object", {a});
  DrawnIds().clear();
  DrawController(controller);
  EXPECT_EQ(DrawnIds(), std::vector<double>{IdNumber(b)});
  const QJRValue grid = Member(controller, "ds_depth_grid");
  EXPECT_EQ(Builtin("ds_grid_height", {grid}).asReal(), 2);
  EXPECT_EQ(Builtin("ds_grid_get", {grid, 0.0, 0.0}).asReal(), IdNumber(a));
  Builtin("instance_activate_object", {a});
}

TEST_F(DepthSorting, AnEmptyListDrawsNothing) {
  InRoom room(kDepthRoom);
  const QJRValue controller = Create(0, 0, kDepthController);
  SetGlobal("depth_instances_in_view", game_world::Array({}));
  DrawnIds().clear();
  DrawController(controller);
  EXPECT_TRUE(DrawnIds().empty());
  EXPECT_EQ(Builtin("ds_grid_height", {Member(controller, "ds_depth_grid")}).asReal(), 0);
}

// An instance destroyed without its Destroy event leaves its id behind; the
// draw pass skips it instead of ending the game on its position.
TEST_F(DepthSorting, AnEntryWhoseInstanceIsGoneIsSkipped) {
  InRoom room(kDepthRoom);
  const QJRValue controller = Create(0, 0, kDepthController);
  const QJRValue kept = Create(10, 10);
  const QJRValue gone = Create(10, 20, kNotDepthSorted);
  game_world::Call("depth_add_instance", {gone});
  Builtin("instance_destroy", {gone});
  ASSERT_EQ(List().size(), 2u);
  DrawnIds().clear();
  try {
    DrawController(controller);
  } catch (const QJKZLException& error) {
    ADD_FAILURE() << RValue_StringText(error.value().pObj->FindValue("message"));
  }
  EXPECT_EQ(DrawnIds(), std::vector<double>{IdNumber(kept)});
}

TEST_F(DepthSorting, TheControllerRebuildsOneStepAfterItStartsThenEverySecond) {
  InRoom room(kDepthRoom);
  const QJRValue early = Create(10, 10);
  SetGlobal("depth_instances_in_view", game_world::Array({}));
  const QJRValue controller = Create(0, 0, kDepthController);
  // Its Create rebuilt the list from the instances made before it.
  EXPECT_EQ(List(), std::vector<double>{IdNumber(early)});
  QJMemberName alarm("alarm");
  RValue value;
  Variable_GetValue_Direct(AsObject(InstanceOf(controller)), alarm.Id(), 0, &value, false, false);
  EXPECT_EQ(REAL_RValue_Ex(&value), 1);
  SetGlobal("depth_instances_in_view", game_world::Array({}));
  CInstance* instance = InstanceOf(controller);
  kzl_Object_obj_depth_controller_Alarm_0(instance, instance);
  EXPECT_EQ(List(), std::vector<double>{IdNumber(early)});
  Variable_GetValue_Direct(AsObject(instance), alarm.Id(), 0, &value, false, false);
  EXPECT_EQ(REAL_RValue_Ex(&value), Builtin("game_get_speed", {0.0}).asReal());
}

}  // namespace
