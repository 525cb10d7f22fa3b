// Localised texts: the language chosen at start from the settings file or
// the locale, the table loader's rules (its files are in-memory lines here)
// and draw_text_stretched's scale, called as the game calls them.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Files/Code/GameCodeApi.h"
#include "Files/IO/SystemInfo.h"
#include "Files/Variable/GlobalVariables.h"
#include "tests/common/ConsoleCapture.h"
#include "tests/game/code/GameWorld.h"

// Runs the localisation start script, the table loader, the text lookup and the stretched text
// drawing through the game's script calls, then compares globals, returned texts and recorded
// drawing calls. StartWith sets the locale and the settings file before it runs the file-level
// script declared here again, so one test can go through several starts. Load and Txt work on the
// game's globals: the language and maps left by one call are what the next call sees, so the order
// of calls inside a test matters. TearDown takes the settings file and the locale away again,
// since both outlive a test.
RValue& kzl_GlobalScript_scr_localizacao(CInstance*, CInstance*, RValue&, int, RValue**);

namespace {

namespace fs = std::filesystem;
using game_world::Call;
using game_world::Global;

// A value that is no string goes through Show, so a wrong kind appears as a readable mismatch
// instead of being read as text.
std::string TextOf(const QJRValue& value) {
  return value.Kind() == VALUE_STRING ? RValue_StringText(&value) : game_world::Show(value);
}

using game_world::SettingsPath;

// A file that cannot be opened gives an empty string, so a search for a stored key in it fails
// rather than stopping the test.
std::string ReadFile(const fs::path& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

class Localisation : public game_world::GameCodeTest {
 protected:
  void TearDown() override {
    fs::remove(SettingsPath());
    ::unsetenv("LC_ALL");
    // Only after LC_ALL is gone, or the cache could be filled again from this test's locale.
    SystemInfo_ResetLocaleCache();
    GameCodeTest::TearDown();
  }

  // The file-level script again, as at start, with the locale and the
  // settings file given; what it printed.
  static std::string StartWith(const char* locale, const char* stored) {
    ::setenv("LC_ALL", locale, 1);
    // The locale may be remembered from an earlier start; without this the new LC_ALL could go
    // unseen.
    SystemInfo_ResetLocaleCache();
    // Removed in every case, so that a null stored value means no file at all and not the one an
    // earlier case wrote.
    fs::remove(SettingsPath());
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // script reads it. An empty stored text still writes the key, as idioma="".
    if (stored != nullptr) std::ofstream(SettingsPath()) << "[idioma]\nidioma=\"" << stored << "\"\n";
    runner_test::ConsoleCapture console;
    CInstance* global = AsInstance(g_pGlobal);
    QJRValue ignored;
    kzl_GlobalScript_scr_localizacao(global, global, ignored, 0, nullptr);
    return console.Text();
  }

  // Registers the lines under the name the loader is then asked to open, so no file on disk is
  // needed.
  static void Load(std::vector<std::string> lines) {
    game_world::SetTextFile("tabela.array", std::move(lines));
    Call("localizacao_create_ds_map", {"tabela.array"});
  }
  // Sets the language without the save argument, so the settings file stays as it was. The
  // language remains set after the call.
  static std::string Txt(const char* language, const QJRValue& id) {
    Call("localizacao_set_idioma", {language});
    return TextOf(Call("txt", {id}));
  }
};

// A stored value goes before the locale even when it is empty: pt_BR with no key gives PT, but
// with an empty key it gives EN and the fallback message. The locale C also gives EN, yet without
// the message.
TEST_F(Localisation, TheStartLanguageComesFromTheSettingsOrTheLocale) {
  const struct {
    const char* locale;
    const char* stored;  // nullptr: no key
    const char* language;
    bool fallback;
  } cases[] = {
      {"pt_BR.UTF-8", nullptr, "PT", false},
      {"pt_BR.UTF-8", "es", "ES", false},
      {"zh_CN.UTF-8", nullptr, "EN", true},
      {"pt_BR.UTF-8", "", "EN", true},
      {"zh_CN.UTF-8", "pt-ba", "PT-BA", false},
      {"pt_BA.UTF-8", nullptr, "PT-BA", false},
      {"C", nullptr, "EN", false},
      {"es_MX", "ch", "CH", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.locale) + " / " + (c.stored != nullptr ? c.stored : "(none)"));
    const std::string printed = StartWith(c.locale, c.stored);
    EXPECT_EQ(TextOf(Global("localizacao_idioma")), c.language);
    EXPECT_EQ(printed.find("nao encontrou idioma, EN") != std::string::npos, c.fallback) << printed;
    // The start only reads the settings.
    EXPECT_EQ(fs::exists(SettingsPath()), c.stored != nullptr);
  }
}

// The code saved is the one the request resolved to, not its argument: "pt-xx" has no language of
// its own, becomes PT, and PT is what the file then holds.
TEST_F(Localisation, AChosenLanguageIsSavedOnlyWhenAsked) {
  StartWith("pt_BR.UTF-8", "es");
  Call("localizacao_set_idioma", {"en"});
  EXPECT_EQ(TextOf(Global("localizacao_idioma")), "EN");
  EXPECT_NE(ReadFile(SettingsPath()).find("idioma=\"es\""), std::string::npos);
  Call("localizacao_set_idioma", {"pt-xx", true});
  EXPECT_EQ(TextOf(Global("localizacao_idioma")), "PT");
  EXPECT_NE(ReadFile(SettingsPath()).find("idioma=\"PT\""), std::string::npos) << ReadFile(SettingsPath());
}

TEST_F(Localisation, TheLoaderReadsLanguageColumnsByTheirHeader) {
  const struct {
    const char* name;
    std::vector<std::string> lines;
    const char* language;
    QJRValue id;
    const char* text;
  } cases[] = {
      {"a language with no column", {R"([["ID","EN"],["a","x"]])"}, "ES", "a", "[ ERRO : a]"},
      {"a row shorter than the column", {R"([["ID","EN","PT"],["a","x"]])"}, "PT", "a", "[ ERRO : a]"},
      {"the row's own column", {R"([["ID","EN","PT"],["a","x"]])"}, "EN", "a", "x"},
      {"an empty cell", {R"([["ID","EN"],["a",""]])"}, "EN", "a", ""},
      {"an id the table lacks", {R"([["ID","EN"],["a","x"]])"}, "EN", "b", "[ ERRO : b]"},
      {"a later id wins", {R"([["ID","EN"],["a","1"],["a","2"]])"}, "EN", "a", "2"},
      {"a later header wins", {R"([["ID","PT","PT"],["a","x","y"]])"}, "PT", "a", "y"},
      {"header cell 0 is no language", {R"([["EN","PT"],["a","x"]])"}, "EN", "a", "[ ERRO : a]"},
      {"codes are exact", {R"([["ID","en","PT-BA"],["a","x","y"]])"}, "EN", "a", "[ ERRO : a]"},
      {"any column order", {R"([["ID","CH","x","PT-BA"],["a","1","2","3"]])"}, "PT-BA", "a", "3"},
      {"lines are joined with nothing between", {R"([["ID","EN"],)", R"(["a","x"]])"}, "EN", "a", "x"},
      {"rows with no cells are skipped", {R"([["ID","EN"],[],5,["a","x"]])"}, "EN", "a", "x"},
      {"a number as id", {R"([["ID","EN"],[7,"x"]])"}, "EN", 7.0, "x"},
  };
  // Each table here has a data row, so each load replaces the maps of the case before it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Load(c.lines);
    EXPECT_EQ(Txt(c.language, c.id), c.text);
  }
}

