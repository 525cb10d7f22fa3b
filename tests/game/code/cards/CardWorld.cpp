/*
 * Builds the world that card tests run in and gives them handles on it. AddCardWorld writes
 * obj_carta into the world's data; for each test, SetUp runs the game's card scripts, fills the
 * content globals with fixture rows, puts doubles over four attribute functions and creates a
 * caller instance. Tests then go through Call and Method into game code, which reads those globals
 * and doubles, and read results back with Field, Hand and Offer. The doubles are plain functions,
 * so their answers and recorded texts live in file-level variables that SetUp resets.
 */
#include "tests/game/code/cards/CardWorld.h"

#include "Files/Code/GameCodeApi.h"
#include "Files/Code/ScriptRef.h"
#include "Files/Function/Game/InstanceBuiltins.h"
#include "Files/Variable/GlobalVariables.h"
#include "game/code/system/CodeValues.h"
#include "game/code/world/WorldInstances.h"

RValue& kzl_GlobalScript_scr_funcoes_get_armas(CInstance*, CInstance*, RValue&, int, RValue**);
RValue& kzl_GlobalScript_scr_funcoes_get_cartas(CInstance*, CInstance*, RValue&, int, RValue**);
RValue& kzl_GlobalScript_scr_funcoes_get_itens(CInstance*, CInstance*, RValue&, int, RValue**);
RValue& kzl_GlobalScript_scr_funcoes_get_modificadores(CInstance*, CInstance*, RValue&, int, RValue**);
RValue& kzl_GlobalScript_scr_funcoes_get_efeitos_temporarios(CInstance*, CInstance*, RValue&, int, RValue**);
RValue& kzl_GlobalScript_scr_carta_criar(CInstance*, CInstance*, RValue&, int, RValue**);
RValue& kzl_GlobalScript_scr_cartas_em_maos(CInstance*, CInstance*, RValue&, int, RValue**);
RValue& kzl_GlobalScript_scr_cartas_ofertadas_planejamento(CInstance*, CInstance*, RValue&, int, RValue**);
RValue& kzl_GlobalScript_scr_gerenciamento_cartas_sorteio(CInstance*, CInstance*, RValue&, int, RValue**);

