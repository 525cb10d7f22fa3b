// The endless battle ground in the test world's battle rooms: the cell
// grid, what a sub-square's roll gives, the ground patches' wrap copies, a
// seeded generation against a replay of the draw order, the cells' states
// and moves, and the actors' wrap. The test world's props have no code of
// their own (they only register for depth sorting), so they draw no random
// numbers. Cells are updated by calling their methods; the stepped room is
// checked on the built game (tests/tools/gamebuild).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Files/Code/GameCodeApi.h"
#include "game/code/system/CodeValues.h"
#include "game/code/world/GroundSeed.h"
#include "tests/game/code/GameWorld.h"
#include "tests/game/code/world/PlacementWorld.h"
#include "tests/game/code/world/SceneryWorld.h"

namespace {

using game_world::Builtin;
using game_world::Global;
using game_world::SetGlobal;
using namespace placement_world;
using namespace scenery_world;

constexpr double kGround = 36000;

class ProceduralScenery : public game_world::GameCodeTest {
 protected:
  void SetUp() override {
    GameCodeTest::SetUp();
    UsePlacementAssets();
    SafetyArea(-1, -1, -1, -1);
  }
  // The camera first (the cells read its position), then the controller,
  // whose Create lays the grid.
  static QJRValue StartGround(double cameraX = kGround / 2, double cameraY = kGround / 2) {
    const QJRValue camera = CreateOn("Controle", cameraX, cameraY, kCamera);
    // What obj_camera's Create gives the screen fitting to start from.
    for (const char* name : {"display_w", "display_h", "resolucao_previa"}) SetVar(camera, name, 0);
    CreateOn("Controle", 0, 0, kGroundController);
    return camera;
  }
  static int Columns() { return game_code::Length(Global("celulas_mapa")); }
  // The cells of the 36000 x 36000 ground (the map keeps the entries of a
  // wider ground entered before).
  static std::vector<QJRValue> AllCells() {
    std::vector<QJRValue> cells;
    for (int c = 0; c < 6; ++c)
      for (int r = 0; r < 6; ++r) cells.push_back(CellAt(c, r));
    return cells;
  }
  static void UpdateAll() {
    for (const QJRValue& cell : AllCells()) CallOwnMethod(cell, "update_cell_optimization_and_position");
  }
  static std::vector<QJRValue> Props(const QJRValue& cell) {
    std::vector<QJRValue> props;
    const QJRValue list = Value(cell, "meus_cenarios");
    for (int i = 0; i < game_code::Length(list); ++i) props.emplace_back(list[i]);
    return props;
  }
  // generate_inner_cells(props) called by the cell, into a new array.
  static std::vector<QJRValue> Generate(const QJRValue& cell) {
    QJRValue props = game_world::Array({});
    QJRValue method = Global("generate_inner_cells");
    CInstance* self = AsInstance(Instance_FindByNumber(cell.asInt64()));
    RValue* pointers[] = {&props};
    QJRValue ignored;
    QJKZL_CallMethod(self, self, ignored, 1, &method, pointers);
    std::vector<QJRValue> made;
    for (int i = 0; i < game_code::Length(props); ++i) made.emplace_back(props[i]);
    return made;
  }
  static std::string State(const QJRValue& cell) {
    return std::string(Value(cell, "fui_inicializada").asBool() ? "i" : "-") +
           (Value(cell, "cenario_ja_foi_ativado").asBool() ? "a" : "-") +
           (Value(cell, "cenario_ja_foi_desativado").asBool() ? "d" : "-");
  }

