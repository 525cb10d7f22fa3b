// The save file through its global names, in the world's save area: what
// save_game writes, what load_game reads back, the stored name, the save
// time's text and the "||" lists of ini keys.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "Files/Code/GameCodeApi.h"
#include "Files/Variable/GlobalVariables.h"
#include "game/code/system/CodeValues.h"
#include "game/code/system/SaveFile.h"
#include "game/code/system/cipher/CipherFile.h"
#include "game/code/system/cipher/CipherKeys.h"
#include "tests/common/ConsoleCapture.h"
#include "tests/game/code/GameWorld.h"
#include "tests/game/code/attributes/HealerWorld.h"

// These scripts are declared by hand so that SetUp can call them directly. The parameter lists
// must match the definitions, or the test will not link.
RValue& kzl_GlobalScript_scr_arma_equipar(CInstance*, CInstance*, RValue&, int, RValue**);
RValue& kzl_GlobalScript_scr_saving(CInstance*, CInstance*, RValue&, int, RValue**);
RValue& kzl_GlobalScript_scr_npc(CInstance*, CInstance*, RValue&, int, RValue**);
RValue& kzl_GlobalScript_scr_player_definir_personagem(CInstance*, CInstance*, RValue&, int, RValue**);

namespace {

using game_world::Array;
using game_world::Builtin;
using game_world::Call;
using game_world::Global;
using game_world::SetGlobal;
using game_world::Show;
namespace fs = std::filesystem;

// The name as game code gives it. An encrypted save is stored under the same name with ".zklemt"
// in place of ".ini", so checks on the disk use that one.
constexpr char kSave[] = "zKlemts/memory_card_01.ini";

std::string SaveArea(const std::string& name) { return game_world::WorldFolder() + "/save/" + name; }

// Anything but a string becomes "?", so a value of the wrong kind fails the comparison.
std::string TextOf(const QJRValue& value) {
  return value.Kind() == VALUE_STRING ? RValue_StringText(&value) : "?";
}

// A key of the save file's ini, read from its whole text.
QJRValue SavedKey(const char* file, const char* section, const char* key, const QJRValue& fallback) {
  // Going through the script that returns the whole text lets the test read an encrypted save
  // without knowing its key or its name on disk.
  const QJRValue text = Call("safe_ini_get_string", {file});
  Builtin("ini_open_from_string", {text});
  const QJRValue value = Builtin("ini_read_string", {section, key, fallback});
  // The ini is closed before returning so that it is not still open when the next script opens
  // one. The value has already been read.
  Builtin("ini_close");
  return value;
}

class SaveFile : public game_world::GameCodeTest {
 protected:
  void SetUp() override {
    GameCodeTest::SetUp();
    // Every test starts from the start values and no save file.
    CInstance* global = AsInstance(g_pGlobal);
    QJRValue ignored;
    // The scripts run as they would with no arguments, with the global instance as both self and
    // other. Only their effect on the globals matters, so the result is dropped.
    kzl_GlobalScript_scr_arma_equipar(global, global, ignored, 0, nullptr);
    kzl_GlobalScript_scr_npc(global, global, ignored, 0, nullptr);
    kzl_GlobalScript_scr_player_definir_personagem(global, global, ignored, 0, nullptr);
    kzl_GlobalScript_scr_saving(global, global, ignored, 0, nullptr);
    // The healer's levels go into every save: her tables as the content gives them.
    healer.reset(new healer_test::InstalledTables);
    // Five playable characters (copies of the first row), so the saves below
    // may name PE000 to PE004: a load replaces a character with no row.
    QJRValue characters = Global("conteudo_personagens_jogaveis");
    // With an empty table there is no first row to copy, so it is left as it is.
    if (game_code::Length(characters) > 0) {
      const QJRValue first(characters[0]);
      // Filling starts at the present length, so rows that exist are kept: a table of two rows
      // gets rows 2, 3 and 4.
      for (int row = game_code::Length(characters); row < 5; ++row) QJArraySet(characters, row, first);
      SetGlobal("conteudo_personagens_jogaveis", characters);
    }
    // The folder is also cleared here, not only in TearDown, so that a save left by an interrupted
    // run can't be read by the first test.
    fs::remove_all(SaveArea("zKlemts"));
  }
  void TearDown() override {
    fs::remove_all(SaveArea("zKlemts"));
    // The tables are released here, before the fixture itself is destroyed.
    healer.reset();
  }
  // Null until SetUp makes it; the tables stay installed as long as this holds them.
  std::unique_ptr<healer_test::InstalledTables> healer;
};

TEST_F(SaveFile, SaveWritesItsKeysAndKeepsTheOnesItDoesNotWrite) {
  // The file starts with a key that save_game does not know, which must survive, and with one that
  // it does, whose 7 must be replaced.
  Call("safe_ini_set_by_string", {kSave, "[extra]\nkept=\"yes\"\n[npc_status]\nCALANGO=\"7\"\n"});
  QJRValue status = Global("status_npc");
  // The write reaches the array that the global holds, so no SetGlobal is needed afterwards.
  QJArraySet(status, 1, QJRValue(true));
  QJRValue characters = Global("personagem_jogador");
  QJArraySet(characters, 2, QJRValue("PE002"));
  runner_test::ConsoleCapture console;
  Call("save_game");
  EXPECT_TRUE(fs::exists(SaveArea("zKlemts/memory_card_01.zklemt")));
  EXPECT_FALSE(fs::exists(SaveArea(kSave)));
  // Numbers are stored with six decimals and strings as they are. The status cases cover a flag
  // that was set, one left alone and one that replaces the old 7.
  const struct {
    const char* section;
    const char* key;
    const char* value;
  } cases[] = {{"extra", "kept", "yes"},
               {"npc_status", "ARMEIRA", "0.000000"},
               {"npc_status", "BENZEDEIRA", "1.000000"},
               {"npc_status", "CALANGO", "0.000000"},
               {"personagem", "personagem_jogador_2", "PE002"},
               {"personagem", "arma_inicial_animal_jogador_0", "AR001"},
               {"personagem", "arma_inicial_humano_jogador_3", "AR000"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.section) + "/" + c.key);
    // The fallback differs from each expected value, so a key that was not written can't pass.
    EXPECT_EQ(TextOf(SavedKey(kSave, c.section, c.key, QJRValue("missing"))), c.value);
  }
  // The save time changes with the clock, so only its presence is checked.
  EXPECT_NE(TextOf(SavedKey(kSave, "save", "datetime", QJRValue("missing"))), "missing");
  EXPECT_NE(console.Text().find("salvei npc: BENZEDEIRA status: 1"), std::string::npos) << console.Text();
  // A flag written true reads back as 1.
  Call("load_game", {kSave});
  EXPECT_EQ(Show(Global("status_npc")), "[0, 1, 0, 0, 0]");
  EXPECT_EQ(Show(Global("loading_game")), "1");
}

