// The healer through her global names in the test world: the value rule and
// the other getters over the three families, the level setters and their
// save, her levels in the save file, and the button action's lines.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>

#include "Files/Code/GameCodeApi.h"
#include "tests/common/ConsoleCapture.h"
#include "tests/game/code/GameWorld.h"
#include "tests/game/code/attributes/AttributeWorld.h"
#include "tests/game/code/attributes/HealerWorld.h"

// The tests call the healer's scripts by global name on attribute rows that SetUp installs, then
// check the answers and the level left in each row. A row holds its level in entry 0: the setters
// write it, the getters turn it into a value, and save_game and load_game carry it to and from
// sections of a text file. The rows are shared through globals, so they must be installed before a
// call and removed before the world is taken down. The save folder is deleted before and after
// each test, so a file found there was written by that test.
RValue& kzl_GlobalScript_scr_arma_equipar(CInstance*, CInstance*, RValue&, int, RValue**);
RValue& kzl_GlobalScript_scr_player_definir_personagem(CInstance*, CInstance*, RValue&, int, RValue**);

namespace {

using game_world::Array;
using game_world::Call;
using game_world::Global;
using game_world::SetGlobal;
using game_world::Show;
using healer_test::InstalledRow;
using healer_test::kSemValor;
using healer_test::Row;
namespace fs = std::filesystem;

// NaN compares false with every number, and the infinities cannot become an index, so a level must
// be checked before it is cut to a whole number.
constexpr double kHealerNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kHealerInf = std::numeric_limits<double>::infinity();
// Picks the family of rows for InstalledRow and HealerLevel: -1 for the general attributes, 0 and
// 1 for the character's day and night halves.
constexpr int kHealerGeral = -1, kHealerDia = 0, kHealerNoite = 1;

// The scripts take names relative to this folder: save_game's "zKlemts/healer.ini" is read back
// here as HealerSaveArea("zKlemts/healer.ini").
std::string HealerSaveArea(const std::string& name) { return game_world::WorldFolder() + "/save/" + name; }
// A file that cannot be opened reads as an empty text. Binary mode keeps the line ends as they
// were written.
std::string HealerReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}
// A value that is no string gives "?", which makes the text comparison fail instead of reading a
// number as text.
std::string HealerTextOf(const QJRValue& value) {
  return value.Kind() == VALUE_STRING ? RValue_StringText(&value) : "?";
}

// txt(id) answers "txt:" and the id.
RValue& HealerFakeTxt(CInstance*, CInstance*, RValue& result, int argc, RValue** args) {
  const QJRValue id(QJArgument(argc, args, 0));
  // The prefix tells a localised text from a bare id: "T_G6" becomes "txt:T_G6".
  const QJRValue text(("txt:" + HealerTextOf(id)).c_str());
  RValue_Assign(&result, &text);
  return result;
}

// Reads entry 0 straight from the row and not through a getter, so a fault in the getters cannot
// hide one in the setters or in loading.
double HealerLevel(int half, int index) { return QJRValue(InstalledRow(half, index)[0]).asReal(); }

// Sets up the world, then two script bodies, then the healer's tables, and takes the tables down
// before the world.
class Healer : public game_world::GameCodeTest {
 protected:
  void SetUp() override {
    GameCodeTest::SetUp();
    CInstance* global = AsInstance(g_pGlobal);
    QJRValue ignored;
    // The two script bodies run with the global instance as self and other, and so have to wait
    // for the base SetUp.
    kzl_GlobalScript_scr_arma_equipar(global, global, ignored, 0, nullptr);
    kzl_GlobalScript_scr_player_definir_personagem(global, global, ignored, 0, nullptr);
    tables.reset(new healer_test::InstalledTables);
    // Clears what an aborted earlier run may have left, since several tests take the mere
    // existence of the save file as proof of a write.
    fs::remove_all(HealerSaveArea("zKlemts"));
  }
  void TearDown() override {
    fs::remove_all(HealerSaveArea("zKlemts"));
    // The tables go before the base TearDown because they were installed into the world that it
    // takes down.
    tables.reset();
    GameCodeTest::TearDown();
  }
  // Held by pointer so that the tables are made and destroyed inside SetUp and TearDown, not with
  // the fixture object.
  std::unique_ptr<healer_test::InstalledTables> tables;
};