  KeptGlobals kept_{PLACEMENT_CAMERA_GLOBALS};
};

TEST_F(ProceduralScenery, TheGridHasACellEverySixThousandUnitsRowsFirst) {
  const struct {
    int room;
    int columns, rows;
  } cases[] = {{kBattleRoom, 6, 6}, {kWideBattleRoom, 7, 6}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.room);
    InRoom room(c.room);
    StartGround();
    // The map keeps the entries of a wider ground entered before.
    ASSERT_GE(Columns(), c.columns);
    double previous = 0;
    for (int r = 0; r < c.rows; ++r) {
      for (int col = 0; col < c.columns; ++col) {
        SCOPED_TRACE(std::to_string(col) + ", " + std::to_string(r));
        const QJRValue cell = CellAt(col, r);
        EXPECT_EQ(Var(cell, "x"), 6000 * col);
        EXPECT_EQ(Var(cell, "y"), 6000 * r);
        // Rows first: the cells were made left to right, row by row.
        EXPECT_GT(cell.asReal(), previous);
        previous = cell.asReal();
        EXPECT_EQ(Var(cell, "centro_x"), 6000 * col + 3000);
        EXPECT_EQ(Var(cell, "centro_y"), 6000 * r + 3000);
      }
    }
    for (int col = 0; col < c.columns; ++col)
      EXPECT_EQ(game_code::Length(QJRValue(Global("celulas_mapa")[col])), c.rows);
    const QJRValue first = CellAt(0, 0);
    EXPECT_EQ(game_world::Show(Value(first, "sprites_chao")), "[832, 833, 834, 835, 836, 837, 838]");
    EXPECT_EQ(Var(first, "tam_sprites_chao"), 7);
    EXPECT_EQ(Var(first, "chance_de_cenario_em_inner_cells"), 0.35);
    EXPECT_EQ(Var(first, "chance_de_cenario_chao_em_inner_cells"), 0.3);
    EXPECT_EQ(Var(first, "chance_de_cenario_ser_quebravel_em_inner_cells"), 0.1);
    EXPECT_EQ(State(first), "---");
  }
}

TEST_F(ProceduralScenery, ARollFillsItsSubSquareByTheBands) {
  const struct {
    double roll;
    int compartments, props, patches;
  } cases[] = {
      {0.0, 144, 0, 0},   {0.0349, 144, 0, 0}, {0.035, 0, 0, 144}, {0.1049, 0, 0, 144},
      {0.105, 0, 144, 0}, {0.35, 0, 144, 0},   {0.3501, 0, 0, 0},  {0.9, 0, 0, 0},
  };
  InRoom room(kBattleRoom);
  StartGround();
  RecordPatches();
  const QJRValue cell = CellAt(1, 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.roll);
    FixRolls(c.roll);
    const std::vector<QJRValue> made = Generate(cell);
    int compartments = 0, props = 0;
    for (const QJRValue& prop : made) {
      compartments += Var(prop, "object_index") == double(kBreakable);
      props += Var(prop, "object_index") == double(kSceneryProp);
      Builtin("instance_destroy", {prop});
    }
    EXPECT_EQ(compartments, c.compartments);
    EXPECT_EQ(props, c.props);
    int patches = 0;
    for (const Patch& patch : TakePatches()) {
      EXPECT_EQ(patch.layer, "Cenarios_chao");
      EXPECT_EQ(patch.sprite, kFirstGroundSprite);
      patches += patch.x >= 6000 && patch.x < 12000 && patch.y >= 6000 && patch.y < 12000;
    }
    EXPECT_EQ(patches, c.patches);
  }
}

// In a room 36500 square the middle line (18250) passes through the middle
// of the first sub-square of cell (3, 3): that patch gets no copy; every
// other patch gets one copy across the room's width and one across its
// height, towards the middle, and never a diagonal one.
TEST_F(ProceduralScenery, APatchGetsOneCopyPerAxisTowardsTheMiddle) {
  constexpr double kSide = 36500;
  Builtin("room_set_width", {kWideBattleRoom, kSide});
  Builtin("room_set_height", {kWideBattleRoom, kSide});
  {
    InRoom room(kWideBattleRoom);
    StartGround();
    RecordPatches();
    FixRolls(0.05);
    for (const auto& [column, row] : {std::pair{3, 3}, std::pair{0, 0}, std::pair{6, 6}}) {
      SCOPED_TRACE(std::to_string(column) + ", " + std::to_string(row));
      Generate(CellAt(column, row));
      std::vector<Patch> expected;
      for (double sy = 6000 * row; sy < 6000 * row + 6000; sy += 500) {
        for (double sx = 6000 * column; sx < 6000 * column + 6000; sx += 500) {
          const double x = sx + 250, y = sy + 250, middle = kSide / 2;
          expected.push_back({"Cenarios_chao", x, y, kFirstGroundSprite});
          if (x != middle)
            expected.push_back({"Cenarios_chao", x > middle ? x - kSide : x + kSide, y, kFirstGroundSprite});
          if (y != middle)
            expected.push_back({"Cenarios_chao", x, y > middle ? y - kSide : y + kSide, kFirstGroundSprite});
        }
      }
      const std::vector<Patch> seen = TakePatches();
      ASSERT_EQ(seen.size(), expected.size());
      for (size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[i].x, expected[i].x);
        EXPECT_EQ(seen[i].y, expected[i].y);
      }
    }
  }
  Builtin("room_set_width", {kWideBattleRoom, 37000.0});
  Builtin("room_set_height", {kWideBattleRoom, kGround});
}