// The file holds just one character and one status, so every other value must come from a default.
// CORDELISTA is the third entry of status_npc.
TEST_F(SaveFile, LoadReadsEachKeyWithItsDefault) {
  Call("safe_ini_set_by_string",
       {kSave, "[personagem]\npersonagem_jogador_1=\"PE003\"\n[npc_status]\nCORDELISTA=\"1\"\n"});
  runner_test::ConsoleCapture console;
  Call("load_game", {kSave});
  EXPECT_EQ(Show(Global("personagem_jogador")), "[\"PE000\", \"PE003\", \"PE000\", \"PE000\"]");
  // A missing status key reads 10, as read.
  EXPECT_EQ(Show(Global("status_npc")), "[10, 10, 1, 10, 10]");
  // These defaults are the reverse of the start values, which are AR001 for animal and AR000 for
  // humano. Loading a file without these keys therefore changes both arrays.
  EXPECT_EQ(Show(Global("arma_inicial_animal")), "[\"AR000\", \"AR000\", \"AR000\", \"AR000\"]");
  EXPECT_EQ(Show(Global("arma_inicial_humano")), "[\"AR001\", \"AR001\", \"AR001\", \"AR001\"]");
  EXPECT_NE(console.Text().find("carreguei npc: CALANGO status: 10"), std::string::npos) << console.Text();
}

TEST_F(SaveFile, LoadInModeOneChangesOnlyLoadingGame) {
  // PE009 would show up in the global if this mode read the characters from the file.
  Call("safe_ini_set_by_string", {kSave, "[personagem]\npersonagem_jogador_0=\"PE009\"\n"});
  // The flag is set first so that the 0 below is a change made by the call.
  SetGlobal("loading_game", QJRValue(true));
  Call("load_game", {kSave, 1});
  EXPECT_EQ(Show(Global("loading_game")), "0");
  EXPECT_EQ(Show(Global("personagem_jogador")), "[\"PE000\", \"PE000\", \"PE000\", \"PE000\"]");
  EXPECT_EQ(Show(Global("status_npc")), "[0, 0, 0, 0, 0]");
}

