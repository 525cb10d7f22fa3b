// The weapons, cards, items and modifiers getters, called through the global
// names their binding scripts give them, over fixture tables whose every
// cell is a distinct marker: a getter that reads the wrong column, row or
// kind answers another marker. The three function lookups are doubles
// bound to their global names, each a map from names to values.
#include <cstdio>
#include <iterator>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "Files/Code/GameCodeApi.h"
#include "Files/Variable/GlobalVariables.h"
#include "game/code/system/CodeValues.h"
#include "tests/game/code/GameWorld.h"
#include "tests/game/code/content/EquipmentGetterCases.h"

// Calls every listed getter by its global name over tables whose cells spell out their own
// position, then checks special cells one kind at a time. SetUp puts the fixture rows in the four
// globals, runs the binding scripts, binds the lookup doubles and registers sprite numbers worked
// out from table and column. Expected rebuilds the right answer from the same markers and numbers,
// so the getter list is the only source of the columns. The other tests write into the live rows
// through FixtureRow, and TearDown puts the former globals back.
RValue& kzl_GlobalScript_scr_funcoes_get_armas(CInstance*, CInstance*, RValue&, int, RValue**);
RValue& kzl_GlobalScript_scr_funcoes_get_cartas(CInstance*, CInstance*, RValue&, int, RValue**);
RValue& kzl_GlobalScript_scr_funcoes_get_itens(CInstance*, CInstance*, RValue&, int, RValue**);
RValue& kzl_GlobalScript_scr_funcoes_get_modificadores(CInstance*, CInstance*, RValue&, int, RValue**);