// What a sub-square holds, as a replay of the draws finds it.
struct Expected {
  int object;  // -1: a ground patch
  double x, y;
  int sprite;
};

TEST_F(ProceduralScenery, ASeededCellMatchesAReplayOfItsDraws) {
  InRoom room(kBattleRoom);
  StartGround();
  RecordPatches();
  for (const double seed : {1.0, 424242.0}) {
    SCOPED_TRACE(seed);
    const QJRValue cell = CellAt(2, 4);
    Builtin("random_set_seed", {seed});
    const std::vector<QJRValue> made = Generate(cell);
    const std::vector<Patch> patches = TakePatches();
    // The replay on the square's own generator: r, px, py, then the patch's
    // sprite index.
    Builtin("random_set_seed", {double(game_code::GroundSquareSeed(uint32_t(seed), 12000, 24000))});
    std::vector<Expected> expected;
    for (double sy = 24000; sy < 30000; sy += 500) {
      for (double sx = 12000; sx < 18000; sx += 500) {
        const double r = Builtin("random", {1.0}).asReal();
        if (r > 0.35) continue;
        const double px = Builtin("random_range", {sx + 125, sx + 375}).asReal();
        const double py = Builtin("random_range", {sy + 125, sy + 375}).asReal();
        if (r < 0.35 * 0.1)
          expected.push_back({kBreakable, px, py, -1});
        else if (r < 0.35 * 0.3)
          expected.push_back(
              {-1, px, py, kFirstGroundSprite + int(Builtin("irandom_range", {0.0, 6.0}).asReal())});
        else
          expected.push_back({kSceneryProp, px, py, -1});
      }
    }
    size_t prop = 0, patch = 0;
    for (const Expected& e : expected) {
      if (e.object >= 0) {
        ASSERT_LT(prop, made.size());
        EXPECT_EQ(Var(made[prop], "object_index"), e.object);
        // Positions are kept in single precision.
        EXPECT_EQ(Var(made[prop], "x"), double(float(e.x)));
        EXPECT_EQ(Var(made[prop], "y"), double(float(e.y)));
        ++prop;
        continue;
      }
      // The patch, then its copies (left half, bottom half: right and up).
      ASSERT_LT(patch + 2, patches.size());
      EXPECT_EQ(patches[patch].x, e.x);
      EXPECT_EQ(patches[patch].y, e.y);
      EXPECT_EQ(patches[patch].sprite, e.sprite);
      EXPECT_EQ(patches[patch + 1].x, e.x + kGround);
      EXPECT_EQ(patches[patch + 2].y, e.y - kGround);
      patch += 3;
    }
    EXPECT_EQ(prop, made.size());
    EXPECT_EQ(patch, patches.size());
    EXPECT_GT(made.size(), 10u);
    EXPECT_GT(patches.size(), 3u);
    for (const QJRValue& p : made) Builtin("instance_destroy", {p});
  }
}

