// The content tables: the loaders at start and afterwards, and every getter
// kind of the framework on a fixture table, through getters written as the
// table files write them and bound to global names.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Files/Code/GameCodeApi.h"
#include "Files/Variable/GlobalVariables.h"
#include "game/code/content/ContentTables.h"
#include "game/code/system/CodeValues.h"
#include "tests/common/ConsoleCapture.h"
#include "tests/game/code/GameWorld.h"

// Checks the table code two ways: getters over a small fixture table, and the loaders that fill
// the content globals. SetUp stores fresh rows in the global variable of s_fixture and binds six
// getters to global names; the tests then call those names and compare the answer's text or the
// error raised. Because the getters look the table up at call time, a test can swap or edit the
// rows after binding. The loader tests read the output kept from start, or place a file in the
// world's folders, run one loader and inspect its global and console lines.
RValue& kzl_GlobalScript_scr_estrutura_dados_personagens_jogaveis(CInstance*, CInstance*, RValue&, int,
                                                                  RValue**);
RValue& kzl_GlobalScript_scr_estrutura_dados_armas(CInstance*, CInstance*, RValue&, int, RValue**);

namespace {

using game_code::ContentTable;
using game_world::Array;
using game_world::Call;
using game_world::ErrorOf;
using game_world::Show;
namespace fs = std::filesystem;

// Thirteen rows make 12 the last valid index, the row that ids such as "XY012" name, and 13 the
// first one out of bounds.
constexpr int kRows = 13;
ContentTable s_fixture("conteudo_teste");

// The body is one expression that uses the parameter names self, other, result, argc and args, so
// these must stay as spelled. The commas inside a body do not split the macro argument, since they
// sit within the call's parentheses.
#define FIXTURE_GETTER(name, body)                                                           \
  RValue& name(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) { \
    QJStackFrame frame(#name, 1);                                                            \
    return body;                                                                             \
  }
// The number after the table is the column read. Three getters share column 7, so their different
// answers come from what each kind does with the same cell. GetClass names column 2 for the rarity
// and 3 to 6 for the lists.
FIXTURE_GETTER(GetNome, game_code::ContentGetPlain(s_fixture, 1, self, other, result, argc, args))
FIXTURE_GETTER(GetLista, game_code::ContentGetPlain(s_fixture, 4, self, other, result, argc, args))
FIXTURE_GETTER(GetSprites, game_code::ContentGetSpriteVariants(s_fixture, 7, self, other, result, argc, args))
FIXTURE_GETTER(GetPeleja, game_code::ContentGetBattleSprite(s_fixture, 7, self, other, result, argc, args))
FIXTURE_GETTER(GetAsset, game_code::ContentGetAsset(s_fixture, 7, self, other, result, argc, args))
FIXTURE_GETTER(GetClass,
               game_code::ContentGetClasses(s_fixture, {2, {3, 4, 5, 6}}, self, other, result, argc, args))
#undef FIXTURE_GETTER

QJRValue Row(int i) {
  // "XY012" needs six bytes with its terminator, so eight are enough for the rows built here.
  char id[8];
  std::snprintf(id, sizeof id, "XY%03d", i);
  const std::string name = "linha " + std::to_string(i);
  // Columns run from 0: id, name, rarity, four class lists (3 to 6), asset name, function name.
  // The lists mix real classes with the placeholders "-", "" and "NÃO SE APLICA", and "Fogo"
  // stands in two of them, so joining has both something to drop and a duplicate to keep.
  return Array({id, name.c_str(), "Raro", Array({"-", "Pedra"}), Array({"Fogo", ""}),
                Array({"NÃO SE APLICA"}), Array({"Bicho", "Fogo"}), "spr_teste",
                i == 12 ? "atacar" : "nada"});
}

class ContentTables : public game_world::GameCodeTest {
 protected:
  // The table is rebuilt for each test, which is why tests may edit its rows in place without
  // putting them back.
  void SetUp() override {
    GameCodeTest::SetUp();
    std::vector<QJRValue> rows;
    QJRValue table = Array({});
    for (int i = 0; i < kRows; ++i) QJArraySet(table, i, Row(i));
    QJMemberSet(g_pGlobal, s_fixture.Global().Id(), table);
    CInstance* global = AsInstance(g_pGlobal);
    const struct {
      const char* name;
      PFUNC_QJC function;
    } getters[] = {{"teste_get_nome", GetNome},       {"teste_get_lista", GetLista},
                   {"teste_get_sprites", GetSprites}, {"teste_get_peleja", GetPeleja},
                   {"teste_get_asset", GetAsset},     {"teste_get_class", GetClass}};
    for (const auto& getter : getters) {
      QJMemberName name(getter.name);
      game_code::BindGlobalFunction(global, name, getter.function);
    }
  }
};

TEST_F(ContentTables, EveryFormOfAnIdReadsTheRowOfItsDigits) {
  // Letters are skipped wherever they stand and the remaining digits are read as one number:
  // "AR012" gives 012 and "A1R2" gives 1 and 2, both row 12. The prefix is not compared with the
  // row's own "XY", and the real 12.9 loses its fraction.
  const QJRValue ids[] = {"AR012", "XY012", "12", 12.0, 12.9, "AR12", "A1R2", "12abc", 12};
  for (const QJRValue& id : ids) {
    SCOPED_TRACE(Show(id));
    EXPECT_EQ(Show(Call("teste_get_nome", {id})), "\"linha 12\"");
  }
  // Leading zeros alone still name a row, the first one.
  EXPECT_EQ(Show(Call("teste_get_nome", {"AR000"})), "\"linha 0\"");
}

TEST_F(ContentTables, BadIdsRaiseTheRuntimesErrors) {
  // An id with no digits fails in the conversion, before any index exists, so its message differs
  // from the bounds error. 4294967308 is 2 to the 32nd plus 12: if the conversion wrapped, it
  // would quietly read row 12, and the case pins that it does not.
  const struct {
    QJRValue id;
    const char* error;
  } cases[] = {
      {"AR013", "index out of bounds request 13 maximum size is 13"},
      {13.0, "index out of bounds request 13 maximum size is 13"},
      {-1.0, "index out of bounds request -1 maximum size is 13"},
      {"ABC", "unable to convert string \"\" to number"},
      {"", "unable to convert string \"\" to number"},
      {QJRValue(), "I32 argument is undefined"},
      // Digits past 32 bits: the conversion's INT32_MIN, which no table holds.
      {"AR99999999999", "index out of bounds request -2147483648 maximum size is 13"},
      {"4294967308", "index out of bounds request -2147483648 maximum size is 13"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Show(c.id));
    EXPECT_EQ(ErrorOf("teste_get_nome", {c.id}), c.error);
  }
}

TEST_F(ContentTables, AnEmptyTableRaisesAtTheFirstGetterCall) {
  // Replaced after SetUp bound the getters, so the error also shows that they read the global at
  // each call instead of keeping the rows they were bound with.
  QJMemberSet(g_pGlobal, s_fixture.Global().Id(), Array({}));
  EXPECT_EQ(ErrorOf("teste_get_nome", {"XY000"}), "index out of bounds request 0 maximum size is 0");
}

TEST_F(ContentTables, PlainGettersReturnTheTablesOwnArray) {
  const QJRValue list = Call("teste_get_lista", {"XY003"});
  const QJRValue rows = s_fixture.Rows();
  const QJRValue row(rows[3]);
  // Compares the array pointers, not the contents: the caller shares the list with row 3, and a
  // write through the answer would reach the table.
  EXPECT_EQ(list.pRefArray, row[4].pRefArray);
}

TEST_F(ContentTables, ClassGettersJoinTheListsWithoutPlaceholders) {
  // Row 12 traced by column: 3 gives "Pedra", 4 gives "Fogo", 5 gives nothing, 6 gives "Bicho" and
  // a second "Fogo". Leaving the flag out equals passing false.
  const QJRValue withoutFlag = Call("teste_get_class", {"XY012"});
  EXPECT_EQ(Show(withoutFlag), "[\"Pedra\", \"Fogo\", \"Bicho\", \"Fogo\"]");
  EXPECT_EQ(Show(Call("teste_get_class", {"XY012", false})), Show(withoutFlag));
  EXPECT_EQ(Show(Call("teste_get_class", {"XY012", true})),
            "[\"Raro\", \"Pedra\", \"Fogo\", \"Bicho\", \"Fogo\"]");
  // A fresh array each call, and the table's lists untouched.
  const QJRValue again = Call("teste_get_class", {"XY012"});
  // The first answer is still held here, so its array cannot have been freed and its address
  // reused by the second call.
  EXPECT_NE(again.pRefArray, withoutFlag.pRefArray);
  EXPECT_EQ(Show(Call("teste_get_lista", {"XY012"})), "[\"Fogo\", \"\"]");
}

TEST_F(ContentTables, AClassRowOfPlaceholdersGivesOnlyTheRarity) {
  // Rows() hands out the table's own array, so storing the changed row through it is what the
  // getter then reads.
  QJRValue rows = s_fixture.Rows();
  QJRValue row = Row(5);
  for (int column = 3; column <= 6; ++column) QJArraySet(row, column, Array({"-", "NÃO SE APLICA", ""}));
  QJArraySet(rows, 5, row);
  // Nothing left after dropping placeholders is an empty array, not an error or undefined.
  EXPECT_EQ(Show(Call("teste_get_class", {"XY005"})), "[]");
  EXPECT_EQ(Show(Call("teste_get_class", {"XY005", true})), "[\"Raro\"]");
}

TEST_F(ContentTables, SpriteAndAssetGettersPassTheCellToTheirCallee) {
  // The sprite getters look for the cell's name with "_1k" and "_2k" added, the asset getter for
  // the bare name. Distinct numbers show which names were asked for; the battle getter answers the
  // same pair twice.
  game_world::SetAssets({{"spr_teste_1k", 3}, {"spr_teste_2k", 4}, {"spr_teste", 7}});
  EXPECT_EQ(Show(Call("teste_get_sprites", {"XY001"})), "[3, 4]");
  EXPECT_EQ(Show(Call("teste_get_peleja", {"XY001"})), "[[3, 4], [3, 4]]");
  EXPECT_EQ(Show(Call("teste_get_asset", {"XY001"})), "7");
  game_world::SetAssets({});
  // An unknown asset name answers -1 and raises nothing.
  EXPECT_EQ(Show(Call("teste_get_asset", {"XY001"})), "-1");
}

TEST_F(ContentTables, TheLoadersReadTheirFilesAtStartAndNameTheMissingOnes) {
  const std::string& console = game_world::StartConsole();
  EXPECT_EQ(Show(QJMemberGet(g_pGlobal, QJMemberName("benzedeira_atributos_gerais").Id())),
            "[[1, 1, \"TXT_A\"], [2, 0, \"TXT_B\"]]");
  // A loader logs its global's name, ">>>" and the value it set; an empty table prints as brackets
  // around two spaces.
  EXPECT_NE(console.find("benzedeira_atributos_gerais >>> "), std::string::npos) << console;
  EXPECT_NE(console.find("conteudo_personagens_jogaveis >>> [  ]"), std::string::npos) << console;
  const char* const missing[] = {"ARMAS",    "CARTAS", "COLETAVEIS",    "COMP_QUEBRAVEIS",     "EFEITOS_TEMP",
                                 "INIMIGOS", "ITENS",  "MODIFICADORES", "PERSONAGENS_JOGAVEIS"};
  for (const char* table : missing) {
    SCOPED_TRACE(table);
    EXPECT_NE(console.find("content file missing: " + game_world::WorldFolder() + "/conteudos/" + table +
                           ".zklemt"),
              std::string::npos)
        << console;
  }
  EXPECT_EQ(console.find("BENZEDEIRA.zklemt"), std::string::npos);
  // A missing file still leaves the global defined, as an empty array, so getters raise a bounds
  // error on it.
  EXPECT_EQ(Show(QJMemberGet(g_pGlobal, QJMemberName("conteudo_armas").Id())), "[]");
}

TEST_F(ContentTables, ATableSavedIntoConteudosIsWhatItsLoaderSets) {
  const QJRValue folder = QJBuiltinVariable("working_directory").Get(AsInstance(g_pGlobal));
  // The folder is joined without a slash, so working_directory has to end in one.
  const std::string path = std::string(RValue_StringText(&folder)) + "conteudos/PERSONAGENS_JOGAVEIS.zklemt";
  const QJRValue table = Array({Array({"PE000", "Quibb"}), Array({"PE001", "Zé"})});
  Call("array_to_json_file_salvar", {table, path.c_str()});
  // Opened after the save, so the lines checked below come from the loader.
  runner_test::ConsoleCapture console;
  QJRValue ignored;
  CInstance* global = AsInstance(g_pGlobal);
  kzl_GlobalScript_scr_estrutura_dados_personagens_jogaveis(global, global, ignored, 0, nullptr);
  const QJRValue loaded = QJMemberGet(g_pGlobal, QJMemberName("conteudo_personagens_jogaveis").Id());
  EXPECT_EQ(Show(loaded), "[[\"PE000\", \"Quibb\"], [\"PE001\", \"Zé\"]]");
  EXPECT_TRUE(console.Has("conteudo_personagens_jogaveis >>> [")) << console.Text();
  // "content file" begins both the missing and the unreadable message, so one check rules out
  // either.
  EXPECT_FALSE(console.Has("content file")) << console.Text();
}

TEST_F(ContentTables, AnUndecipherableFileIsNamedAndLeavesAnEmptyTable) {
  const std::string saved = game_world::WorldFolder() + "/save/conteudos/ARMAS.zklemt";
  fs::create_directories(fs::path(saved).parent_path());
  // The stream is a temporary, closed at the end of this statement, so the bytes are on disk
  // before the loader opens the file.
  std::ofstream(saved, std::ios::binary) << "not a cipher file";
  runner_test::ConsoleCapture console;
  QJRValue ignored;
  CInstance* global = AsInstance(g_pGlobal);
  kzl_GlobalScript_scr_estrutura_dados_armas(global, global, ignored, 0, nullptr);
  // Taken away again so that a later load of the weapons table does not meet it.
  fs::remove(saved);
  EXPECT_TRUE(console.Has("content file unreadable: ")) << console.Text();
  EXPECT_TRUE(console.Has("conteudos/ARMAS.zklemt")) << console.Text();
  EXPECT_EQ(Show(QJMemberGet(g_pGlobal, QJMemberName("conteudo_armas").Id())), "[]");
}

}  // namespace
