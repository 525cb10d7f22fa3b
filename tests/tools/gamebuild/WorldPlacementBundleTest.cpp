// World placement in the started bundle, as a player meets it: every placed
// instance's pre-create code is bound and runs before its Create event, the
// camp's depth-sorted scenery is drawn by its depth controller lowest first,
// and the battle ground fills the cells around the camera with props and
// ground patches, the same for the same seed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "Files/Code/ErrorReport.h"
#include "Files/Code/GameCodeApi.h"
#include "Files/Instance/Instance.h"
#include "Files/Instance/Room.h"
#include "Files/Object/ObjectTable.h"
#include "Files/Room/RoomList.h"
#include "Files/RoomDraw/RoomDraw.h"
#include "Files/Sprite/SpriteTable.h"
#include "Files/Step/Step.h"
#include "game/code/system/CodeValues.h"
#include "tests/tools/gamebuild/StartedBundle.h"

namespace {

using namespace game_bundle_test;

// The numbers serve both as the argument of room_goto and as the index into Room_Data, so each
// must match the room's place in the built game.
constexpr int kTitleRoom = 1, kCampRoom = 2, kBattleRoom = 3;

// room_goto only requests the change; DoAStep_CheckRoomChange carries it out, without a whole
// step. A failed ASSERT here leaves this helper alone, so the calling test still runs on in
// whatever room is current.
void EnterRoom(int room) {
  Builtin("room_goto", {room});
  DoAStep_CheckRoomChange();
  ASSERT_EQ(Current_Room, room);
}

// The live instance made from placed instance `placed` of the room.
QJRValue Placed(int room, int placed) {
  // The index is not checked, so placed must be below the room's instance count.
  const CRoom* data = Room_Data(room);
  return QJRValue(double(data->m_pStorageInstances->records[placed]->id));
}

// Gives a default QJRValue when the id belongs to no live instance, so a lost instance shows up as
// a wrong value in the caller's check and not as a null access.
QJRValue Variable(const QJRValue& id, const char* name) {
  QJRValue value;
  CInstance* instance = CInstance::Find(int(id.asReal()));
  if (instance == nullptr) return value;
  return QJMemberGet(AsObject(instance), QJMemberName(name).Id());
}

// Joins the elements with single spaces, so one string comparison checks content, count and order
// together. An empty array gives an empty string.
std::string Texts(const RValue& array) {
  std::string text;
  for (int i = 0; i < game_code::Length(array); ++i)
    text += std::string(i > 0 ? " " : "") + RValue_StringText(&array.pRefArray->m_Array[i]);
  return text;
}

// Climbs the parent names one entry at a time; the object itself counts as its own descendant. An
// unknown name leaves parent empty and ends the climb with false, and the parent chain must not
// form a loop.
bool DescendsFrom(const manifest::Manifest& m, std::string object, const std::string& ancestor) {
  while (!object.empty()) {
    if (object == ancestor) return true;
    std::string parent;
    for (const manifest::ObjectEntry& entry : m.objects)
      if (entry.name == object) parent = entry.parent;
    object = parent;
  }
  return false;
}

TEST_F(StartedBundle, NoPreCreateFunctionIsPending) {
  // Other pending names are allowed; only those containing this prefix fail.
  for (const std::string& name : summary->pending)
    EXPECT_EQ(name.find("kzl_RoomCC_"), std::string::npos) << name;
}

TEST_F(StartedBundle, PlacedInstancesTakeTheirPreCreateValues) {
  EnterRoom(kTitleRoom);
  const QJRValue tipo = Variable(Placed(kTitleRoom, 1), "tipo");
  // The kind is checked apart from the number because asReal gives 2 for an integer as well as for
  // a real.
  EXPECT_EQ(tipo.Kind(), VALUE_INT64);
  EXPECT_EQ(tipo.asReal(), 2);
  EXPECT_EQ(Texts(Variable(Placed(kTitleRoom, 0), "layer_assets")),
            "Cenario_frente Cenario_dia Cenario_noite");
  EnterRoom(kCampRoom);
  for (int rock : {12, 25}) {
    const QJRValue index = Variable(Placed(kCampRoom, rock), "meu_index");
    EXPECT_EQ(index.Kind(), VALUE_REAL) << rock;
    EXPECT_EQ(index.asReal(), 1) << rock;
  }
  EXPECT_EQ(Texts(Variable(Placed(kCampRoom, 32), "layer_assets")), "Chao");
}

TEST_F(StartedBundle, TheCampsSceneryIsDrawnByItsDepthControllerLowestFirst) {
  EnterRoom(kCampRoom);
  DoAStep();
  DoAStep();
  // Points into m->rooms, so it holds only as long as the manifest does.
  const manifest::RoomSpec* camp = nullptr;
  for (const manifest::RoomSpec& room : m->rooms)
    if (room.name == "rm_acampamento") camp = &room;
  ASSERT_NE(camp, nullptr);
  std::vector<double> placed;
  for (size_t i = 0; i < camp->instances.size(); ++i)
    if (DescendsFrom(*m, camp->instances[i].object, "obj_pai_depth"))
      placed.push_back(Placed(kCampRoom, int(i)).asReal());
  // Pins the count so that the loop over placed below cannot pass by having nothing to check.
  EXPECT_EQ(placed.size(), 78u);
  const QJRValue list = Global("depth_instances_in_view");
  // A multiset keeps repeats, so an id listed twice gives a count of 2 and fails, where a set
  // would hide it.
  std::multiset<double> listed;
  for (int i = 0; i < game_code::Length(list); ++i)
    listed.insert(REAL_RValue_Ex(&list.pRefArray->m_Array[i]));
  for (const double id : placed) {
    EXPECT_EQ(listed.count(id), 1u) << id;
    // An invisible instance gets no Draw event of its own, which leaves the drawing to the
    // controller.
    EXPECT_FALSE(Variable(QJRValue(id), "visible").asBool()) << id;
  }
  Draw_Room();
  const QJRValue controller = Builtin("instance_find", {Object_Find("obj_depth_controller"), 0.0});
  const QJRValue grid = Variable(controller, "ds_depth_grid");
  const int rows = int(Builtin("ds_grid_height", {grid}).asReal());
  EXPECT_EQ(rows, game_code::Length(list));
  // Column 1 holds the sort key. Each row is compared with the one before it, and equal keys are
  // allowed.
  for (int row = 1; row < rows; ++row)
    EXPECT_LE(Builtin("ds_grid_get", {grid, 1.0, row - 1}).asReal(),
              Builtin("ds_grid_get", {grid, 1.0, row}).asReal())
        << row;
}

// Writes the four globals that is_instance_in_view is tested against. The two arrays run in
// parallel, so their order must stay left, top, right, bottom.
void SetSafetyArea(double left, double top, double right, double bottom) {
  const char* names[] = {"borda_seguranca_camera_left", "borda_seguranca_camera_top",
                         "borda_seguranca_camera_right", "borda_seguranca_camera_bottom"};
  const double values[] = {left, top, right, bottom};
  for (int i = 0; i < 4; ++i) QJMemberSet(g_pGlobal, QJMemberName(names[i]).Id(), QJRValue(values[i]));
}

// With a mask sprite the instance's bounding box decides, touching edges
// included; without one, the 2 x 2 box around its position.
TEST_F(StartedBundle, AnInstanceWithAMaskIsInViewByItsBoundingBox) {
  EnterRoom(kCampRoom);
  const QJRValue id = Builtin("instance_create_depth", {1000.0, 1000.0, 0.0, Object_Find("obj_pai_depth")});
  CInstance* instance = CInstance::Find(int(id.asReal()));
  ASSERT_NE(instance, nullptr);
  QJMemberSet(AsObject(instance), QJMemberName("mask_index").Id(),
              QJRValue(double(Sprite_Find("spr_acamp_pedras_001_2k"))));
  const double left = Variable(id, "bbox_left").asReal(), right = Variable(id, "bbox_right").asReal();
  const double top = Variable(id, "bbox_top").asReal(), bottom = Variable(id, "bbox_bottom").asReal();
  ASSERT_LT(right - left, 4000);
  // A width above 10 shows that the sprite's box is in use, since the box used without a mask is
  // only 2 wide.
  ASSERT_GT(right - left, 10);
  // Each area matches the box exactly on one axis, so the result hinges on a single edge of the
  // other axis.
  const struct {
    const char* name;
    double left, top, right, bottom;
    bool inView;
  } cases[] = {
      {"area right of the box, touching", right, top, right + 100, bottom, true},
      {"area right of the box, apart", right + 0.5, top, right + 100, bottom, false},
      {"area left of the box, touching", left - 100, top, left, bottom, true},
      {"area above the box, apart", left, top - 100, right, top - 0.5, false},
      {"area below the box, touching", left, bottom, right, bottom + 100, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // No step may run between setting the area and asking, because the camera would overwrite it.
    SetSafetyArea(c.left, c.top, c.right, c.bottom);
    EXPECT_EQ(CallGlobal("is_instance_in_view", {id}).asBool(), c.inView);
  }
  // Without the mask only the position counts.
  QJMemberSet(AsObject(instance), QJMemberName("mask_index").Id(), QJRValue(-1.0));
  // The box around (1000, 1000) spans 999 to 1001, so an area starting at 1001 just touches it and
  // one starting at 1001.5 misses.
  SetSafetyArea(1001, 1001, 2000, 2000);
  EXPECT_TRUE(CallGlobal("is_instance_in_view", {id}).asBool());
  SetSafetyArea(1001.5, 1001, 2000, 2000);
  EXPECT_FALSE(CallGlobal("is_instance_in_view", {id}).asBool());
  Builtin("instance_destroy", {id});
  // The camera puts its area back at the next step.
  DoAStep();
}

// What the battle ground holds: each cell's props (object, start position)
// and the ground patches inside the room.
struct Layout {
  // Keyed by column, then row. A cell without props has no key at all, which the test uses to tell
  // filled cells from empty ones.
  std::map<std::pair<int, int>, std::vector<std::tuple<std::string, double, double>>> props;
  std::vector<std::pair<double, double>> patches;
  bool operator==(const Layout&) const = default;
};

// The global array is indexed by column first; both indexes must be 0 to 5.
QJRValue CellAt(int column, int row) {
  const QJRValue map = QJMemberGet(g_pGlobal, QJMemberName("celulas_mapa").Id());
  const QJRValue cells(map[column]);
  return QJRValue(cells[row]);
}

Layout BattleGroundAfterTwoSteps(double seed) {
  // Seeding comes before the room is entered, so random numbers drawn during its creation follow
  // the seed too.
  Builtin("random_set_seed", {seed});
  EnterRoom(kBattleRoom);
  DoAStep();
  DoAStep();
  Layout layout;
  for (int c = 0; c < 6; ++c) {
    for (int r = 0; r < 6; ++r) {
      const QJRValue props = Variable(CellAt(c, r), "meus_cenarios");
      for (int i = 0; i < game_code::Length(props); ++i) {
        const QJRValue prop(props.pRefArray->m_Array[i]);
        const CInstance* instance = CInstance::Find(int(prop.asReal()));
        // The "?" stands in for a prop whose instance is gone and later fails the object name
        // check.
        const std::string object =
            instance != nullptr ? Object_Name(int(Variable(prop, "object_index").asReal())) : "?";
        layout.props[{c, r}].emplace_back(object, Variable(prop, "xstart").asReal(),
                                          Variable(prop, "ystart").asReal());
      }
    }
  }
  const QJRValue layer = Builtin("layer_get_id", {"Cenarios_chao"});
  const QJRValue elements = Builtin("layer_get_all_elements", {layer});
  for (int i = 0; i < game_code::Length(elements); ++i) {
    const QJRValue element(elements.pRefArray->m_Array[i]);
    const double x = Builtin("layer_sprite_get_x", {element}).asReal();
    const double y = Builtin("layer_sprite_get_y", {element}).asReal();
    // Six cells of 6000 make 36000, and the far edge is excluded. Negative positions would also
    // give negative fmod remainders in the spacing check.
    if (x >= 0 && x < 36000 && y >= 0 && y < 36000) layout.patches.emplace_back(x, y);
  }
  // Sorting makes the comparison of two layouts independent of the order in which the layer lists
  // its elements.
  std::sort(layout.patches.begin(), layout.patches.end());
  return layout;
}

TEST_F(StartedBundle, TheBattleGroundFillsTheCellsAroundTheCamera) {
  const Layout first = BattleGroundAfterTwoSteps(2026);
  for (int c = 0; c < 6; ++c) {
    for (int r = 0; r < 6; ++r) {
      SCOPED_TRACE(std::to_string(c) + ", " + std::to_string(r));
      const QJRValue cell = CellAt(c, r);
      EXPECT_EQ(Variable(cell, "x").asReal(), 6000 * c);
      EXPECT_EQ(Variable(cell, "y").asReal(), 6000 * r);
      // The view (2560 x 1440) is centred at (18000, 18000): the safety area
      // reaches 7680 across and 4320 up and down.
      const bool near = c >= 1 && c <= 4 && r >= 2 && r <= 3;
      // Checks both ways: near cells must hold something and far cells nothing.
      EXPECT_EQ(first.props.count({c, r}) != 0, near);
    }
  }
  // One thing per sub-square, at least 125 inside it.
  std::set<std::pair<int, int>> squares;
  // Props and patches share the squares set, so a patch in a prop's square fails as well. For x =
  // 10625 the remainder is 125, just allowed, and the square's column is 21. The 1e-3 leaves room
  // for rounding.
  auto place = [&](double x, double y) {
    EXPECT_GE(std::fmod(x, 500), 125 - 1e-3) << x;
    EXPECT_LE(std::fmod(x, 500), 375 + 1e-3) << x;
    EXPECT_GE(std::fmod(y, 500), 125 - 1e-3) << y;
    EXPECT_LE(std::fmod(y, 500), 375 + 1e-3) << y;
    EXPECT_TRUE(squares.insert({int(x / 500), int(y / 500)}).second) << x << ", " << y;
  };
  size_t props = 0;
  for (const auto& [cell, list] : first.props) {
    for (const auto& [object, x, y] : list) {
      EXPECT_TRUE(object == "obj_cenario_peleja" || object == "obj_comp_quebravel") << object;
      place(x, y);
      ++props;
    }
  }
  for (const auto& [x, y] : first.patches) place(x, y);
  // The eight near cells have 144 sub-squares each, 1152 in all; these lower bounds keep the
  // placement checks from passing on nearly bare ground.
  EXPECT_GT(props, 100u);
  EXPECT_GT(first.patches.size(), 10u);
  // The same seed, the same ground.
  EnterRoom(kCampRoom);
  // The camp visit in between makes this a fresh entry into the battle room. Positions must match
  // exactly, without tolerance, and so must the order of props within a cell.
  EXPECT_TRUE(BattleGroundAfterTwoSteps(2026) == first);
  EnterRoom(kCampRoom);
}

}  // namespace