TEST_F(ProceduralScenery, CellsGenerateOnceThenSleepAndWakeWithTheCamera) {
  InRoom room(kBattleRoom);
  const QJRValue camera = StartGround();
  // Only cell (3, 3) touches the area.
  SafetyArea(19000, 19000, 20000, 20000);
  UpdateAll();
  const QJRValue middle = CellAt(3, 3), corner = CellAt(0, 0), far = CellAt(5, 0);
  EXPECT_EQ(State(middle), "ia-");
  ASSERT_FALSE(Props(middle).empty());
  EXPECT_EQ(Var(middle, "tam_cenario_array"), double(Props(middle).size()));
  for (const QJRValue& prop : Props(middle)) EXPECT_TRUE(Active(prop));
  EXPECT_EQ(State(corner), "---");
  EXPECT_TRUE(Props(corner).empty());

  SafetyArea(1000, 1000, 2000, 2000);
  UpdateAll();
  EXPECT_EQ(State(middle), "i-d");
  for (const QJRValue& prop : Props(middle)) EXPECT_FALSE(Active(prop));
  EXPECT_EQ(State(corner), "ia-");
  EXPECT_EQ(State(far), "---");

  // The camera in the right outer quarter: the left half's cells move a room
  // width right, their props too, deactivated or not; a fresh cell stays fresh.
  SetVar(camera, "x", 30000);
  UpdateAll();
  EXPECT_EQ(Var(corner, "x"), kGround);
  EXPECT_EQ(State(corner), "i-d");
  for (const QJRValue& prop : Props(corner)) {
    EXPECT_FALSE(Active(prop));
    EXPECT_EQ(float(Var(prop, "x")), float(Var(prop, "xstart") + kGround));
  }
  EXPECT_EQ(Var(far, "x"), 30000);
  EXPECT_EQ(State(far), "---");
  EXPECT_EQ(Var(middle, "x"), 18000);

  // Back in the middle half: everything is home again.
  SetVar(camera, "x", 18000);
  UpdateAll();
  EXPECT_EQ(Var(corner, "x"), 0);
  EXPECT_EQ(State(corner), "ia-");
  for (const QJRValue& prop : Props(corner)) {
    EXPECT_TRUE(Active(prop));
    EXPECT_EQ(float(Var(prop, "x")), float(Var(prop, "xstart")));
  }
}

TEST_F(ProceduralScenery, ACellGeneratedWhileAwayMovesItsNewPropsInTheSameUpdate) {
  InRoom room(kBattleRoom);
  StartGround(30000, 18000);
  // Cell (0, 3) is at home (0, 18000); its displaced square starts at 36000.
  SafetyArea(37000, 19000, 38000, 20000);
  const QJRValue cell = CellAt(0, 3);
  CallOwnMethod(cell, "update_cell_optimization_and_position");
  EXPECT_EQ(State(cell), "ia-");
  EXPECT_EQ(Var(cell, "x"), kGround);
  ASSERT_FALSE(Props(cell).empty());
  for (const QJRValue& prop : Props(cell)) {
    EXPECT_LT(Var(prop, "xstart"), 6000);
    EXPECT_EQ(float(Var(prop, "x")), float(Var(prop, "xstart") + kGround));
  }
}

