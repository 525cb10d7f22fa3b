/*
 * Checks how IniFile writes its contents and when it counts as changed. The first tests work on
 * text in memory; the IniFileOnDisk ones go through LoadSave with a bundle and a save folder of
 * their own. SetKey and successful deletions mark the ini dirty, writing clears the mark, and a
 * write to disk depends on it.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "Files/IO/LoadSave.h"
#include "Files/Ini/IniFile.h"

namespace {

std::string KeyName(int n) {
  // Room for any 32-bit int: the letter, up to 11 characters and the terminator make 13.
  char buf[16];
  std::snprintf(buf, sizeof buf, "k%d", n);
  return buf;
}

TEST(IniWrite, TwoSectionsGiveTheExactBytes) {
  IniFile ini;
  ASSERT_TRUE(ini.SetKey("a", "x", "1"));
  ASSERT_TRUE(ini.SetKey("b", "y", ""));
  // The section lines take 5 bytes each with CR LF, x="1" takes 7 and y="" takes 6: 5 + 7 + 5 + 6
  // = 23.
  EXPECT_EQ(ini.CalcFileSize(), 23u);
  std::string text = ini.WriteIniFile(true);
  EXPECT_EQ(text, "[a]\r\nx=\"1\"\r\n[b]\r\ny=\"\"\r\n");
  EXPECT_EQ(text.size(), 23u);
  // The two SetKey calls made it dirty; writing clears that even though this ini has no file name.
  EXPECT_FALSE(ini.IsDirty());
}

TEST(IniWrite, OrderFollowsCreationAndRecreationGoesLast) {
  IniFile ini;
  ini.SetText(std::string("[b]\nk2=1\nk1=2\n[a]\nz=3\n"));
  EXPECT_EQ(ini.WriteIniFile(true), "[b]\r\nk2=\"1\"\r\nk1=\"2\"\r\n[a]\r\nz=\"3\"\r\n");
  // Unsorted output follows the byte order of the names.
  EXPECT_EQ(ini.WriteIniFile(false), "[a]\r\nz=\"3\"\r\n[b]\r\nk1=\"2\"\r\nk2=\"1\"\r\n");

  EXPECT_TRUE(ini.DeleteSection("b"));
  EXPECT_TRUE(ini.IsDirty());
  // The section deleted above is made anew, so it now comes after "a". A null value is stored as
  // the empty string.
  ini.SetKey("b", "n", nullptr);
  EXPECT_EQ(ini.WriteIniFile(true), "[a]\r\nz=\"3\"\r\n[b]\r\nn=\"\"\r\n");

  EXPECT_TRUE(ini.DeleteKey("a", "z"));
  ini.SetKey("a", "y", "1");
  // z was deleted before y was added, so it comes back behind y instead of in its old place.
  ini.SetKey("a", "z", "2");
  EXPECT_EQ(ini.WriteIniFile(true), "[a]\r\ny=\"1\"\r\nz=\"2\"\r\n[b]\r\nn=\"\"\r\n");
}

TEST(IniWrite, DeletingNothingReportsFalseAndStaysClean) {
  IniFile ini;
  ini.SetText(std::string("[a]\nx=1\n"));
  EXPECT_FALSE(ini.DeleteKey("a", "nope"));
  EXPECT_FALSE(ini.DeleteKey("nope", "x"));
  EXPECT_FALSE(ini.DeleteSection("nope"));
  EXPECT_FALSE(ini.IsDirty());
  EXPECT_FALSE(ini.SetKey(nullptr, "x", "1"));
  EXPECT_FALSE(ini.SetKey("a", nullptr, "1"));
  EXPECT_TRUE(ini.IsDirty());  // any SetKey marks the ini changed
}

TEST(IniWrite, ValuesRoundTripThroughTheGrammar) {
  // Values that would break if written bare: ';' and '#' start a comment, outer blanks are
  // trimmed, and double quotes need single quotes around them.
  const char* values[] = {"", "plain", "a;b#c", "  padded  ", "say \"hi\"", "it's", "1.50"};
  IniFile ini;
  int n = 0;
  for (const char* v : values) ini.SetKey("s", KeyName(n++).c_str(), v);
  IniFile back;
  back.SetText(ini.WriteIniFile(true));
  n = 0;
  for (const char* v : values) EXPECT_STREQ(back.ReadString("s", KeyName(n++).c_str(), "?"), v) << v;
  EXPECT_EQ(back.WriteIniFile(true), ini.WriteIniFile(true));
}

// LoadSave's folders are shared by the process, so they are pointed at this test's own tree and
// reset afterwards.
class IniFileOnDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    m_root = std::filesystem::temp_directory_path() /
             ("ini_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run with the same seed gets the same path, so leftovers from an earlier one are removed
    // first.
    std::filesystem::remove_all(m_root);
    std::filesystem::create_directories(m_root / "bundle");
    std::filesystem::create_directories(m_root / "save");
    LoadSave::SetBundleDirectory((m_root / "bundle").string());
    LoadSave::SetSaveDirectory((m_root / "save").string());
  }
  void TearDown() override {
    LoadSave::Reset();
    std::filesystem::remove_all(m_root);
  }
  void Put(const char* area, const char* name, const std::string& text) {
    std::FILE* f = std::fopen((m_root / area / name).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
  std::filesystem::path m_root;
};

TEST_F(IniFileOnDisk, SaveAreaWinsUnlessBundleOnly) {
  Put("bundle", "s.ini", "[a]\nfrom=bundle\n");
  Put("save", "s.ini", "[a]\nfrom=save\n");
  // The second argument reads the file at once and the third limits the read to the bundle. The
  // temporary IniFile lives until the comparison is done, so the returned string is still valid.
  EXPECT_STREQ(IniFile("s.ini", true, false).ReadString("a", "from", ""), "save");
  EXPECT_STREQ(IniFile("s.ini", true, true).ReadString("a", "from", ""), "bundle");
  IniFile later("s.ini", false, false);
  EXPECT_EQ(later.GetSection("a"), nullptr);
  EXPECT_TRUE(later.ReadIniFile());
  EXPECT_STREQ(later.ReadString("a", "from", ""), "save");
  // Constructing over a file that doesn't exist is no error; only the read reports it.
  IniFile missing("none.ini", false, false);
  EXPECT_FALSE(missing.ReadIniFile());
}

TEST_F(IniFileOnDisk, FlushWritesOnlyWhenChanged) {
  IniFile ini("sub/dir/g.ini", false, false);
  // Nothing has been set, so neither the file nor its folders may appear.
  ini.WriteIniFile(true);
  EXPECT_FALSE(std::filesystem::exists(m_root / "save/sub/dir/g.ini"));

  ini.SetKey("a", "x", "1");
  // This key is a command: it writes the ini at once, making the missing folders, and is not
  // stored as a section.
  EXPECT_TRUE(ini.SetKey("SYSTEM_COMMAND", "INI_FILE_FLUSH", "NOW"));
  EXPECT_EQ(ini.GetSection("SYSTEM_COMMAND"), nullptr);
  IniFile back("sub/dir/g.ini", true, false);
  EXPECT_STREQ(back.ReadString("a", "x", ""), "1");
  EXPECT_FALSE(ini.IsDirty());

  // Other system commands store nothing and write nothing.
  std::filesystem::remove(m_root / "save/sub/dir/g.ini");
  // The call reports true although nothing is stored, so the result doesn't tell whether a flush
  // took place.
  EXPECT_TRUE(ini.SetKey("SYSTEM_COMMAND", "INI_FILE_FLUSH", "LATER"));
  EXPECT_EQ(ini.GetSection("SYSTEM_COMMAND"), nullptr);
  EXPECT_FALSE(std::filesystem::exists(m_root / "save/sub/dir/g.ini"));
}

}  // namespace