namespace card_world {

namespace {

using game_world::Array;

constexpr int32_t kCardCreate = 0, kCardCleanUp = 12;
// Rows 0 to 69, so the ids run from CA000 to CA069.
constexpr int kFixtureCardRows = 70;

// Each linked table: its global, its width, and the cells its row 1 (and
// row 0, the same) holds.
struct LinkedCell {
  int column;
  QJRValue value;
};
struct LinkedTable {
  const char* global;
  int columns;
  std::vector<LinkedCell> cells;
};
// Built anew on each call, so no array is carried from one test into the next. Cells naming a
// sprite hold only the stem: "spr_ar_carta" here, while SetUp registers "spr_ar_carta_1k" and
// "spr_ar_carta_2k". Change both together.
std::vector<LinkedTable> LinkedTables() {
  return {
      {"conteudo_armas",
       28,
       {{17, "Raro"},
        {18, Array({"Ferro"})},
        {19, Array({"-"})},
        {20, Array({"Fogo", "NÃO SE APLICA"})},
        {21, Array({})},
        {25, "spr_ar_carta"}}},
      {"conteudo_itens",
       20,
       {{2, 5.0},
        {3, 1.25},
        {11, "Épico"},
        {12, Array({"Couro"})},
        {13, Array({})},
        {14, Array({})},
        {15, Array({"-"})},
        {19, "spr_it_carta"}}},
      {"conteudo_modificadores", 18, {{4, 0.1}, {5, 2.5}, {7, "Cura (VEXO/RUZU)"}, {16, "spr_mo_carta"}}},
      {"conteudo_efeitos_temp",
       18,
       {{6, 30.0},
        {7, 1.5},
        {8, 0.2},
        {10, "Dano (VEXO/RUZU)"},
        {11, "Sorte (GERAL)"},
        {16, "spr_et_carta"}}},
  };
}

// Every cell is first set to "", then the listed ones are written over it, so the order of the two
// inner loops matters. For conteudo_armas this gives two rows of 28 cells, with "Raro" in column
// 17 and "" in column 0. Each pass makes its own row array.
QJRValue LinkedRows(const LinkedTable& table) {
  QJRValue rows = Array({});
  for (int r = 0; r < 2; ++r) {
    QJRValue row = Array({});
    for (int c = 0; c < table.columns; ++c) QJArraySet(row, c, QJRValue(""));
    for (const LinkedCell& cell : table.cells) QJArraySet(row, cell.column, cell.value);
    QJArraySet(rows, r, row);
  }
  return rows;
}

QJRValue CardRowValue(int row, const CardRow& card) {
  const std::string digits = std::to_string(row);
  // Pads to three digits: row 4 has one digit, gets two zeros and becomes CA004. The size test
  // keeps the unsigned subtraction from wrapping for longer numbers; row 1000 would give CA1000.
  const std::string id = "CA" + std::string(digits.size() < 3 ? 3 - digits.size() : 0, '0') + digits;
  const std::string name = "Carta " + std::to_string(row);
  const std::string title = id + "_TITULO", text = id + "_TEXTO";
  // Position is meaning here: kind is column 2, price 5, multiplier 6, rarity 7, and the four
  // links fill 8 to 11.
  return Array({id.c_str(), name.c_str(), card.kind, title.c_str(), text.c_str(), card.price, card.multiplier,
                card.rarity, "AR001", "IT001", "MO001", "ET001"});
}

std::vector<std::string> s_changeTexts;
// The instance Call uses as self, created by SetUp and destroyed by TearDown.
QJRValue s_caller;
double s_planningCards = 3, s_rerollsMax = 2, s_bansMax = 1;

// Records the text before returning it, so a test can check both the calls and where the text
// ended up. Show puts strings in quotes: 5 and "Dano" give alt(5, "Dano").
RValue& ChangeTextDouble(CInstance*, CInstance*, RValue& result, int argc, RValue** args) {
  const std::string text = "alt(" + game_world::Show(QJArgument(argc, args, 0)) + ", " +
                           game_world::Show(QJArgument(argc, args, 1)) + ")";
  s_changeTexts.push_back(text);
  return game_code::Return(result, game_code::StringValue(text));
}
// Reads the variable at call time, so a value a test assigns through PlanningCards() counts from
// the next call on. The two doubles below work alike.
RValue& PlanningCardsDouble(CInstance*, CInstance*, RValue& result, int, RValue**) {
  return game_code::Return(result, QJRValue(s_planningCards));
}
RValue& RerollsMaxDouble(CInstance*, CInstance*, RValue& result, int, RValue**) {
  return game_code::Return(result, QJRValue(s_rerollsMax));
}
RValue& BansMaxDouble(CInstance*, CInstance*, RValue& result, int, RValue**) {
  return game_code::Return(result, QJRValue(s_bansMax));
}

void SetGlobalMethod(const char* name, PFUNC_QJC function) {
  QJRValue method;
  QJSetScriptRef(&method, function, nullptr);
  game_world::SetGlobal(name, method);
}

void RunScript(PFUNC_QJC script) {
  QJRValue ignored;
  CInstance* global = AsInstance(g_pGlobal);
  script(global, global, ignored, 0, nullptr);
}

}  // namespace

// An object's place in the list is its index, so the list is padded up to and including
// kCardObject. From 10 objects, the loop adds obj_vazio_10 to obj_vazio_51, and the last is then
// renamed obj_carta. A longer list is not padded.
void AddCardWorld(std::vector<gamedata::CodeRecordSpec>& code, gamedata::ObjectListSpec& objects) {
  // The objects before it are empty, unless another part of the world
  // placed its own there.
  for (size_t i = objects.objects.size(); i <= size_t(kCardObject); ++i) {
    gamedata::ObjectSpec empty;
    empty.name = "obj_vazio_" + std::to_string(i);
    objects.objects.push_back(empty);
  }
  // Taken after the loop, since push_back may move the objects and leave an earlier reference
  // dangling.
  gamedata::ObjectSpec& card = objects.objects[kCardObject];
  card.name = "obj_carta";
  card.persistent = true;
  // The event refers to its code by index, so the record is pushed first: with 20 records already
  // there, Create gets 20 and Clean-up 21.
  code.push_back({"kzl_Object_obj_carta_Create_0", {0}});
  card.events.push_back({kCardCreate, 0, int32_t(code.size() - 1)});
  code.push_back({"kzl_Object_obj_carta_CleanUp_0", {0}});
  card.events.push_back({kCardCleanUp, 0, int32_t(code.size() - 1)});
}

void CardTest::SetUp() {
  game_world::GameCodeTest::SetUp();
  for (PFUNC_QJC script :
       {kzl_GlobalScript_scr_funcoes_get_armas, kzl_GlobalScript_scr_funcoes_get_cartas,
        kzl_GlobalScript_scr_funcoes_get_itens, kzl_GlobalScript_scr_funcoes_get_modificadores,
        kzl_GlobalScript_scr_funcoes_get_efeitos_temporarios, kzl_GlobalScript_scr_carta_criar,
        kzl_GlobalScript_scr_cartas_em_maos, kzl_GlobalScript_scr_cartas_ofertadas_planejamento,
        kzl_GlobalScript_scr_gerenciamento_cartas_sorteio})
    RunScript(script);
  // Set after the scripts have run, so the fixture's rows replace whatever a script may have
  // stored under these names.
  for (const LinkedTable& table : LinkedTables()) game_world::SetGlobal(table.global, LinkedRows(table));
  QJRValue cards = Array({});
  for (int r = 0; r < kFixtureCardRows; ++r) QJArraySet(cards, r, CardRowValue(r, {0, "Comum", 10, 0.1}));
  game_world::SetGlobal("conteudo_cartas", cards);
  // Each pair takes two consecutive indices, 700 and 701 for the weapon, which is why the sprite
  // constants are two apart.
  game_world::SetAssets({{"spr_ar_carta_1k", kWeaponSprite},
                         {"spr_ar_carta_2k", kWeaponSprite + 1},
                         {"spr_it_carta_1k", kItemSprite},
                         {"spr_it_carta_2k", kItemSprite + 1},
                         {"spr_mo_carta_1k", kModifierSprite},
                         {"spr_mo_carta_2k", kModifierSprite + 1},
                         {"spr_et_carta_1k", kEffectSprite},
                         {"spr_et_carta_2k", kEffectSprite + 1}});
  // These outlive a test, so values changed by the previous one are put back here.
  s_changeTexts.clear();
  s_planningCards = 3;
  s_rerollsMax = 2;
  s_bansMax = 1;
  SetGlobalMethod("atributo_get_alteracao_valor_em_string", ChangeTextDouble);
  SetGlobalMethod("atributo_get_valor_final_de_cartas_ganhas_no_planejamento", PlanningCardsDouble);
  SetGlobalMethod("atributo_get_valor_final_de_rerolls_max", RerollsMaxDouble);
  SetGlobalMethod("atributo_get_valor_final_de_banimentos_max", BansMaxDouble);
  game_world::SetGlobal("linha_do_tempo_turno_atual", 0.0);
  game_world::SetGlobal("ram_texture_size", 1.0);
  s_caller = game_world::Builtin("instance_create_depth",
                                 {0.0, 0.0, kCallerDepth, double(placement_world::kNotDepthSorted)});
}

// The object index destroys every card at once, before the lists are remade. The base class comes
// last because the steps above still need the running world.
void CardTest::TearDown() {
  game_world::Builtin("instance_destroy", {double(kCardObject)});
  game_world::Builtin("instance_destroy", {s_caller});
  ResetLists();
  game_world::GameCodeTest::TearDown();
}

void CardTest::ResetLists() {
  RunScript(kzl_GlobalScript_scr_cartas_em_maos);
  RunScript(kzl_GlobalScript_scr_cartas_ofertadas_planejamento);
  RunScript(kzl_GlobalScript_scr_gerenciamento_cartas_sorteio);
}

// Replaces the whole row, with id and texts derived again from the row number, so row 4 stays
// CA004 whatever its kind.
void CardTest::SetCardRow(int row, const CardRow& card) {
  QJRValue cards = game_world::Global("conteudo_cartas");
  QJArraySet(cards, row, CardRowValue(row, card));
  game_world::SetGlobal("conteudo_cartas", cards);
}

// Returned by reference so that a test can assign to them; the value holds until the next SetUp.
double& CardTest::PlanningCards() { return s_planningCards; }
double& CardTest::RerollsMax() { return s_rerollsMax; }
double& CardTest::BansMax() { return s_bansMax; }
std::vector<std::string>& CardTest::ChangeTexts() { return s_changeTexts; }

QJRValue CardTest::Call(const char* name, std::initializer_list<QJRValue> arguments) {
  QJRValue method = game_world::Global(name);
  std::vector<QJRValue> values(arguments);
  std::vector<RValue*> pointers;
  // Pointers are taken only once the vector is complete, as growth would move the values they
  // point to.
  for (QJRValue& value : values) pointers.push_back(&value);
  CInstance* self = AsInstance(game_code::LiveInstance(s_caller));
  QJRValue answer;
  QJKZL_CallMethod(self, self, answer, int(pointers.size()), &method, pointers.data());
  return answer;
}

QJRValue CardTest::Field(const QJRValue& card, const char* name) {
  QJMemberName member(name);
  return game_code::TargetVariable(card, member);
}

// The method is read from the card's own field and called with the global object as self, so the
// card becomes self only through the binding the method value carries.
QJRValue CardTest::Method(const QJRValue& card, const char* name, std::initializer_list<QJRValue> arguments) {
  QJRValue method = Field(card, name);
  std::vector<QJRValue> values(arguments);
  std::vector<RValue*> pointers;
  for (QJRValue& value : values) pointers.push_back(&value);
  CInstance* global = AsInstance(g_pGlobal);
  QJRValue answer;
  QJKZL_CallMethod(global, global, answer, int(pointers.size()), &method, pointers.data());
  return answer;
}

bool CardTest::Exists(const QJRValue& card) {
  return game_world::Builtin("instance_exists", {card}).asBool();
}

int CardTest::CardCount() { return QJKZL_instance_number(nullptr, nullptr, kCardObject); }

// Uses Show for each carta_id, so text ids appear in quotes; an empty list gives "[]".
std::string CardTest::Ids(const QJRValue& cards) {
  std::string ids = "[";
  for (int i = 0; i < game_code::Length(cards); ++i)
    ids += (i > 0 ? ", " : "") + game_world::Show(Field(QJRValue(cards[i]), "carta_id"));
  return ids + "]";
}

// The global holds one list per player, and player is used as the index without a range check.
QJRValue CardTest::Hand(int player) { return QJRValue(game_world::Global("cartas_em_maos")[player]); }
QJRValue CardTest::Offer(int player) {
  return QJRValue(game_world::Global("cartas_ofertadas_no_planejamento")[player]);
}

}  // namespace card_world