TEST_F(ProceduralScenery, CellsWrapByTheQuarterOfTheRoomTheCameraIsIn) {
  InRoom room(kBattleRoom);
  const QJRValue camera = StartGround();
  auto displacement = [](const QJRValue& cell) {
    return std::to_string(int(Var(cell, "x") - Var(cell, "xstart"))) + " " +
           std::to_string(int(Var(cell, "y") - Var(cell, "ystart")));
  };
  // Bottom right: the top-left quarter's cells move both ways, the top-right
  // ones only down, the bottom-left ones only right.
  SetVar(camera, "x", 30000);
  SetVar(camera, "y", 30000);
  for (const QJRValue& cell : AllCells()) CallOwnMethod(cell, "extend_room_system_update_cell");
  EXPECT_EQ(displacement(CellAt(0, 0)), "36000 36000");
  EXPECT_EQ(displacement(CellAt(2, 2)), "36000 36000");
  EXPECT_EQ(displacement(CellAt(5, 0)), "0 36000");
  EXPECT_EQ(displacement(CellAt(0, 5)), "36000 0");
  EXPECT_EQ(displacement(CellAt(3, 3)), "0 0");
  // The comparisons are strict at 0.25 and 0.75 of the room.
  const struct {
    double x, y;
    const char* corner;    // cell (0, 0)
    const char* opposite;  // cell (5, 5)
  } cases[] = {
      {27000, 27000, "0 0", "0 0"},
      {27000.002, 27000.002, "36000 36000", "0 0"},
      {9000, 9000, "0 0", "0 0"},
      {8999.998, 8999.998, "0 0", "-36000 -36000"},
      {27000.002, 8999.998, "36000 0", "0 -36000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
    SetVar(camera, "x", c.x);
    SetVar(camera, "y", c.y);
    for (const QJRValue& cell : AllCells()) CallOwnMethod(cell, "extend_room_system_update_cell");
    EXPECT_EQ(displacement(CellAt(0, 0)), c.corner);
    EXPECT_EQ(displacement(CellAt(5, 5)), c.opposite);
  }
}

TEST_F(ProceduralScenery, TheActorsWrapWhenTheViewCentreLeavesTheRoom) {
  InRoom room(kBattleRoom);
  const QJRValue camera = StartGround();
  std::vector<QJRValue> actors = {camera};
  for (int object : {kDepthChild, kProjectile, kCollecting, kCastorBean, kTopSmoke, kSceneryProp})
    actors.push_back(CreateOn("Controle", 100, 200, object));
  const QJRValue bystander = CreateOn("Controle", 100, 200, kNotDepthSorted);
  const QJRValue asleep = CreateOn("Controle", 100, 200, kDepthChild);
  Builtin("instance_deactivate_object", {asleep});
  std::vector<double> before;
  for (const QJRValue& actor : actors) before.push_back(Var(actor, "x"));

  SetGlobal("cam_x", 0.0);
  SetGlobal("cam_y", 100.0);
  game_world::Call("extend_room");
  for (size_t i = 0; i < actors.size(); ++i) EXPECT_EQ(Var(actors[i], "x"), before[i]) << i;

  // Twice a second the controller checks: within 30 steps everything moved.
  // The camera just left the room on the left: the view is centred on it.
  SetVar(camera, "x", -1);
  before[0] = -1;
  SetGlobal("cam_x", -1.0);
  for (int step = 0; step < 30 && Var(camera, "x") == before[0]; ++step) Frame();
  for (size_t i = 0; i < actors.size(); ++i) EXPECT_EQ(Var(actors[i], "x"), before[i] + kGround) << i;
  // The camera re-centred the view on its new place, inside the room.
  EXPECT_EQ(Global("cam_x").asReal(), kGround - 1);
  EXPECT_EQ(Var(bystander, "x"), 100);
  EXPECT_EQ(Var(asleep, "x"), 100);
  Builtin("instance_activate_object", {asleep});
}

TEST_F(ProceduralScenery, ACallerThatIsNoCellIsToldSoAndGetsFalse) {
  InRoom room(kBattleRoom);
  game_world::RecordBuiltins({"show_debug_message"});
  const std::string line =
      "show_debug_message(\"################# is_cell_in_view chamado fora da celula, não faz nada "
      "################# \")";
  auto messages = [] {
    std::vector<std::string> lines;
    for (const std::string& call : game_world::TakeCalls())
      if (call.rfind("show_debug_message(", 0) == 0) lines.push_back(call);
    return lines;
  };
  messages();
  EXPECT_FALSE(game_world::Call("is_cell_in_view").asBool());
  EXPECT_EQ(messages(), std::vector<std::string>{line});
  // An instance of another object gets the same.
  const QJRValue prop = CreateOn("Controle", 0, 0, kSceneryProp);
  EXPECT_FALSE(CallGlobalAs(prop, "is_cell_in_view").asBool());
  EXPECT_EQ(messages(), std::vector<std::string>{line});
}

}  // namespace

