// The ini built-ins through the registry and the direct entries, on a
// temporary bundle and save area.
#include <filesystem>
#include <string>

#include "Files/Code/ScriptError.h"
#include "Files/Function/File/FileFunctions.h"
#include "Files/Function/File/IniBuiltins.h"
#include "Files/IO/LoadSaveTestSupport.h"
#include "tests/Files/Function/Math/StringTestSupport.h"

namespace {

namespace fs = std::filesystem;
using V = QJRValue;

// Runs the ini built-ins on folders of its own, so what a test leaves in the save area or the
// bundle does not reach the next one.
class IniBuiltins : public StringBuiltins {
 protected:
  void SetUp() override {
    StringBuiltins::SetUp();
    EnsureBuiltinsRegistered(InitIniFunctions, "ini_open");
    tree_.SetUp();
  }
  // A test may end with an ini still open or with errors suppressed. Both live outside the fixture
  // and would change the next test, so they are put back here.
  void TearDown() override {
    IniBuiltins_Reset();
    g_fSuppressErrors = false;
    tree_.TearDown();
    StringBuiltins::TearDown();
  }
  std::string Save() const { return tree_.Save(); }
  std::string Bundle() const { return tree_.Bundle(); }

  LoadSaveFolders tree_;
};

TEST_F(IniBuiltins, AMissingFileComesIntoBeingOnAChangedClose) {
  // Opening a name that exists nowhere is no error: it starts an empty ini, and the file appears
  // only when a changed one is closed.
  CallBuiltin("ini_open", {V("settings.ini")});
  CallBuiltin("ini_write_real", {V("s"), V("k"), V(2.0)});
  // Values are written in quotes, reals with six decimals and lines with CR LF. The close returns
  // this same text besides writing it.
  const std::string expected = "[s]\r\nk=\"2.000000\"\r\n";
  EXPECT_EQ(Text(CallBuiltin("ini_close", {})), expected);
  EXPECT_EQ(LoadSaveFolders::Get(Save() + "settings.ini"), expected);
  EXPECT_EQ(Text(CallBuiltin("ini_close", {})), "");  // nothing open any more
}

TEST_F(IniBuiltins, AnIniLeftOpenAtShutdownIsFreedWithoutBeingWritten) {
  CallBuiltin("ini_open", {V("left.ini")});
  CallBuiltin("ini_write_real", {V("s"), V("k"), V(2.0)});
  // Stands in for a program that ends without ini_close. The change made above is dropped, and the
  // empty answer below shows that no ini is open any more.
  FINALIZE_Function_File();
  EXPECT_EQ(Text(CallBuiltin("ini_close", {})), "");
  EXPECT_FALSE(fs::exists(Save() + "left.ini"));
}

TEST_F(IniBuiltins, AnUnchangedFileIsNotRewrittenButItsTextIsNormalised) {
  const std::string original = "; comment\n[a]\nx=1\n";
  LoadSaveFolders::Put(Save() + "a.ini", original);
  CallBuiltin("ini_open", {V("a.ini")});
  EXPECT_EQ(Text(CallBuiltin("ini_read_string", {V("a"), V("x"), V("")})), "1");
  // The returned text is built from the parsed entries, so the comment is gone, the value has
  // quotes and the line ends are CR LF. The file keeps its own bytes, because reading alone does
  // not mark the ini as changed.
  EXPECT_EQ(Text(CallBuiltin("ini_close", {})), "[a]\r\nx=\"1\"\r\n");
  EXPECT_EQ(LoadSaveFolders::Get(Save() + "a.ini"), original);

  // The bundle's copy is read when the save area has none; a change lands in the save area.
  LoadSaveFolders::Put(Bundle() + "b.ini", "[b]\ny=2\n");
  CallBuiltin("ini_open", {V("b.ini")});
  CallBuiltin("ini_write_string", {V("b"), V("z"), V("3")});
  CallBuiltin("ini_close", {});
  // The whole ini is written and not just the new key, so y comes along from the bundle's copy.
  EXPECT_EQ(LoadSaveFolders::Get(Save() + "b.ini"), "[b]\r\ny=\"2\"\r\nz=\"3\"\r\n");
  EXPECT_EQ(LoadSaveFolders::Get(Bundle() + "b.ini"), "[b]\ny=2\n");
}

TEST_F(IniBuiltins, AnEmptyNameKeepsTheOpenIni) {
  CallBuiltin("ini_open", {V("a.ini")});
  CallBuiltin("ini_write_string", {V("s"), V("k"), V("v")});
  // An empty text, no argument and an undefined value all count as no name. None of them closes or
  // writes the ini that is open, so the key written above is still found and no file exists yet.
  CallBuiltin("ini_open", {V("")});
  CallBuiltin("ini_open", {});
  CallBuiltin("ini_open", {V()});
  EXPECT_FALSE(fs::exists(Save() + "a.ini"));
  EXPECT_EQ(Real(CallBuiltin("ini_key_exists", {V("s"), V("k")})), 1.0);
  // Opening another writes the changed one back first.
  CallBuiltin("ini_open", {V("b.ini")});
  EXPECT_EQ(LoadSaveFolders::Get(Save() + "a.ini"), "[s]\r\nk=\"v\"\r\n");
}

TEST_F(IniBuiltins, ReadsAnswerDefaultsAndNumbers) {
  CallBuiltin("ini_open_from_string", {V("[n]\nbad=abc\nexp=1e3\nblank=  7\n")});
  // A default given as a number comes back as text, 1.5 as "1.50" and 3.0 as "3". The default of
  // ini_read_real applies only to a missing key: "abc" is there, so it reads as 0 and not as 9.
  // Blanks before a number are skipped, and section and key names are matched with their letter
  // case.
  ExpectCases({
      {"ini_read_string", {V("n"), V("missing"), V(1.5)}, V("1.50")},
      {"ini_read_string", {V("n"), V("missing"), V(3.0)}, V("3")},
      {"ini_read_string", {V("n"), V("bad"), V("d")}, V("abc")},
      {"ini_read_real", {V("n"), V("bad"), V(9.0)}, V(0.0)},
      {"ini_read_real", {V("n"), V("exp"), V(9.0)}, V(1000.0)},
      {"ini_read_real", {V("n"), V("blank"), V(9.0)}, V(7.0)},
      {"ini_read_real", {V("n"), V("missing"), V(9.0)}, V(9.0)},
      {"ini_key_exists", {V("n"), V("bad")}, V(1.0)},
      {"ini_key_exists", {V("n"), V("BAD")}, V(0.0)},
      {"ini_section_exists", {V("n")}, V(1.0)},
      {"ini_section_exists", {V("N")}, V(0.0)},
  });
  CallBuiltin("ini_key_delete", {V("n"), V("bad")});
  EXPECT_EQ(Real(CallBuiltin("ini_key_exists", {V("n"), V("bad")})), 0.0);
  CallBuiltin("ini_section_delete", {V("n")});
  EXPECT_EQ(Real(CallBuiltin("ini_section_exists", {V("n")})), 0.0);
}

TEST_F(IniBuiltins, TextsFromStringsAreNeverWritten) {
  CallBuiltin("ini_open_from_string", {V("[save]\ngold=\"5\"\n")});
  // An existing key is overwritten where it stands, so gold stays first and the new rate follows
  // it.
  CallBuiltin("ini_write_real", {V("save"), V("gold"), V(-3.0)});
  CallBuiltin("ini_write_real", {V("save"), V("rate"), V(0.25)});
  EXPECT_EQ(Text(CallBuiltin("ini_close", {})), "[save]\r\ngold=\"-3.000000\"\r\nrate=\"0.250000\"\r\n");
  // The save area may not have been created at all, and fs::is_empty throws on a missing path, so
  // existence is asked first.
  EXPECT_TRUE(!fs::exists(Save()) || fs::is_empty(Save()));

  // The direct entries behave the same; a close with nothing open gives null.
  QJKZL_ini_open_from_string("[a]\nb=4\n");
  EXPECT_EQ(QJKZL_ini_read_real("a", "b", 0), 4.0);
  QJKZL_ini_write_real("a", "c", 1);
  // The text belongs to the caller and is given back with QJStrFree. An entry that was only read
  // keeps its own form, b="4", while the written one gets six decimals.
  char* text = QJKZL_ini_close();
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "[a]\r\nb=\"4\"\r\nc=\"1.000000\"\r\n");
  QJStrFree(text);
  EXPECT_EQ(QJKZL_ini_close(), nullptr);
}