TEST_F(Localisation, ATextThatIsNoTableChangesNothing) {
  Load({R"([["ID","EN"],["a","kept"]])"});
  // The first element spells out its type because the list's element type is deduced from it; the
  // bare braces after it could not supply one.
  for (const std::vector<std::string>& lines :
       {std::vector<std::string>{R"([["ID","EN"]])"}, {R"({"a":1})"}, {"[]"}, {"5"}}) {
    SCOPED_TRACE(lines[0]);
    Load(lines);
    EXPECT_EQ(Txt("EN", "a"), "kept");
  }
  // A file that cannot be opened changes nothing either.
  Call("localizacao_create_ds_map", {"missing.array"});
  EXPECT_EQ(Txt("EN", "a"), "kept");
  // A new table replaces the old maps whole.
  Load({R"([["ID","PT"],["b","novo"]])"});
  // Had the old EN map survived the load, this would still read "kept".
  EXPECT_EQ(Txt("EN", "a"), "[ ERRO : a]");
  EXPECT_EQ(Txt("PT", "b"), "novo");
}

TEST_F(Localisation, WithoutATableFileEveryTextIsTheMarker) {
  // The world's folder has no "strings.array": the start made empty maps.
  EXPECT_NE(game_world::StartConsole().find("localizacao: no table in \"strings.array\""), std::string::npos)
      << game_world::StartConsole();
  const QJRValue table = Global("localizacao_ds_map");
  EXPECT_EQ(game_world::Show(Global("localizacao_idiomas_disponiveis")),
            "[\"EN\", \"PT\", \"PT-BA\", \"ES\", \"CH\"]");
  EXPECT_NE(table.Kind(), VALUE_UNDEFINED);
}

// The scale is the smallest of 1, 100 / width and 50 / height, and a zero measure sets no limit.
// For 80 x 100 the width would allow 1.25 but the height only 0.5, so both axes get 0.5.
TEST_F(Localisation, StretchedTextShrinksEvenlyToItsBoxAndNeverGrows) {
  game_world::RecordBuiltins({"string_width", "string_height", "draw_text_transformed", "draw_rectangle"});
  const struct {
    double width, height;
    const char* scale;
  } cases[] = {{50, 20, "1"},   {200, 20, "0.5"}, {200, 100, "0.5"}, {80, 100, "0.5"},
               {0, 100, "0.5"}, {0, 0, "1"},      {0, 20, "1"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    game_world::SetAnswer("string_width", c.width);
    game_world::SetAnswer("string_height", c.height);
    game_world::TakeCalls();
    Call("draw_text_stretched", {10.0, 20.0, "oi", 100.0, 50.0});
    const std::vector<std::string> calls = game_world::TakeCalls();
    // Two measurements and one draw. It must stop the test on failure, because the third call is
    // read next.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[2],
              std::string("draw_text_transformed(10, 20, \"oi\", ") + c.scale + ", " + c.scale + ", 0)");
  }
  Call("draw_text_stretched", {10.0, 20.0, "oi", 100.0, 50.0, true});
  // The frame shows that the box is centred on the given point: 10 - 50 = -40 and 20 - 25 = -5, up
  // to 60 and 45.
  EXPECT_EQ(game_world::TakeCalls().back(), "draw_rectangle(-40, -5, 60, 45, 1)");
}

}  // namespace