// Over random seeds and room sizes: the grid covers the room, every prop
// and patch lies at least 125 inside its sub-square, a patch's copies are
// at most one per axis and never diagonal, and wherever the camera stands
// every cell sits at home or one room size away in each axis.
TEST_F(ProceduralScenery, GridsMarginsCopiesAndPlacesHoldForAnySeedAndRoomSize) {
  const struct {
    double width, height;
  } sizes[] = {{37000, 36000}, {12000, 18000}, {30000, 24500}, {6000, 6001}};
  for (const auto& size : sizes) {
    Builtin("room_set_width", {kWideBattleRoom, size.width});
    Builtin("room_set_height", {kWideBattleRoom, size.height});
    for (const double seed : {7.0, 99.0}) {
      SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height) + ", seed " +
                   std::to_string(seed));
      InRoom room(kWideBattleRoom);
      Builtin("random_set_seed", {seed});
      const QJRValue camera = StartGround(size.width / 2, size.height / 2);
      const int columns = int(std::ceil(size.width / 6000)), rows = int(std::ceil(size.height / 6000));
      for (int c = 0; c < columns; ++c)
        EXPECT_GE(game_code::Length(QJRValue(Global("celulas_mapa")[c])), rows);
      RecordPatches();
      // A few cells in view: their props are generated.
      SafetyArea(-1e9, -1e9, 1e9, 1e9);
      const int picks[][2] = {{0, 0}, {columns - 1, rows - 1}, {columns / 2, 0}};
      for (const auto& pick : picks)
        CallOwnMethod(CellAt(pick[0], pick[1]), "update_cell_optimization_and_position");
      auto insideItsSubSquare = [](double position) {
        const double offset = std::fmod(position, 500);
        return offset >= 125 && offset <= 375;
      };
      size_t seen = 0;
      for (const auto& pick : picks) {
        seen += Props(CellAt(pick[0], pick[1])).size();
        for (const QJRValue& prop : Props(CellAt(pick[0], pick[1]))) {
          EXPECT_TRUE(insideItsSubSquare(Var(prop, "xstart"))) << Var(prop, "xstart");
          EXPECT_TRUE(insideItsSubSquare(Var(prop, "ystart"))) << Var(prop, "ystart");
        }
      }
      EXPECT_GT(seen, 0u);
      const std::vector<Patch> patches = TakePatches();
      EXPECT_FALSE(patches.empty());
      for (size_t i = 0; i < patches.size();) {
        const Patch& patch = patches[i];
        EXPECT_TRUE(insideItsSubSquare(patch.x) && insideItsSubSquare(patch.y)) << patch.x << ", " << patch.y;
        int horizontal = 0, vertical = 0;
        size_t next = i + 1;
        for (; next < patches.size() && (patches[next].x != patch.x) + (patches[next].y != patch.y) == 1;
             ++next) {
          horizontal += patches[next].x != patch.x;
          vertical += patches[next].y != patch.y;
          EXPECT_TRUE(std::fabs(patches[next].x - patch.x) == size.width || patches[next].x == patch.x);
          EXPECT_TRUE(std::fabs(patches[next].y - patch.y) == size.height || patches[next].y == patch.y);
        }
        EXPECT_LE(horizontal, 1);
        EXPECT_LE(vertical, 1);
        i = next;
      }
      // Cells stay at home or one room size away, wherever the camera is.
      for (const double cx : {-10.0, size.width * 0.1, size.width * 0.9, size.width + 10}) {
        SetVar(camera, "x", cx);
        SetVar(camera, "y", size.height - cx * size.height / size.width);
        for (int c = 0; c < columns; ++c) {
          for (int r = 0; r < rows; ++r) {
            const QJRValue cell = CellAt(c, r);
            CallOwnMethod(cell, "extend_room_system_update_cell");
            const double dx = Var(cell, "x") - Var(cell, "xstart"), dy = Var(cell, "y") - Var(cell, "ystart");
            EXPECT_TRUE(dx == 0 || std::fabs(dx) == size.width) << dx;
            EXPECT_TRUE(dy == 0 || std::fabs(dy) == size.height) << dy;
          }
        }
      }
    }
  }
  Builtin("room_set_width", {kWideBattleRoom, 37000.0});
  Builtin("room_set_height", {kWideBattleRoom, kGround});
}
