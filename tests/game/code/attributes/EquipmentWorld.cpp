/*
 * Sets up a world in which passive items and modifiers are equipped through the game's own
 * functions. AddEquipmentObjects adds the piece objects and their event code to a description of
 * the game data; the fixture then binds the real look-ups, fills the content tables from short
 * rows and empties the backpack. Tests equip and destroy pieces through quiet wrappers and read
 * the results straight from the globals of the stores and the backpack. Those globals outlive a
 * test, so TearDown destroys the pieces first and only then puts the kept values back.
 */
#include "tests/game/code/attributes/EquipmentWorld.h"

#include <string>

#include "Files/Variable/GlobalVariables.h"
#include "game/code/system/CodeValues.h"
#include "tests/common/ConsoleCapture.h"
#include "tests/game/code/GameWorld.h"

// SetUp runs the first two whole, as the game's start would, and binds the last two under the
// global names item_get_funcao and modificador_get_funcao.
RValue& kzl_GlobalScript_scr_funcoes_get_itens(CInstance*, CInstance*, RValue&, int, RValue**);
RValue& kzl_GlobalScript_scr_funcoes_get_modificadores(CInstance*, CInstance*, RValue&, int, RValue**);
RValue& kzl_Script_item_get_funcao(CInstance*, CInstance*, RValue&, int, RValue**);
RValue& kzl_Script_modificador_get_funcao(CInstance*, CInstance*, RValue&, int, RValue**);