TEST_F(IniBuiltins, TheFlushCommandWritesTheOpenFileAndStoresNothing) {
  CallBuiltin("ini_open", {V("f.ini")});
  CallBuiltin("ini_write_string", {V("a"), V("b"), V("c")});
  EXPECT_FALSE(fs::exists(Save() + "f.ini"));
  // This exact section, key and value act as a command: the ini is written at once and stays open,
  // and the three words do not become an entry.
  CallBuiltin("ini_write_string", {V("SYSTEM_COMMAND"), V("INI_FILE_FLUSH"), V("NOW")});
  EXPECT_EQ(LoadSaveFolders::Get(Save() + "f.ini"), "[a]\r\nb=\"c\"\r\n");
  EXPECT_EQ(Real(CallBuiltin("ini_section_exists", {V("SYSTEM_COMMAND")})), 0.0);
}

TEST_F(IniBuiltins, NoOpenIniRaisesTheThreeErrors) {
  // The wording follows the kind of call: reads and the two exists questions say "read from",
  // writes say "write to" and deletions say "change".
  const struct {
    const char* name;
    std::vector<QJRValue> arguments;
    const char* error;
  } cases[] = {
      {"ini_read_string", {V("s"), V("k"), V("d")}, "Trying to read from undefined INI file"},
      {"ini_read_real", {V("s"), V("k"), V(1.0)}, "Trying to read from undefined INI file"},
      {"ini_key_exists", {V("s"), V("k")}, "Trying to read from undefined INI file"},
      {"ini_section_exists", {V("s")}, "Trying to read from undefined INI file"},
      {"ini_write_string", {V("s"), V("k"), V("v")}, "Trying to write to undefined INI file"},
      {"ini_write_real", {V("s"), V("k"), V(1.0)}, "Trying to write to undefined INI file"},
      {"ini_key_delete", {V("s"), V("k")}, "Trying to change undefined INI file"},
      {"ini_section_delete", {V("s")}, "Trying to change undefined INI file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Only a part of the message is looked for, so text around it does not matter.
    EXPECT_NE(ErrorOf([&] { CallBuiltin(c.name, c.arguments); }).find(c.error), std::string::npos);
  }
  EXPECT_NE(ErrorOf([] { QJKZL_ini_read_real("s", "k", 1); }).find("read from undefined"), std::string::npos);
  EXPECT_NE(ErrorOf([] { QJKZL_ini_write_real("s", "k", 1); }).find("write to undefined"), std::string::npos);
  // Closing is the exception: with nothing open it raises no error.
  EXPECT_EQ(ErrorOf([] { CallBuiltin("ini_close", {}); }), "");

  // With errors ignored the reads give their default.
  g_fSuppressErrors = true;
  // Suppressing errors turns the failed read into its default, through the registry and the direct
  // entry alike. TearDown switches the errors on again.
  EXPECT_EQ(Real(CallBuiltin("ini_read_real", {V("s"), V("k"), V(6.0)})), 6.0);
  EXPECT_EQ(QJKZL_ini_read_real("s", "k", 7), 7.0);
}

}  // namespace