// A named namespace around the file's helpers: the suite compiles in unity
// batches, where plain anonymous namespaces of two files merge.
namespace equipment_getters_test {
namespace {

using equipment_getters::Kind;
using game_world::Array;
using game_world::Call;
using game_world::ErrorOf;
using game_world::Global;
using game_world::SetGlobal;
using game_world::Show;

// Each fixture table: its global, its width and the row the ids name
// ("AR001" and 1, "CA004" and 4, "IT002" and 2, "MO013" and 13).
struct FixtureTable {
  const char* global;
  // Starts both the ids passed to the getters and the markers in the cells.
  const char* letters;
  int columns;
  // Sprite numbers are registered for this row alone, so a sprite getter that reads another row
  // finds no asset.
  int row;
  std::vector<int> lists;  // the class columns, which hold arrays
};
// The position in this array matters: it gives the thousands of the sprite numbers and the slot in
// saved_. Each width is one more than the highest column the getter list uses, and the four rows
// differ from one another.
const FixtureTable kTables[] = {
    {"conteudo_armas", "AR", 28, 1, {18, 19, 20, 21}},
    {"conteudo_cartas", "CA", 12, 4, {}},
    {"conteudo_itens", "IT", 20, 2, {12, 13, 14, 15}},
    {"conteudo_modificadores", "MO", 18, 13, {}},
};
// Row 13, the modifiers' row, is the last one, and 14 is the first index past the end.
constexpr int kFixtureRows = 14;

const FixtureTable& TableOf(const char* global) {
  for (const FixtureTable& table : kTables)
    if (std::string(table.global) == global) return table;
  // A global that is not in the list falls back to the weapons table without any failure here.
  return kTables[0];
}

// "AR1.7": table, row and column; a class column holds ["AR1.19", "-"].
std::string Marker(const FixtureTable& table, int row, int column) {
  // The row is not padded, unlike in an id: row 2, column 16 of the items is "IT2.16", while the
  // id is "IT002".
  return std::string(table.letters) + std::to_string(row) + "." + std::to_string(column);
}
bool IsList(const FixtureTable& table, int column) {
  for (int list : table.lists)
    if (list == column) return true;
  return false;
}
QJRValue FixtureCell(const FixtureTable& table, int row, int column) {
  const std::string marker = Marker(table, row, column);
  // The "-" beside the marker must vanish from a class getter's answer, so the walk over all
  // getters also tests the dropping of placeholders.
  if (IsList(table, column)) return Array({marker.c_str(), "-"});
  return QJRValue(marker.c_str());
}
// Builds new arrays at each call, so edits made by one test or case do not carry over to the next
// table built.
QJRValue FixtureRows(const FixtureTable& table) {
  QJRValue rows = Array({});
  for (int r = 0; r < kFixtureRows; ++r) {
    QJRValue row = Array({});
    for (int c = 0; c < table.columns; ++c) QJArraySet(row, c, FixtureCell(table, r, c));
    QJArraySet(rows, r, row);
  }
  return rows;
}

// The sprite asset numbers of the fixture: a marker's 1k variant is
// 1000 * table + 2 * column, its 2k variant the next number.
int SpriteOf(size_t table, int column, bool twoK) {
  // Items are table 2, so column 18 gives 2036 for 1k and 2037 for 2k. The widest table ends at
  // column 27, which is at most 55, so the ranges of two tables never meet.
  return 1000 * static_cast<int>(table) + 2 * column + (twoK ? 1 : 0);
}

// The lookups' maps: what each family's lookup answers for a name.
std::map<std::string, std::map<std::string, QJRValue>>& LookupMaps() {
  // Being static, the maps outlive a test; SetUp and TearDown clear them so that no registered
  // value leaks into the next one.
  static std::map<std::string, std::map<std::string, QJRValue>> maps;
  return maps;
}
// Unknown names answer "<lookup>(<name>)" unless the family's map is
// strict, so the fixture test sees which lookup got which cell.
std::map<std::string, bool>& StrictMaps() {
  // A family that was never set reads as false, so a lookup echoes unknown names unless a test
  // turns strictness on.
  static std::map<std::string, bool> strict;
  return strict;
}
// Stands in for the three real lookups. A registered name answers its value first, strict or not;
// an unknown one answers undefined when the family is strict, and otherwise an echo such as
// "arma_get_funcao(AR1.23)".
RValue& Lookup(const char* family, RValue& result, int argc, RValue** args) {
  const RValue& name = QJArgument(argc, args, 0);
  // A cell that is not a string is searched under this text, so a wrongly passed value shows up in
  // the echo instead of being read as a string.
  const std::string text = name.Kind() == VALUE_STRING ? RValue_StringText(&name) : "(not a string)";
  const auto& map = LookupMaps()[family];
  const auto found = map.find(text);
  if (found != map.end()) return game_code::Return(result, found->second);
  if (StrictMaps()[family]) return game_code::ReturnUndefined(result);
  return game_code::Return(result, game_code::StringValue(std::string(family) + "(" + text + ")"));
}
// A bound function is a bare pointer with no room for a family name, hence one small wrapper per
// lookup.
RValue& ArmaLookup(CInstance*, CInstance*, RValue& result, int argc, RValue** args) {
  return Lookup("arma_get_funcao", result, argc, args);
}
RValue& ItemLookup(CInstance*, CInstance*, RValue& result, int argc, RValue** args) {
  return Lookup("item_get_funcao", result, argc, args);
}
RValue& ModificadorLookup(CInstance*, CInstance*, RValue& result, int argc, RValue** args) {
  return Lookup("modificador_get_funcao", result, argc, args);
}
// A function registered in a map: it does nothing and answers undefined.
RValue& DoNothing(CInstance*, CInstance*, RValue& result, int, RValue**) {
  return game_code::ReturnUndefined(result);
}
// Wraps a native function as a method value, the form in which a function can be stored in a
// lookup map and compared by its object.
QJRValue MethodOf(PFUNC_QJC function) {
  QJRValue method;
  QJSetScriptRef(&method, function, nullptr);
  return method;
}

std::string Id(const FixtureTable& table, int row) {
  char id[16];
  // Three padded digits, as in "MO013".
  std::snprintf(id, sizeof id, "%s%03d", table.letters, row);
  return id;
}

class EquipmentGetters : public game_world::GameCodeTest {
 protected:
  void SetUp() override {
    GameCodeTest::SetUp();
    for (const FixtureTable& table : kTables) {
      // Saved before it is overwritten, in the order of kTables, since TearDown finds each value
      // by the same index.
      saved_.push_back(Global(table.global));
      SetGlobal(table.global, FixtureRows(table));
    }
    CInstance* global = AsInstance(g_pGlobal);
    // The binding scripts, as the game runs them at start.
    for (PFUNC_QJC binding :
         {kzl_GlobalScript_scr_funcoes_get_armas, kzl_GlobalScript_scr_funcoes_get_cartas,
          kzl_GlobalScript_scr_funcoes_get_itens, kzl_GlobalScript_scr_funcoes_get_modificadores}) {
      QJRValue ignored;
      // The scripts run with the global object as both self and other and no arguments; their
      // result is not looked at.
      binding(global, global, ignored, 0, nullptr);
    }
    const std::pair<const char*, PFUNC_QJC> lookups[] = {{"arma_get_funcao", ArmaLookup},
                                                         {"item_get_funcao", ItemLookup},
                                                         {"modificador_get_funcao", ModificadorLookup}};
    // Bound after the scripts have run, so that nothing they bind can replace the doubles.
    for (const auto& [name, function] : lookups) {
      QJMemberName member(name);
      game_code::BindGlobalFunction(global, member, function);
    }
    LookupMaps().clear();
    // Strictness left on by an earlier test would turn the expected echoes into undefined.
    StrictMaps().clear();
    std::vector<std::pair<std::string, int>> assets;
    for (size_t t = 0; t < std::size(kTables); ++t) {
      // Every column gets sprite numbers, not only those holding sprites, so a getter one column
      // off answers a wrong number that names the column it read.
      for (int c = 0; c < kTables[t].columns; ++c) {
        // For weapons, column 25, this registers "AR1.25_1k" as 50 and "AR1.25_2k" as 51.
        assets.emplace_back(Marker(kTables[t], kTables[t].row, c) + "_1k", SpriteOf(t, c, false));
        assets.emplace_back(Marker(kTables[t], kTables[t].row, c) + "_2k", SpriteOf(t, c, true));
      }
    }
    game_world::SetAssets(assets);
  }
  // Undoes SetUp before the base class tears down, while the world is still there to take the
  // globals back.
  void TearDown() override {
    for (size_t t = 0; t < std::size(kTables); ++t) SetGlobal(kTables[t].global, saved_[t]);
    LookupMaps().clear();
    game_world::SetAssets({});
    GameCodeTest::TearDown();
  }
  // Row `row` of a fixture table, the table's own array.
  static QJRValue FixtureRow(const char* global, int row) {
    const QJRValue rows = Global(global);
    // The returned value refers to the row inside the table, so an element set through it is seen
    // by the next getter call.
    return QJRValue(rows[row]);
  }