TEST_F(SaveFile, OnlyTheFirstIniOfTheNameIsReplaced) {
  // Just the first ".ini" turns into ".zklemt", so "twice.ini.ini" is stored as
  // "twice.zklemt.ini". A name without ".ini" is kept as it is.
  const struct {
    const char* name;
    const char* stored;
  } cases[] = {{"zKlemts/twice.ini.ini", "zKlemts/twice.zklemt.ini"},
               {"zKlemts/no_extension", "zKlemts/no_extension"},
               {"zKlemts/card.ini", "zKlemts/card.zklemt"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Call("save_game", {c.name});
    ASSERT_TRUE(fs::exists(SaveArea(c.stored)));
    std::ifstream file(SaveArea(c.stored), std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    std::string text;
    // The stored file deciphers under the save key whatever its name ends in: encryption does not
    // depend on the extension.
    ASSERT_TRUE(game_cipher::DecodeFile(game_cipher::SaveKey(), bytes, text));
    EXPECT_NE(text.find("[npc_status]"), std::string::npos);
  }
}

// save_game(file, false) writes a plain ini under exactly the name, which
// load_game(file, 0, false) reads back.
TEST_F(SaveFile, APlainSaveRoundTrips) {
  QJRValue characters = Global("personagem_jogador");
  QJArraySet(characters, 0, QJRValue("PE004"));
  Call("save_game", {"zKlemts/plain.ini", false});
  std::ifstream file(SaveArea("zKlemts/plain.ini"));
  const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  EXPECT_NE(text.find("personagem_jogador_0=\"PE004\""), std::string::npos) << text;
  // The global is set back before the load, so the PE004 found afterwards can only come from the
  // file.
  QJArraySet(characters, 0, QJRValue("PE000"));
  Call("load_game", {"zKlemts/plain.ini", 0, false});
  EXPECT_EQ(TextOf(QJRValue(Global("personagem_jogador")[0])), "PE004");
}

TEST_F(SaveFile, TheSaveTimeFollowsThePattern) {
  // Day, month and year are all different, so a pattern that swapped two of them would show.
  const QJRValue march5 = Builtin("date_create_datetime", {2024, 3, 5, 10, 30, 0});
  char stored[96];
  // The date is stored as its number in decimal text, the form in which the script reads it back.
  std::snprintf(stored, sizeof stored, "[save]\ndatetime=\"%f\"\n", march5.asReal());
  Call("safe_ini_set_by_string", {kSave, stored});
  // Each token is replaced once, so the second DD in "DD DD MM" stays. A pattern without tokens
  // comes back unchanged.
  const struct {
    QJRValue pattern;
    const char* text;
  } cases[] = {{QJRValue(), "05/03/24"},
               {QJRValue("YYYY-MM-DD"), "2024-03-05"},
               {QJRValue("YY/YYYY"), "24/2024"},  // the long token goes first
               {QJRValue("DD DD MM"), "05 DD 03"},
               {QJRValue("no tokens"), "no tokens"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // For the default the argument is left out altogether instead of being passed as undefined.
    const QJRValue text = c.pattern.Kind() == VALUE_UNDEFINED
                              ? Call("get_datetime_saving", {kSave})
                              : Call("get_datetime_saving", {kSave, c.pattern});
    EXPECT_EQ(TextOf(text), c.text);
  }
  // A file that does not exist has no save time, and the answer is a dash.
  EXPECT_EQ(TextOf(Call("get_datetime_saving", {"zKlemts/none.ini"})), "-");
  EXPECT_EQ(Show(Call("get_progresso_in_saving", {kSave})), "0");
}

// At boot a save that exists is loaded; one that does not decipher is left
// alone and named, so its defaults never replace the start values.
TEST_F(SaveFile, TheBootLoadsOnlyASaveThatDeciphers) {
  CInstance* global = AsInstance(g_pGlobal);
  {
    runner_test::ConsoleCapture console;
    // There is no save file yet, so nothing is loaded and the flag stays 0.
    game_code::LoadSaveAtBoot(global, global);
    EXPECT_EQ(Show(Global("loading_game")), "0");
  }
  fs::create_directories(SaveArea("zKlemts"));
  // The bytes are written straight to the stored name, as going through the scripts would produce
  // a proper save.
  std::ofstream(SaveArea("zKlemts/memory_card_01.zklemt"), std::ios::binary) << "not a save file at all";
  {
    runner_test::ConsoleCapture console;
    game_code::LoadSaveAtBoot(global, global);
    EXPECT_EQ(Show(Global("loading_game")), "0");
    // Zeros show that the start values survived: a load that fell back on its defaults would have
    // put 10 in each place, and AR000 in the array below.
    EXPECT_EQ(Show(Global("status_npc")), "[0, 0, 0, 0, 0]");
    EXPECT_EQ(Show(Global("arma_inicial_animal")), "[\"AR001\", \"AR001\", \"AR001\", \"AR001\"]");
    EXPECT_NE(console.Text().find("save file zKlemts/memory_card_01.zklemt does not decipher"),
              std::string::npos)
        << console.Text();
  }
  // A proper save now takes the place of the unreadable one, and the same call loads it.
  Call("safe_ini_set_by_string", {kSave, "[npc_status]\nARMEIRA=\"1\"\n"});
  game_code::LoadSaveAtBoot(global, global);
  EXPECT_EQ(Show(Global("loading_game")), "1");
  // Only ARMEIRA is in the file, so the other four read 10, which proves that a load took place.
  EXPECT_EQ(Show(Global("status_npc")), "[1, 10, 10, 10, 10]");
}

// A save the file system refuses leaves the old file and says so.
TEST_F(SaveFile, ASaveThatCannotBeWrittenSaysSo) {
  // A folder stands where the save should go. The folder inside it keeps it from being empty, so a
  // rename can't replace it.
  fs::create_directories(SaveArea("zKlemts/memory_card_01.zklemt/occupied"));
  runner_test::ConsoleCapture console;
  Call("save_game");
  EXPECT_NE(console.Text().find("save file zKlemts/memory_card_01.zklemt could not be written"),
            std::string::npos)
      << console.Text();
  // What stood in the way is still there: a failed save does not clear its target.
  EXPECT_TRUE(fs::exists(SaveArea("zKlemts/memory_card_01.zklemt/occupied")));
}

TEST_F(SaveFile, ArraysInIniKeys) {
  // Each element is followed by the separator, the last one too, so an empty array gives an empty
  // text.
  EXPECT_EQ(TextOf(Call("array_to_string_ini", {Array({1, 2})})), "1||2||");
  EXPECT_EQ(TextOf(Call("array_to_string_ini", {Array({})})), "");
  // A number with a fraction is written with two decimals, so 2.5 becomes "2.50", while whole
  // numbers have none.
  EXPECT_EQ(TextOf(Call("array_to_string_ini", {Array({"a", 2.5})})), "a||2.50||");
  // Empty pieces are skipped, so leading, doubled and trailing separators add no elements, and a
  // last piece without a separator still counts. Elements stay strings unless the second argument
  // is true.
  const struct {
    const char* text;
    QJRValue asReal;
    const char* array;
  } cases[] = {{"1||2||", QJRValue(true), "[1, 2]"},
               {"1||2", QJRValue(true), "[1, 2]"},
               {"", QJRValue(true), "[]"},
               {"||||39||||68||", QJRValue(true), "[39, 68]"},
               {"1||2||", QJRValue(false), "[\"1\", \"2\"]"},
               {"a||b", QJRValue(), "[\"a\", \"b\"]"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Show(Call("string_to_array_ini", {c.text, c.asReal})), c.array);
  }
  Builtin("ini_open_from_string", {"[COMANDOS]\nteclado_inteiro_1=\"39||68||\"\nvazio=\"\"\n"});
  EXPECT_EQ(Show(Call("ini_read_array", {"COMANDOS", "teclado_inteiro_1", Array({0})})), "[39, 68]");
  // A key that is present but empty gives an empty array; the default is for a missing key only.
  EXPECT_EQ(Show(Call("ini_read_array", {"COMANDOS", "vazio", Array({0})})), "[]");
  EXPECT_EQ(Show(Call("ini_read_array", {"COMANDOS", "missing", Array({27, 46})})), "[27, 46]");
  // The default goes through the same conversion as a stored list, so with false its numbers come
  // back as strings.
  EXPECT_EQ(Show(Call("ini_read_array", {"COMANDOS", "missing", Array({27, 46}), false})),
            "[\"27\", \"46\"]");
  Builtin("ini_close");
}

}  // namespace
