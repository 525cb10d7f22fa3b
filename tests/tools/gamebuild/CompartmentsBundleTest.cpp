// Breakable compartments in the started bundle's battle room: the table of
// collectibles by rarity, a compartment's row from its roll and its list,
// the one drop whatever opens it, and its look from closed to open.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "Files/Code/GameCodeApi.h"
#include "Files/Code/ScriptException.h"
#include "tests/common/ConsoleCapture.h"
#include "tests/tools/gamebuild/LootBundleTest.h"

void kzl_Object_obj_comp_quebravel_Collision_31(CInstance* self, CInstance* other);
void kzl_Object_obj_comp_quebravel_Collision_60(CInstance* self, CInstance* other);
void kzl_Object_obj_coletavel_piao_Collision_96(CInstance* self, CInstance* other);

namespace {

using namespace loot_bundle_test;
using game_bundle_test::Show;
using game_bundle_test::StartedBundle;

double CompItemObject() { return double(Object_Find("obj_coletavel")); }

CInstance* CompMake(double x, double y) {
  return ById(Builtin("instance_create_layer", {x, y, "Cenario_Procedural", kCompartmentObject}));
}

std::vector<double> CompNumbers(const RValue& list) {
  std::vector<double> numbers;
  for (int i = 0; i < ArrayLength(list); ++i) numbers.push_back(QJRValue(list.pRefArray->m_Array[i]).asReal());
  return numbers;
}

// event_perform(type, subtype) run by the instance.
void CompPerform(CInstance* instance, double type, double subtype) {
  int id = -1;
  ASSERT_TRUE(Code_Function_Find("event_perform", &id));
  QJRValue t(type), n(subtype), result;
  RValue* arguments[] = {&t, &n};
  QJKZL_CallLegacyFunction(instance, instance, result, 2, id, arguments);
}

// A row of the collectibles table with only the rarity that matters here.
QJRValue CompRarityRow(int row, const char* raridade) {
  char id[8];
  std::snprintf(id, sizeof id, "CO%03d", row);
  return Row({id, "n", 1.0, false, 1.0, "", raridade, "REIS", "spr_co002_drop"});
}

// Rows 0 to 11 all common: list 0 skips rows 2, 3 and 9, the other lists
// stay empty; the log line; a rebuild over fewer rows keeps the old tail,
// and a word that is no rarity is left out.
TEST_F(StartedBundle, TheRarityTableListsEachRaritysRowsOutsideTheSkippedOnes) {
  SteppedGame game(20000);
  EnterQuietBattle(game);
  const QJRValue original = GlobalValue("array_raridade_coletaveis");
  QJRValue rows = QJNewArray(0);
  for (int r = 0; r < 12; ++r) QJArraySet(rows, r, CompRarityRow(r, "Comum"));
  {
    SwappedTable table("conteudo_coletaveis", rows);
    PutGlobal("array_raridade_coletaveis", QJRValue());
    runner_test::ConsoleCapture capture;
    CallGlobal("def_coletaveis_possiveis_por_raridade");
    EXPECT_NE(capture.Text().find("Array de coletaveis por raridade = "), std::string::npos) << capture.Text();
    const QJRValue built = GlobalValue("array_raridade_coletaveis");
    ASSERT_EQ(ArrayLength(built), 4);
    EXPECT_EQ(CompNumbers(built[0]), std::vector<double>({0, 1, 4, 5, 6, 7, 8, 10, 11}));
    for (int w = 1; w < 4; ++w) {
      EXPECT_EQ(built[w].Kind(), VALUE_ARRAY) << w;
      EXPECT_EQ(ArrayLength(built[w]), 0) << w;
    }
  }
  {
    SwappedTable table("conteudo_coletaveis",
                       Row({CompRarityRow(0, "Raro"), CompRarityRow(1, "Comum"), CompRarityRow(2, "Comum"),
                            CompRarityRow(3, "Comum"), CompRarityRow(4, "Dourado"), CompRarityRow(5, "Comum")}));
    CallGlobal("def_coletaveis_possiveis_por_raridade");
    const QJRValue built = GlobalValue("array_raridade_coletaveis");
    EXPECT_EQ(CompNumbers(built[0]), std::vector<double>({1, 5, 4, 5, 6, 7, 8, 10, 11}));
    EXPECT_EQ(CompNumbers(built[1]), std::vector<double>({0}));
  }
  PutGlobal("array_raridade_coletaveis", original);
}

// The roll picks the row (boundaries included); the list is the rarity's,
// one up with chance 0.15, always the top one for "Lendário".
TEST_F(StartedBundle, ACompartmentsRollPicksItsRowAndItsRarityPicksItsList) {
  SteppedGame game(20000);
  EnterQuietBattle(game);
  const QJRValue table = GlobalValue("array_raridade_coletaveis");
  const struct {
    double roll, row;
  } rolls[] = {{0, 3}, {0.05, 3}, {0.0501, 2}, {0.1, 2}, {0.25, 1}, {0.2501, 0}, {0.99, 0}};
  for (const auto& r : rolls) {
    SCOPED_TRACE(r.roll);
    QueuedRandomRange queued({r.roll, 0.5});
    CInstance* comp = CompMake(20000, 20000);
    EXPECT_EQ(Real(comp, "id_comp_quebravel"), r.row);
    EXPECT_EQ(Real(comp, "chance_raridade"), r.roll);
    const char* const words[] = {"Comum", "Raro", "Épico", "Lendário"};
    EXPECT_EQ(Str(Get(comp, "raridade")), words[int(r.row)]);
    // 0.5 is above 0.15: no step up, so the rarity's own list.
    EXPECT_EQ(Get(comp, "meus_coletaveis").pRefArray, table[int(r.row)].pRefArray);
    EXPECT_EQ(Real(comp, "vida"), 1);
    EXPECT_FALSE(Get(comp, "compartimento_aberto").asBool());
    EXPECT_NE(SpriteName(comp).find("_fechado"), std::string::npos) << SpriteName(comp);
    Builtin("instance_destroy", {Get(comp, "id")});
  }

  int up = 0;
  for (int i = 0; i < 2000; ++i) {
    const QJRValue list = CallGlobal("def_meus_coletaveis_quebravel", {QJRValue("Comum"), QJRValue(0.15)});
    up += list.pRefArray == table[1].pRefArray ? 1 : 0;
  }
  EXPECT_NEAR(up / 2000.0, 0.15, 0.03);
  for (int i = 0; i < 100; ++i) {
    const QJRValue list = CallGlobal("def_meus_coletaveis_quebravel", {QJRValue("Lendário"), QJRValue(0.15)});
    ASSERT_EQ(list.pRefArray, table[3].pRefArray);
  }
  EXPECT_EQ(CallGlobal("def_meus_coletaveis_quebravel", {QJRValue("Dourado"), QJRValue(1.0)}).Kind(),
            VALUE_UNDEFINED);
}

// Each kind of hit opens a closed compartment with one drop 30 px above
// it; later hits, and a projectile and the top in the same step, add none;
// an empty or missing list opens it with no drop and a line.
TEST_F(StartedBundle, AnyFirstHitOpensACompartmentWithOneDropAndNoLaterHitDropsMore) {
  SteppedGame game(20000);
  EnterQuietBattle(game);
  const char* const hits[] = {"vida_sofrer_dano", "afastar_start", "sangrar_start"};
  for (const char* hit : hits) {
    SCOPED_TRACE(hit);
    CInstance* comp = CompMake(20000, 20000);
    const QJRValue list = Get(comp, "meus_coletaveis");
    const int before = CountOf(CompItemObject());
    const QJRValue answer = Invoke(comp, hit, {QJRValue(1.0), QJRValue(0.5)});
    if (std::string(hit) == "vida_sofrer_dano") {
      EXPECT_FALSE(answer.asBool());
    }
    EXPECT_EQ(CountOf(CompItemObject()), before + 1);
    CInstance* item = Newest(CompItemObject());
    EXPECT_EQ(Real(item, "x"), 20000);
    EXPECT_EQ(Real(item, "y"), 20000 - 30);
    const std::vector<double> rows = CompNumbers(list);
    EXPECT_NE(std::find(rows.begin(), rows.end(), Real(item, "id_coletavel")), rows.end());
    EXPECT_TRUE(Get(comp, "compartimento_aberto").asBool());
    EXPECT_TRUE(Get(comp, "estou_abrindo").asBool());
    EXPECT_EQ(Real(comp, "vida"), 0);
    for (const char* again : hits) Invoke(comp, again, {QJRValue(1.0)});
    EXPECT_EQ(CountOf(CompItemObject()), before + 1);
    Builtin("instance_destroy", {Get(comp, "id")});
  }

  // A projectile and the spinning top on the same compartment in one step.
  CInstance* comp = CompMake(21000, 21000);
  CInstance* top =
      ById(Builtin("instance_create_layer", {21000.0, 21000.0, "Ataques", double(Object_Find("obj_coletavel_piao"))}));
  const int before = CountOf(CompItemObject());
  kzl_Object_obj_coletavel_piao_Collision_96(top, comp);
  kzl_Object_obj_comp_quebravel_Collision_60(comp, top);
  kzl_Object_obj_comp_quebravel_Collision_31(comp, comp);
  EXPECT_EQ(CountOf(CompItemObject()), before + 1);
  Builtin("instance_destroy", {Get(top, "id")});
  Builtin("instance_destroy", {Get(comp, "id")});

  // Nothing to draw from.
  for (const QJRValue& list : {QJRValue(QJNewArray(0)), QJRValue()}) {
    comp = CompMake(22000, 22000);
    Put(comp, "meus_coletaveis", list);
    const int count = CountOf(CompItemObject());
    runner_test::ConsoleCapture capture;
    Invoke(comp, "vida_sofrer_dano", {QJRValue(1.0)});
    EXPECT_EQ(CountOf(CompItemObject()), count);
    EXPECT_TRUE(Get(comp, "estou_abrindo").asBool());
    EXPECT_NE(capture.Text().find("Compartimento sem coletaveis"), std::string::npos) << capture.Text();
    Builtin("instance_destroy", {Get(comp, "id")});
  }
}

// As a player sees it: a compartment placed with the scenery opens at one
// hit with one collectible of its list, plays its opening, stays open and
// stays for good; a second hit drops nothing.
TEST_F(StartedBundle, AHitCompartmentShowsItsOpeningThenStaysOpen) {
  SteppedGame game(20000);
  EnterQuietBattle(game);
  CInstance* day = PlayerCharacter(0);
  const double x = Real(day, "x") + 600, y = Real(day, "y");
  CInstance* comp = CompMake(x, y);
  ASSERT_NE(comp, nullptr);
  EXPECT_EQ(LayerName(comp), "Cenario_Procedural");
  const std::string row = Str(CallGlobal("conteudo_comp_quebraveis_get_id", {Get(comp, "id_comp_quebravel")}));
  const std::string sprite = "spr_cq" + row.substr(2);
  game.Step();
  EXPECT_NE(SpriteName(comp).find(sprite + "_fechado"), std::string::npos) << SpriteName(comp);
  const int before = CountOf(CompItemObject());
  Invoke(comp, "vida_sofrer_dano", {QJRValue(1.0)});
  EXPECT_EQ(CountOf(CompItemObject()), before + 1);
  EXPECT_NE(SpriteName(comp).find(sprite + "_abrindo"), std::string::npos) << SpriteName(comp);
  int steps = 0;
  while (Get(comp, "estou_abrindo").asBool() && steps < 600) {
    game.Step();
    ++steps;
  }
  EXPECT_GT(steps, 1);
  EXPECT_LT(steps, 600);
  EXPECT_NE(SpriteName(comp).find(sprite + "_aberto"), std::string::npos) << SpriteName(comp);
  Invoke(comp, "vida_sofrer_dano", {QJRValue(1.0)});
  // Its own Step, a thousand times (whole steps of the room are slow here),
  // then the room's.
  int performed = 0;
  for (; performed < 1000; ++performed) {
    try {
      CompPerform(comp, 3, 0);
    } catch (const QJKZLException& error) {
      ADD_FAILURE() << error.message();
      break;
    }
  }
  EXPECT_EQ(performed, 1000);
  game.Step(5);
  EXPECT_TRUE(Builtin("instance_exists", {Get(comp, "id")}).asBool());
  EXPECT_NE(SpriteName(comp).find(sprite + "_aberto"), std::string::npos) << SpriteName(comp);
  EXPECT_EQ(CountOf(CompItemObject()), before + 1);
}

}  // namespace