 private:
  std::vector<QJRValue> saved_;
};

// The pair in the form Show prints: table 0, column 25 gives "[50, 51]".
std::string Pair(size_t table, int column) {
  return "[" + std::to_string(SpriteOf(table, column, false)) + ", " +
         std::to_string(SpriteOf(table, column, true)) + "]";
}

// What the getter answers for its table's fixture row, by the listed kind.
std::string Expected(const equipment_getters::Getter& getter) {
  // The search has no end check, so the getter's table must be one of kTables.
  size_t t = 0;
  while (std::string(kTables[t].global) != getter.table) ++t;
  const FixtureTable& table = kTables[t];
  const std::string cell = Marker(table, table.row, getter.column);
  switch (getter.kind) {
    case Kind::kPlain:
      return Show(FixtureCell(table, table.row, getter.column));
    case Kind::kSprites:
      return Pair(t, getter.column);
    case Kind::kBattleSprite:
      return "[" + Pair(t, getter.column) + ", " + Pair(t, getter.column) + "]";
    case Kind::kFunction:
      // The quotes belong to the expected text, because Show prints a string answer with them.
      return "\"" + std::string(getter.lookup) + "(" + cell + ")\"";
    // Written for a call with the flag set: the rarity marker comes first, then one marker per
    // list with the "-" gone. For weapons that is "AR1.17" followed by "AR1.18" to "AR1.21".
    case Kind::kClasses: {
      std::string text = "[\"" + cell + "\"";
      for (int list : getter.lists) text += ", \"" + Marker(table, table.row, list) + "\"";
      return text + "]";
    }
  }
  return "";
}

TEST_F(EquipmentGetters, EachGetterReadsItsColumnAsItsKindSaysByIdAndByRowNumber) {
  for (const equipment_getters::Getter& getter : equipment_getters::kGetters) {
    SCOPED_TRACE(getter.name);
    const FixtureTable& table = TableOf(getter.table);
    // The class getter shows its rarity column only when asked.
    const QJRValue flag = getter.kind == Kind::kClasses ? QJRValue(true) : QJRValue();
    const std::string expected = Expected(getter);
    EXPECT_EQ(Show(Call(getter.name, {Id(table, table.row).c_str(), flag})), expected);
    // The plain row number has to reach the same row as the id string above.
    EXPECT_EQ(Show(Call(getter.name, {QJRValue(table.row), flag})), expected);
  }
}

TEST_F(EquipmentGetters, TheWeaponClassesDropThePlaceholdersAndKeepDuplicates) {
  // The row is edited in place. By column, 18 and 20 give nothing, 19 gives "A", and 21 gives "B"
  // and a second "A", which stays.
  QJRValue row = FixtureRow("conteudo_armas", 1);
  QJArraySet(row, 17, QJRValue("R"));
  QJArraySet(row, 18, Array({"-"}));
  QJArraySet(row, 19, Array({"A", ""}));
  QJArraySet(row, 20, Array({"NÃO SE APLICA"}));
  QJArraySet(row, 21, Array({"B", "A"}));
  EXPECT_EQ(Show(Call("conteudo_armas_get_class", {"AR001"})), "[\"A\", \"B\", \"A\"]");
  EXPECT_EQ(Show(Call("conteudo_armas_get_class", {"AR001", false})), "[\"A\", \"B\", \"A\"]");
  EXPECT_EQ(Show(Call("conteudo_armas_get_class", {"AR001", true})), "[\"R\", \"A\", \"B\", \"A\"]");
}

TEST_F(EquipmentGetters, FunctionGettersAnswerWhatTheLookupHoldsForTheExactCell) {
  const QJRValue garras = MethodOf(DoNothing);
  const QJRValue ligar = MethodOf(DoNothing);
  const QJRValue ignore = MethodOf(DoNothing);
  LookupMaps()["arma_get_funcao"]["ATAQUE_GARRAS"] = garras;
  LookupMaps()["item_get_funcao"]["LIGAR_ATRIBUTO"] = ligar;
  LookupMaps()["modificador_get_funcao"]["IGNORE"] = ignore;
  // With strictness on, a name that is not registered answers undefined, which the nullptr cases
  // below rely on.
  for (const char* family : {"arma_get_funcao", "item_get_funcao", "modificador_get_funcao"})
    StrictMaps()[family] = true;
  // Names must match to the letter: "ignore" in lower case and "IGNORE " with a trailing space
  // both miss. The two weapon columns, 23 and 24, go to the same lookup, so "ATAQUE_GARRAS"
  // answers the same function from either.
  const struct {
    const char* table;
    int row;
    int column;
    const char* cell;
    const char* getter;
    const QJRValue* function;  // nullptr: undefined
  } cases[] = {
      {"conteudo_armas", 1, 23, "ATAQUE_GARRAS", "conteudo_armas_get_funcao_ataque", &garras},
      {"conteudo_armas", 1, 23, "ATAQUE_NENHUM", "conteudo_armas_get_funcao_ataque", nullptr},
      {"conteudo_armas", 1, 24, "ATAQUE_GARRAS", "conteudo_armas_get_funcao_dano_projetil", &garras},
      {"conteudo_itens", 2, 16, "LIGAR_ATRIBUTO", "conteudo_itens_get_funcao_ligar", &ligar},
      {"conteudo_itens", 2, 16, "DESLIGAR_ATRIBUTO", "conteudo_itens_get_funcao_ligar", nullptr},
      {"conteudo_itens", 2, 17, "", "conteudo_itens_get_funcao_desligar", nullptr},
      {"conteudo_modificadores", 13, 15, "IGNORE", "conteudo_modificadores_get_funcao_final", &ignore},
      {"conteudo_modificadores", 13, 15, "ignore", "conteudo_modificadores_get_funcao_final", nullptr},
      {"conteudo_modificadores", 13, 12, "IGNORE ", "conteudo_modificadores_get_funcao_inicial", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.getter) + " of \"" + c.cell + "\"");
    QJRValue row = FixtureRow(c.table, c.row);
    // Written into the live table, so the getter reads this cell; a later case on the same column
    // simply overwrites it.
    QJArraySet(row, c.column, QJRValue(c.cell));
    QJRValue answer = Call(c.getter, {QJRValue(c.row)});
    if (c.function == nullptr) {
      EXPECT_EQ(answer.Kind(), VALUE_UNDEFINED) << Show(answer);
      continue;
    }
    // The registered function itself, not a copy, and it can be called.
    ASSERT_EQ(answer.Kind(), VALUE_OBJECT);
    // Reached only for an object, since the assertion above ends the test otherwise and pObj would
    // mean nothing.
    EXPECT_EQ(answer.pObj, c.function->pObj);
    QJRValue called;
    CInstance* global = AsInstance(g_pGlobal);
    QJKZL_CallMethod(global, global, called, 0, &answer, nullptr);
    EXPECT_EQ(called.Kind(), VALUE_UNDEFINED);
  }
}

TEST_F(EquipmentGetters, PlainListGettersAnswerTheTablesOwnArrayEveryTime) {
  for (const auto& [getter, table, row, column] :
       {std::tuple{"conteudo_armas_get_desbloqueio_mini_chefe_id", "conteudo_armas", 1, 13},
        std::tuple{"conteudo_itens_get_desbloqueio_mini_chefe_id", "conteudo_itens", 2, 6}}) {
    SCOPED_TRACE(getter);
    QJRValue stored = FixtureRow(table, row);
    // The fixture holds a marker string in this column, so a list has to be put there before array
    // identity can be tested.
    QJArraySet(stored, column, Array({"IN003", "IN004"}));
    const QJRValue first = Call(getter, {QJRValue(row)});
    const QJRValue second = Call(getter, {QJRValue(row)});
    ASSERT_EQ(first.Kind(), VALUE_ARRAY);
    EXPECT_EQ(first.pRefArray, second.pRefArray);
    // The row is fetched again from the global, so the match is with what the table holds now and
    // not with the local value.
    EXPECT_EQ(first.pRefArray, FixtureRow(table, row)[column].pRefArray);
  }
}

TEST_F(EquipmentGetters, ItemClassesAreFreshArraysInColumnOrder) {
  QJRValue row = FixtureRow("conteudo_itens", 2);
  QJArraySet(row, 11, QJRValue("Raro"));
  // Columns 12 to 15 are joined from left to right, so "Madeira" opens the answer and, coming
  // again from column 15, also closes it.
  QJArraySet(row, 12, Array({"Madeira", "-"}));
  QJArraySet(row, 13, Array({"Água"}));
  QJArraySet(row, 14, Array({"", "Alegria"}));
  QJArraySet(row, 15, Array({"Madeira", "NÃO SE APLICA"}));
  const std::string classes = "[\"Madeira\", \"Água\", \"Alegria\", \"Madeira\"]";
  QJRValue first = Call("conteudo_itens_get_class", {"IT002"});
  EXPECT_EQ(Show(first), classes);
  // An undefined flag counts as false, the same as leaving it out.
  EXPECT_EQ(Show(Call("conteudo_itens_get_class", {"IT002", QJRValue()})), classes);
  EXPECT_EQ(Show(Call("conteudo_itens_get_class", {"IT002", true})),
            "[\"Raro\", \"Madeira\", \"Água\", \"Alegria\", \"Madeira\"]");
  // Two calls, two arrays; changing one leaves the other and the table alone.
  const QJRValue second = Call("conteudo_itens_get_class", {"IT002"});
  EXPECT_NE(first.pRefArray, second.pRefArray);
  game_world::Builtin("array_push", {first, "Pedra"});
  // Removes one element at index 0, so the first answer now starts with "Água" and ends with the
  // pushed "Pedra"; the second must still show the old list.
  game_world::Builtin("array_delete", {first, 0.0, 1.0});
  EXPECT_EQ(Show(second), classes);
  // The placeholders are still in the table's cells: dropping them happens in the answer alone.
  EXPECT_EQ(Show(FixtureRow("conteudo_itens", 2)[12]), "[\"Madeira\", \"-\"]");
  EXPECT_EQ(Show(FixtureRow("conteudo_itens", 2)[15]), "[\"Madeira\", \"NÃO SE APLICA\"]");

  // With nothing but placeholders in all four lists the join is empty, and the rarity appears only
  // when the flag asks for it.
  for (int column = 12; column <= 15; ++column) QJArraySet(row, column, Array({"-", "", "NÃO SE APLICA"}));
  EXPECT_EQ(Show(Call("conteudo_itens_get_class", {"IT002"})), "[]");
  EXPECT_EQ(Show(Call("conteudo_itens_get_class", {"IT002", true})), "[\"Raro\"]");
}

TEST_F(EquipmentGetters, AClassCellThatIsNoArrayRaisesTheJoinsError) {
  // The argument number in the error is the list's place among the four: column 12 is argument 1
  // and column 15 is argument 4. An undefined cell raises as well and is not taken for an empty
  // list.
  const struct {
    int column;
    QJRValue cell;
    const char* error;
  } cases[] = {
      {12, QJRValue("Madeira"), "array_concat :: argument 1 is not an array"},
      {15, QJRValue(3.0), "array_concat :: argument 4 is not an array"},
      {13, QJRValue(), "array_concat :: argument 2 is not an array"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.column);
    // Rebuilt for each case: column 12, broken by the first case, would otherwise still be
    // reported as argument 1 in the ones that follow.
    SetGlobal("conteudo_itens", FixtureRows(TableOf("conteudo_itens")));
    QJRValue row = FixtureRow("conteudo_itens", 2);
    QJArraySet(row, c.column, c.cell);
    EXPECT_EQ(ErrorOf("conteudo_itens_get_class", {"IT002"}), c.error);
  }
}

TEST_F(EquipmentGetters, ASpecialCardAnswersEveryLinkGetterWithItsStoredIds) {
  QJRValue row = FixtureRow("conteudo_cartas", 4);
  QJArraySet(row, 2, QJRValue(8.0));
  // The order is that of columns 8 to 11, because the loop below places entry i in column 8 + i.
  const std::pair<const char*, const char*> links[] = {{"conteudo_cartas_get_arma_id", "AR005"},
                                                       {"conteudo_cartas_get_item_id", "IT009"},
                                                       {"conteudo_cartas_get_modificador_id", "MO077"},
                                                       {"conteudo_cartas_get_efeito_temporario_id", ""}};
  for (size_t i = 0; i < std::size(links); ++i)
    QJArraySet(row, 8 + static_cast<int>(i), QJRValue(links[i].second));
  EXPECT_EQ(Show(Call("conteudo_cartas_get_tipo", {"CA004"})), "8");
  for (const auto& [getter, id] : links) {
    SCOPED_TRACE(getter);
    // The stored ids come back as they are, the empty one included, whatever the card's type says.
    EXPECT_EQ(Show(Call(getter, {"CA004"})), "\"" + std::string(id) + "\"");
  }
}

TEST_F(EquipmentGetters, AnIdPastTheTableRaisesTheIndexError) {
  // One or more getters of the plain, class, function and sprite kinds: the row is looked up
  // before the cell is used, so they all raise the same error.
  for (const char* getter :
       {"conteudo_armas_get_nome", "conteudo_cartas_get_tipo", "conteudo_itens_get_class",
        "conteudo_modificadores_get_funcao_final", "conteudo_modificadores_get_sprite_carta"}) {
    SCOPED_TRACE(getter);
    // The letters "XX" belong to no table and are ignored; only the 14 counts, one past the last
    // row.
    EXPECT_EQ(ErrorOf(getter, {"XX014"}), "index out of bounds request 14 maximum size is 14");
  }
}

}  // namespace
}  // namespace equipment_getters_test