// The value at the current level, by the row's level and values: the nearest
// level at or below it with a value of its own, else the default.
TEST_F(Healer, TheValueFallsBackToTheNearestLowerLevelWithAValue) {
  // The five values belong to levels 1 to 5, so values[0] is level 1. A level above 5 is read as
  // 5, but one below 1 is not raised to 1: those rows hold 5 at level 1 and must still answer the
  // default 9. Level 2.5 is cut to 2 and gives values[1], which is 1.
  const struct {
    const char* what;
    QJRValue level;
    double values[5];
    QJRValue fallback;  // undefined: not passed
    double expected;
  } cases[] = {
      {"level 3 empty, level 2 has 0.2",
       QJRValue(3.0),
       {kSemValor, 0.2, kSemValor, 3, 4},
       QJRValue(9.0),
       0.2},
      {"levels 1 to 3 empty", QJRValue(3.0), {kSemValor, kSemValor, kSemValor, 3, 4}, QJRValue(9.0), 9},
      {"a 0 is a value", QJRValue(2.0), {kSemValor, 0, 7, 3, 4}, QJRValue(9.0), 0},
      {"no default: 1", QJRValue(3.0), {kSemValor, kSemValor, kSemValor, 3, 4}, QJRValue(), 1},
      {"level 5", QJRValue(5.0), {kSemValor, 1, 2, 3, 4}, QJRValue(9.0), 4},
      {"level 7 reads as 5", QJRValue(7.0), {kSemValor, 1, 2, 3, 4}, QJRValue(9.0), 4},
      {"a huge level reads as 5", QJRValue(1e300), {kSemValor, 1, 2, 3, 4}, QJRValue(9.0), 4},
      {"infinity reads as 5", QJRValue(kHealerInf), {kSemValor, 1, 2, 3, 4}, QJRValue(9.0), 4},
      {"2.5 reads as 2", QJRValue(2.5), {kSemValor, 1, 2, 3, 4}, QJRValue(9.0), 1},
      {"NaN: the default", QJRValue(kHealerNan), {5, 1, 2, 3, 4}, QJRValue(9.0), 9},
      {"below 1: the default", QJRValue(-2.0), {5, 1, 2, 3, 4}, QJRValue(9.0), 9},
      {"minus infinity: the default", QJRValue(-kHealerInf), {5, 1, 2, 3, 4}, QJRValue(9.0), 9},
      {"a text level: the default", QJRValue("3"), {5, 1, 2, 3, 4}, QJRValue(9.0), 9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QJRValue row = Row(1, true, "X", c.values);
    // The case's level replaces the 1 given to Row, which lets a row hold a text, NaN or infinity
    // as its level.
    QJArraySet(row, 0, c.level);
    // An undefined fallback leaves the argument out altogether, which tests the built-in default
    // of 1.
    const QJRValue value = c.fallback.isUndefined()
                               ? Call("benzedeira_get_valor_atributo_direto", {row})
                               : Call("benzedeira_get_valor_atributo_direto", {row, c.fallback});
    EXPECT_DOUBLE_EQ(value.asReal(), c.expected);
  }
  // Level 0 answers the default without reading a level's entry: a row cut
  // short after its texts does not raise.
  const QJRValue cut = Array({QJRValue(0.0), QJRValue(true), QJRValue("T"), QJRValue("D")});
  EXPECT_EQ(game_world::ErrorOf("benzedeira_get_valor_atributo_direto", {cut, QJRValue(6.0)}), "");
  EXPECT_EQ(Call("benzedeira_get_valor_atributo_direto", {cut, QJRValue(6.0)}).asReal(), 6);
}

TEST_F(Healer, TheGeneralAndCharacterValuesReadTheirRow) {
  // The changed array is set as the global again, so the new rows take effect whether or not
  // Global handed out a copy.
  QJRValue gerais = Global("benzedeira_atributos_gerais");
  QJArraySet(gerais, 2, Row(3, true, "G2", {kSemValor, kSemValor, kSemValor, kSemValor, kSemValor}));
  QJArraySet(gerais, 4, Row(3, true, "G4"));
  SetGlobal("benzedeira_atributos_gerais", gerais);
  // Row 2 is at level 3 with no value at any level, so the answer is the default: 1 when none is
  // passed, 0 when 0 is passed.
  EXPECT_EQ(Call("benzedeira_get_valor_atributo_geral", {2}).asReal(), 1);
  EXPECT_EQ(Call("benzedeira_get_valor_atributo_geral", {2, 0}).asReal(), 0);
  // Index 4.7 reads row 4. Rows made without values of their own have none at level 1 and n - 1 at
  // level n, so level 3 gives 2.
  EXPECT_EQ(Call("benzedeira_get_valor_atributo_geral", {4.7}).asReal(), 2);  // index truncated
  // Only the night half is raised. Level 4 gives 3 there, while the day half stays at level 1,
  // which has no value, and answers the default passed or 1.
  Call("benzedeira_set_level_atributo_personagem", {"PE000", 5, "Noite", 4, false});
  const QJRValue data = Call("conteudo_personagens_jogaveis_get_dados_benzedeira", {"PE000"});
  EXPECT_EQ(Call("benzedeira_get_valor_atributo_personagem", {data, 5, "Noite", 9}).asReal(), 3);
  EXPECT_EQ(Call("benzedeira_get_valor_atributo_personagem", {data, 5, "Dia", 9}).asReal(), 9);
  EXPECT_EQ(Call("benzedeira_get_valor_atributo_personagem", {data, 5, "Dia"}).asReal(), 1);
}

// Only the text "Dia" reads the day half; "PE000" and 0 are the same character.
TEST_F(Healer, OnlyDiaReadsTheDayHalf) {
  // The day level is set through the text id and the night level through the index 0. Both are
  // read back through both ids below, so the two must reach the same rows.
  Call("benzedeira_set_level_atributo_personagem", {"PE000", 3, "Dia", 2, false});
  Call("benzedeira_set_level_atributo_personagem", {0, 3, "Noite", 4, false});
  // Anything but the exact text "Dia" reads the night half, including the lower-case "dia" and an
  // undefined period.
  const struct {
    QJRValue periodo;
    double level;
  } cases[] = {{QJRValue("Dia"), 2},         {QJRValue("Noite"), 4}, {QJRValue("Planejamento"), 4},
               {QJRValue("Acampamento"), 4}, {QJRValue("dia"), 4},   {QJRValue(), 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(Show(c.periodo));
    for (const QJRValue& character : {QJRValue("PE000"), QJRValue(0.0)})
      EXPECT_EQ(Call("benzedeira_get_level_atributo_personagem", {character, 3, c.periodo}).asReal(),
                c.level);
  }
}

// Flags and texts: the direct getters answer the row's ids, the general and
// character ones the localised texts.
TEST_F(Healer, TitlesAndDescriptionsAreLocalisedExceptTheDirectOnes) {
  attribute_test::ReplacedGlobal txt("txt", HealerFakeTxt);
  QJRValue gerais = Global("benzedeira_atributos_gerais");
  // The name "G6" gives the row the ids T_G6 and D_G6, and the false flag is what the upgrade
  // checks below must report.
  QJArraySet(gerais, 6, Row(1, false, "G6"));
  SetGlobal("benzedeira_atributos_gerais", gerais);
  const QJRValue row = InstalledRow(kHealerGeral, 6);
  const struct {
    const char* name;
    std::initializer_list<QJRValue> arguments;
    const char* expected;
  } cases[] = {
      {"benzedeira_get_txt_id_titulo_atributo_direto", {row}, "T_G6"},
      {"benzedeira_get_txt_id_descricao_atributo_direto", {row}, "D_G6"},
      {"benzedeira_get_titulo_geral", {QJRValue(6.0)}, "txt:T_G6"},
      {"benzedeira_get_descricao_geral", {QJRValue(6.0)}, "txt:D_G6"},
      {"benzedeira_get_titulo_personagem", {QJRValue("PE000"), QJRValue(2.0), QJRValue("Dia")}, "txt:T_Dia2"},
      {"benzedeira_get_descricao_personagem",
       {QJRValue(0.0), QJRValue(12.0), QJRValue("Noite")},
       "txt:D_Noite12"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(HealerTextOf(Call(c.name, c.arguments)), c.expected);
  }
  // The flag is false both through the row and through its index, while row 5, left as installed,
  // still answers true. That rules out a getter with a constant answer.
  EXPECT_FALSE(Call("benzedeira_check_upgradar_atributo_direto", {row}).asBool());
  EXPECT_FALSE(Call("benzedeira_check_upgradar_atributo_geral", {6}).asBool());
  EXPECT_TRUE(Call("benzedeira_check_upgradar_atributo_geral", {5}).asBool());
  EXPECT_TRUE(Call("benzedeira_check_upgradar_atributo_personagem", {"PE000", 1, "Dia"}).asBool());
  EXPECT_EQ(Call("benzedeira_get_level_atributo_direto", {row}).asReal(), 1);
  EXPECT_EQ(Call("benzedeira_get_level_atributo_geral", {6}).asReal(), 1);
}

// Levels are stored as given; the flag false changes memory only, an omitted
// flag rewrites the save file at every call.
TEST_F(Healer, SettersStoreTheLevelAndSaveUnlessToldNot) {
  // The file the setters write when the save flag is omitted. The test never passes its name to
  // them.
  const std::string stored = HealerSaveArea("zKlemts/memory_card_01.zklemt");
  Call("benzedeira_set_level_atributo_geral", {4, 3, false});
  // A period that is not "Dia" writes the night half, and level 0 is stored without being raised
  // to 1. The day half must stay at 1.
  Call("benzedeira_set_level_atributo_personagem", {"PE000", 3, "Planejamento", 0, false});
  EXPECT_FALSE(fs::exists(stored));
  EXPECT_EQ(HealerLevel(kHealerGeral, 4), 3);
  EXPECT_EQ(HealerLevel(kHealerNoite, 3), 0);
  EXPECT_EQ(HealerLevel(kHealerDia, 3), 1);

  Call("benzedeira_set_level_atributo_geral", {4, 7});
  EXPECT_TRUE(fs::exists(stored));
  // The setter keeps 7 although the highest level with a value is 5. The limit is applied on
  // reading, where level 5 gives 4.
  EXPECT_EQ(HealerLevel(kHealerGeral, 4), 7);
  EXPECT_EQ(Call("benzedeira_get_valor_atributo_geral", {4}).asReal(), 4);  // read as level 5
  // The first save is removed, so that the file found after the next call must come from the
  // character setter.
  fs::remove(stored);
  Call("benzedeira_set_level_atributo_personagem", {"PE000", 3, "Dia", 2});
  EXPECT_TRUE(fs::exists(stored));
  EXPECT_EQ(HealerLevel(kHealerDia, 3), 2);

  // The direct setter works on a row instead of an index and returns that row. The fraction in 2.5
  // is kept.
  const QJRValue row = Call("benzedeira_set_level_atributo_direto", {InstalledRow(kHealerGeral, 0), 2.5});
  EXPECT_EQ(QJRValue(row[0]).asReal(), 2.5);
}

// The healer's sections of a plain save: which sections and keys save_game
// writes for the one character, and what load_game sets from them.
TEST_F(Healer, SaveWritesEveryLevelUnderItsSectionAndKey) {
  // Two levels are moved away from 1 without saving, so their entries stand out in the file that
  // save_game writes next.
  Call("benzedeira_set_level_atributo_geral", {4, 3, false});
  Call("benzedeira_set_level_atributo_personagem", {"PE000", 3, "Noite", 2, false});
  Call("save_game", {"zKlemts/healer.ini", false});
  const std::string text = HealerReadFile(HealerSaveArea("zKlemts/healer.ini"));
  // 14 keys match the general indices 0 to 13, and 12 keys match a character's attributes 1 to 12
  // in each half.
  const struct {
    const char* section;
    int keys;
  } sections[] = {{"[benzedeira_geral]", 14},
                  {"[benzedeira_personagem_PE000_Dia]", 12},
                  {"[benzedeira_personagem_PE000_Noite]", 12}};
  for (const auto& s : sections) {
    SCOPED_TRACE(s.section);
    const size_t start = text.find(s.section);
    ASSERT_NE(start, std::string::npos) << text;
    // A section runs to the next line that starts with "[", or to the end of the text for the last
    // one. Starting one past the header keeps the search moving forward.
    const size_t end = text.find("\n[", start + 1);
    const std::string body = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    int keys = 0;
    // Entries have the form KEY="value", so counting =" counts the keys without listing their
    // names.
    for (size_t at = body.find("=\""); at != std::string::npos; at = body.find("=\"", at + 1)) ++keys;
    EXPECT_EQ(keys, s.keys) << body;
  }
  EXPECT_NE(text.find("CARTAS_REROLLS=\"3.000000\""), std::string::npos) << text;
  // ARMADURA is a key of the day section too, so the search for the night level starts at the
  // night header.
  const size_t noite = text.find("[benzedeira_personagem_PE000_Noite]");
  EXPECT_NE(text.find("ARMADURA=\"2.000000\"", noite), std::string::npos) << text;
  EXPECT_EQ(text.find("benzedeira_personagem_PE001"), std::string::npos);
}

TEST_F(Healer, LoadSetsEveryLevelFromTheFileOrToOne) {
  // An entry missing from the file sets its level to 1, and a section for a character outside the
  // table changes nothing: PE001's armour of 5 must not appear in PE000's rows.
  const struct {
    const char* what;
    const char* ini;
    double geral4, dia3, noite3;
  } cases[] = {
      {"no healer section", "[npc_status]\nARMEIRA=\"1\"\n", 1, 1, 1},
      {"night armour only", "[benzedeira_personagem_PE000_Noite]\nARMADURA=\"3\"\n", 1, 1, 3},
      {"a character not in the table",
       "[benzedeira_personagem_PE001_Dia]\nARMADURA=\"5\"\n[benzedeira_geral]\nCARTAS_REROLLS=\"2\"\n", 2, 1,
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The levels start at 4, so a 1 after loading shows that load_game reset them and did not just
    // leave them alone.
    Call("benzedeira_set_level_atributo_geral", {4, 4, false});
    Call("benzedeira_set_level_atributo_personagem", {"PE000", 3, "Dia", 4, false});
    Call("benzedeira_set_level_atributo_personagem", {"PE000", 3, "Noite", 4, false});
    // SetUp removed the folder, and opening a stream does not create one.
    fs::create_directories(HealerSaveArea("zKlemts"));
    // The unnamed stream is closed at the end of this statement, so the text is on disk before
    // load_game reads it.
    std::ofstream(HealerSaveArea("zKlemts/load.ini")) << c.ini;
    {
      // The capture lasts for this block alone and keeps the lines that loading prints off the
      // test's output.
      runner_test::ConsoleCapture quiet;
      Call("load_game", {"zKlemts/load.ini", 0, false});
    }
    EXPECT_EQ(HealerLevel(kHealerGeral, 4), c.geral4);
    EXPECT_EQ(HealerLevel(kHealerDia, 3), c.dia3);
    EXPECT_EQ(HealerLevel(kHealerNoite, 3), c.noite3);
    // Neither attribute occurs in any of the files, so both must be at 1 after each load.
    EXPECT_EQ(HealerLevel(kHealerGeral, 0), 1);
    EXPECT_EQ(HealerLevel(kHealerNoite, 12), 1);
    // Loading writes no file: the save is not rewritten, the read one is unchanged.
    EXPECT_FALSE(fs::exists(HealerSaveArea("zKlemts/memory_card_01.zklemt")));
    EXPECT_EQ(HealerReadFile(HealerSaveArea("zKlemts/load.ini")), c.ini);
  }
}

// A stored level no row has is taken as it is, and the console says what it
// is and how it reads; the other levels still load.
TEST_F(Healer, ALoadOfBadLevelsSaysWhatIsWrongAndKeepsTheRest) {
  fs::create_directories(HealerSaveArea("zKlemts"));
  // Three kinds of bad level stand beside one good one: 9 is above the range, -2 below it and 2.5
  // between two levels. CARTAS_REROLLS is the good one and must still load as 3.
  std::ofstream(HealerSaveArea("zKlemts/bad.ini"))
      << "[benzedeira_geral]\nSORTE=\"9\"\nMULT_REIS=\"-2\"\nCARTAS_REROLLS=\"3\"\n"
         "[benzedeira_personagem_PE000_Dia]\nCURA=\"2.5\"\n";
  // The capture has to begin before the load, since the messages are printed while it runs.
  runner_test::ConsoleCapture console;
  Call("load_game", {"zKlemts/bad.ini", 0, false});
  const std::string text = console.Text();
  EXPECT_NE(text.find("[benzedeira_geral] SORTE = 9 is no level from 1 to 5: it counts as level 5"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("[benzedeira_geral] MULT_REIS = -2 is no level: its value is the attribute's default"),
            std::string::npos)
      << text;
  EXPECT_NE(
      text.find(
          "[benzedeira_personagem_PE000_Dia] CURA = 2.50 is no level from 1 to 5: it counts as level 2"),
      std::string::npos)
      << text;
  EXPECT_NE(text.find("carreguei benzedeira: [benzedeira_geral] CARTAS_REROLLS = 3\n"), std::string::npos)
      << text;
  // The rows keep the numbers from the file unchanged, and the limits act when a value is read.
  EXPECT_EQ(HealerLevel(kHealerGeral, 1), 9);
  EXPECT_EQ(HealerLevel(kHealerGeral, 3), -2);
  EXPECT_EQ(HealerLevel(kHealerGeral, 4), 3);
  EXPECT_EQ(HealerLevel(kHealerDia, 2), 2.5);
  // Level 9 reads as level 5 and gives 4. Level -2 has no value, so the passed default 0.5 comes
  // back.
  EXPECT_EQ(Call("benzedeira_get_valor_atributo_geral", {1}).asReal(), 4);
  EXPECT_EQ(Call("benzedeira_get_valor_atributo_geral", {3, 0.5}).asReal(), 0.5);
}

// Values that are no button do nothing and write nothing; reset and upgrade
// only write their line.
TEST_F(Healer, TheActionWritesOnlyForItsTenButtons) {
  // The buttons are known by number alone: the text "8" and the name of a button are ignored,
  // although the number 8 writes the reset line.
  const struct {
    QJRValue tipo;
    const char* line;  // "" for none
  } cases[] = {{QJRValue(11.0), ""},
               {QJRValue(0.0), ""},
               {QJRValue("BT_DIA_BENZEDEIRA"), ""},
               {QJRValue("8"), ""},
               {QJRValue(), ""},
               {QJRValue(8.0), "AÇÃO -- BT_RESET_BENZEDEIRA\n"},
               {QJRValue(9.0), "AÇÃO -- BT_UPGRADE_BENZEDEIRA\n"},
               {QJRValue(6.0), "AÇÃO -- BT_SUBMENU_NOITE_BENZEDEIRA\n"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(Show(c.tipo));
    // A new capture for each case holds that case's output alone, and comparing the whole text
    // also catches an extra line.
    runner_test::ConsoleCapture console;
    Call("acao_do_botao_benzedeira", {c.tipo});
    EXPECT_EQ(console.Text(), c.line);
  }
  // The reset and upgrade buttons were pressed above, and this level must still be 1 afterwards.
  EXPECT_EQ(HealerLevel(kHealerGeral, 0), 1);
}

}  // namespace