namespace equipment_world {

namespace {

using game_world::Array;

// Nothing checks these types against the code they are paired with; each has to fit the event
// named at the end of its record's name.
constexpr int32_t kEquipCreate = 0, kEquipDestroy = 1, kEquipStep = 3;

// Appends a code record and returns an event that points to it by index: with 40 records already
// there, the new one gets index 40. Records may therefore only be appended afterwards, never
// inserted before it.
gamedata::EventSpec EquipEvent(std::vector<gamedata::CodeRecordSpec>& code, int32_t type,
                               const std::string& name) {
  code.push_back({name, {0}});
  return {type, 0, int32_t(code.size() - 1)};
}

QJRValue Texts(const std::vector<const char*>& texts) {
  QJRValue list = Array({});
  for (size_t i = 0; i < texts.size(); ++i) QJArraySet(list, int(i), QJRValue(texts[i]));
  return list;
}

// Day and night characters of players 0 to 3, as structs.
QJRValue Characters() {
  QJRValue players = Array({});
  for (int player = 0; player < 4; ++player) {
    QJRValue pair = Array({});
    // Half 0 is the day and 1 the night, the same order as in the stores and the backpack's lists.
    for (int half = 0; half < 2; ++half)
      QJArraySet(pair, half,
                 attribute_test::Thing({{"personagem_id", QJRValue(CharacterId(player, half == 1).c_str())},
                                        {"player_n", QJRValue(player)}}));
    QJArraySet(players, player, pair);
  }
  return players;
}

// "IT007": a table's id of row r.
std::string RowId(const char* letters, int r) {
  // Row 7 has one digit and gets two zeros, "IT007". From 1000 on nothing is padded; without that
  // check the unsigned subtraction would wrap to a huge length.
  const std::string digits = std::to_string(r);
  return letters + std::string(digits.size() < 3 ? 3 - digits.size() : 0, '0') + digits;
}

// The globals this fixture overwrites with test values. Another one set in SetUp belongs here too,
// or its test value stays for the suites that follow.
const char* const kKeptGlobals[] = {"conteudo_itens", "conteudo_modificadores", "instance_players",
                                    "item_get_funcao", "modificador_get_funcao"};

}  // namespace

void AddEquipmentObjects(std::vector<gamedata::CodeRecordSpec>& code, gamedata::ObjectListSpec& objects) {
  const size_t first = objects.objects.size();
  // Objects are found by their position, so the list must reach the highest of the three numbers,
  // which has to be kModificadorObject. It must not be longer beforehand, since resize also cuts.
  objects.objects.resize(size_t(kModificadorObject) + 1);
  for (size_t i = first; i < objects.objects.size(); ++i)
    objects.objects[i].name = "obj_vazio_" + std::to_string(i);
  // The references taken from here on stay valid because the object list no longer grows;
  // EquipEvent only extends the code records.
  gamedata::ObjectSpec& arma = objects.objects[size_t(kArmaObject)];
  // The weapon gets no events, so creating or destroying one runs no code and changes no store.
  arma.name = "obj_arma";
  arma.persistent = true;
  gamedata::ObjectSpec& item = objects.objects[size_t(kItemObject)];
  item.name = "obj_item_passivo";
  item.persistent = true;
  item.events = {EquipEvent(code, kEquipCreate, "kzl_Object_obj_item_passivo_Create_0"),
                 EquipEvent(code, kEquipDestroy, "kzl_Object_obj_item_passivo_Destroy_0")};
  gamedata::ObjectSpec& modifier = objects.objects[size_t(kModificadorObject)];
  modifier.name = "obj_modificador";
  modifier.persistent = true;
  modifier.events = {EquipEvent(code, kEquipCreate, "kzl_Object_obj_modificador_Create_0"),
                     EquipEvent(code, kEquipStep, "kzl_Object_obj_modificador_Step_0"),
                     EquipEvent(code, kEquipDestroy, "kzl_Object_obj_modificador_Destroy_0")};
}

std::string CharacterId(int player, bool night) { return (night ? "noite" : "dia") + std::to_string(player); }

void EquipmentTest::SetUp() {
  AttributeTest::SetUp();
  // Read before anything below runs, because the scripts and bindings that follow may replace
  // these very globals.
  for (const char* name : kKeptGlobals) kept_.emplace_back(name, game_world::Global(name));
  CInstance* global = AsInstance(g_pGlobal);
  // The getters and the real look-ups, which other suites replace.
  QJRValue ignored;
  kzl_GlobalScript_scr_funcoes_get_itens(global, global, ignored, 0, nullptr);
  kzl_GlobalScript_scr_funcoes_get_modificadores(global, global, ignored, 0, nullptr);
  QJMemberName itemLookup("item_get_funcao"), modifierLookup("modificador_get_funcao");
  // Bound after the two scripts, so that these look-ups are the ones that remain.
  game_code::BindGlobalFunction(global, itemLookup, kzl_Script_item_get_funcao);
  game_code::BindGlobalFunction(global, modifierLookup, kzl_Script_modificador_get_funcao);
  game_world::SetGlobal("instance_players", Characters());
  SetItems({});
  SetModificadores({});
  // Comes last, so that Destroy events of leftover pieces find the look-ups and tables in place
  // and every test starts with empty lists.
  Limpar();
}

// The order matters: the pieces go while the test's tables and look-ups are still bound, since
// their Destroy events take contributions back. Then the globals return, and the base class resets
// the stores.
void EquipmentTest::TearDown() {
  Limpar();
  for (const auto& [name, value] : kept_) game_world::SetGlobal(name, value);
  kept_.clear();
  AttributeTest::TearDown();
}

// Replaces the whole table. A row's id comes from its position, so the first is IT000 and the
// second IT001. Rows carry no column names; their order alone gives the values their meaning.
void EquipmentTest::SetItems(std::initializer_list<ItemRow> rows) {
  QJRValue table = Array({});
  int r = 0;
  for (const ItemRow& row : rows) {
    const std::string id = RowId("IT", r);
    const QJRValue none = Array({});
    QJArraySet(table, r++,
               Array({id.c_str(),
                      row.nome,
                      QJRValue(row.atributo),
                      QJRValue(row.valor),
                      false,
                      false,
                      none,
                      false,
                      false,
                      false,
                      "CA000",
                      "Comum",
                      Texts(row.classes),
                      none,
                      none,
                      none,
                      row.ligar,
                      row.desligar,
                      "spr_planejamento",
                      "spr_carta"}));
  }
  game_world::SetGlobal("conteudo_itens", table);
}

// Works as SetItems does, with ids from MO000. In the backpack tests the second row has tipo -1,
// so MO001 fills a mod_ruins slot, while MO000 with tipo 1 fills one of mod_bons.
void EquipmentTest::SetModificadores(std::initializer_list<ModificadorRow> rows) {
  QJRValue table = Array({});
  int r = 0;
  for (const ModificadorRow& row : rows) {
    const std::string id = RowId("MO", r);
    QJArraySet(table, r++,
               Array({id.c_str(), row.nome, "DESC", QJRValue(row.tipo), QJRValue(row.a), QJRValue(row.b), 0.0,
                      row.atributo, row.classe, "", "CA000", "Comum", row.inicial, "IGNORE", row.troca_turno,
                      row.final_, "spr_carta", "spr_planejamento"}));
  }
  game_world::SetGlobal("conteudo_modificadores", table);
}

// The capture lasts until the call has returned, as equipping recomputes a store and the items'
// store writes its 50 lines each time.
QJRValue EquipmentTest::ItemEquipar(const QJRValue& id, const char* periodo, int player,
                                    const QJRValue& force) {
  runner_test::ConsoleCapture quiet;
  return game_world::Call("item_equipar", {id, periodo, QJRValue(player), force});
}

QJRValue EquipmentTest::ModificadorEquipar(const QJRValue& id, const char* periodo, int player,
                                           const QJRValue& force) {
  runner_test::ConsoleCapture quiet;
  return game_world::Call("modificador_equipar", {id, periodo, QJRValue(player), force});
}

void EquipmentTest::Limpar() {
  runner_test::ConsoleCapture quiet;
  game_world::Call("mochila_limpar_todos_equipados");
}

// Goes through the built-in, so the piece's Destroy event runs as in the game; the capture keeps
// the recomputation's lines off the test's output.
void EquipmentTest::Destroy(const QJRValue& id) {
  runner_test::ConsoleCapture quiet;
  game_world::Builtin("instance_destroy", {id});
}

// The raw cell of one half, with no period involved: a list of entries, or -1 if it has had none
// since the last reset.
QJRValue EquipmentTest::Cell(const char* store, int player, int half, int attribute) {
  const QJRValue lists = game_world::Global((std::string(store) + "_lista_alteracoes").c_str());
  const QJRValue ofPlayer(lists[player]);
  const QJRValue ofHalf(ofPlayer[half]);
  return QJRValue(ofHalf[attribute]);
}

// The computed value beside that cell. It is as old as the player's last recomputation, and reads
// -314 for attributes without a rule.
double EquipmentTest::Final(const char* store, int player, int half, int attribute) {
  const QJRValue finals = game_world::Global((std::string(store) + "_valor_final").c_str());
  const QJRValue ofPlayer(finals[player]);
  const QJRValue ofHalf(ofPlayer[half]);
  return QJRValue(ofHalf[attribute]).asReal();
}

// Returns the list the global itself holds, not a rebuilt one: the clearing test compares
// pRefArray before and after to see that each list was replaced.
QJRValue EquipmentTest::List(const char* kind, int player, int half) {
  const QJRValue lists = game_world::Global((std::string("mochila_equipados_") + kind).c_str());
  const QJRValue ofPlayer(lists[player]);
  return QJRValue(ofPlayer[half]);
}

// Pieces are known by instance id, so the variable is read through the runner and not from a
// struct's pObj.
QJRValue EquipmentTest::Member(const QJRValue& id, const char* name) {
  QJRValue value;
  QJKZL_Variable_GetValue(id, QJMemberName(name).Id(), ARRAY_INDEX_NO_INDEX, &value);
  return value;
}

double EquipmentTest::Count(double object) {
  return game_world::Builtin("instance_number", {object}).asReal();
}

}  // namespace equipment_world
