#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Files/Unzip/Unzip.h"
#include "Files/Unzip/ZipPaths.h"
#include "tests/common/RecordingConsole.h"
#include "tests/common/TempFileAreas.h"
#include "tests/common/ZipWriter.h"

namespace {

namespace fs = std::filesystem;
using zip_test::Entry;

TEST(ZipPaths, InsideTheBaseOnlyBelowItAndWithoutClimbingOut) {
  struct Case {
    const char* path;
    bool inside;
  };
  const Case cases[] = {
      {"/save/dir/a.txt", true},
      {"/SAVE/DIR/a.txt", true},
      {"/save/dir/", true},
      {"/save/dir\\a.txt", true},
      {"/save/dir/sub/../a.txt", false},
      {"/save/dirx/a.txt", false},
      {"/save/dir/../a.txt", false},
      {"/save/dir", false},
      {"/save/di", false},
      {"/save/dir\\..\\a", false},
      {"/other/dir/a.txt", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(isValidPath("/save/dir", c.path), c.inside);
  }
}

TEST(ZipPaths, EntriesWithAParentStepAnywhereAreRefused) {
  // The last two pass the plain path check: ".." as the whole name or as its
  // last step names the destination's parent or the destination itself.
  struct Case {
    const char* path;
    bool inside;
  };
  const Case cases[] = {
      {"/d/a/b.txt", true},    {"/d/..a/b..", true}, {"/d//etc/passwd", true}, {"/d/../x", false},
      {"/d/a/../../x", false}, {"/d/..", false},     {"/d/a/..", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(Unzip_EntryStaysInside("/d", c.path), c.inside);
  }
  // No destination (a folder the sandbox refused) holds nothing, whereas
  // the plain path check takes any absolute path as "below" it.
  EXPECT_TRUE(isValidPath("", "/etc/passwd"));
  EXPECT_FALSE(Unzip_EntryStaysInside("", "/etc/passwd"));
}

class UnzipTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_saved = dbg_csol;
    dbg_csol = &m_console;
    fs::create_directories(Out());
  }
  void TearDown() override { dbg_csol = m_saved; }

  fs::path Out() const { return m_areas.Root() / "out"; }
  std::string Zip(const std::vector<Entry>& entries) {
    const std::string path = (m_areas.Root() / "archive.zip").string();
    EXPECT_TRUE(zip_test::WriteZip(path, entries));
    return path;
  }
  static std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  static unsigned Mode(const fs::path& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? info.st_mode & 0777 : ~0u;
  }

  TempFileAreas m_areas{"unzip"};
  RecordingConsole m_console;
  tagIConsole* m_saved = nullptr;
};

TEST_F(UnzipTest, WritesEveryEntryInsideAndSkipsTheOnesLeadingOut) {
  // Larger than one copy piece, with zero bytes, so the copy loop runs more
  // than once and no byte is taken for an end.
  std::string big(200000, '\0');
  for (size_t i = 0; i < big.size(); i += 7) big[i] = static_cast<char>(i % 251);
  const std::string zip = Zip({{"a.txt", "alpha"},
                               {"../evil.txt", "out"},
                               {"sub/deep/big.bin", big},
                               {"x/../../evil2.txt", "out"},
                               {"empty.txt", ""},
                               {"folder/", "", 0, true},
                               {"..", "parent"}});
  const std::string out = Out().string();
  constexpr int kStride = 16;
  std::vector<char> names(8 * kStride, '#');
  EXPECT_EQ(Command_Unzip(zip.c_str(), out.c_str(), 8, kStride, names.data()), 7);

  EXPECT_EQ(Read(Out() / "a.txt"), "alpha");
  EXPECT_EQ(Read(Out() / "sub/deep/big.bin"), big);
  // An empty entry is an empty file, a folder entry an empty folder.
  EXPECT_TRUE(fs::is_regular_file(Out() / "empty.txt"));
  EXPECT_EQ(fs::file_size(Out() / "empty.txt"), 0u);
  EXPECT_TRUE(fs::is_directory(Out() / "folder"));
  EXPECT_FALSE(fs::exists(m_areas.Root() / "evil.txt"));
  EXPECT_FALSE(fs::exists(m_areas.Root() / "evil2.txt"));
  EXPECT_FALSE(fs::exists(m_areas.Root() / "parent"));
  for (const char* refused : {"/../evil.txt", "/x/../../evil2.txt", "/.."}) {
    SCOPED_TRACE(refused);
    EXPECT_NE(
        m_console.text.find("UNZIP: Suspicious zip entry file will be ignored: " + out + refused + "\n"),
        std::string::npos)
        << m_console.text;
  }
  // Names of the entries taken (refused ones leave their slot), cut to the
  // stride less two.
  EXPECT_EQ(std::string(&names[0]), (out + "/a.txt").substr(0, kStride - 2));
  EXPECT_EQ(names[1 * kStride], '#');
  EXPECT_EQ(std::string(&names[2 * kStride]), (out + "/sub/deep/big.bin").substr(0, kStride - 2));
  EXPECT_EQ(names[3 * kStride], '#');
}

TEST_F(UnzipTest, RecordedUnixModesAreGivenToTheFiles) {
  const std::string zip = Zip({{"run.sh", "#!/bin/sh\n", 0755}, {"secret", "s", 0600}, {"plain", "p"}});
  const std::string out = Out().string();
  EXPECT_EQ(Command_Unzip(zip.c_str(), out.c_str(), 0, 0, nullptr), 3);
  EXPECT_EQ(Mode(Out() / "run.sh"), 0755u);
  EXPECT_EQ(Mode(Out() / "secret"), 0600u);
  // No mode recorded: the file keeps what it was created with.
  EXPECT_EQ(Read(Out() / "plain"), "p");
  EXPECT_NE(Mode(Out() / "plain"), ~0u);

  // The raw attribute word, as the archive keeps it.
  int error = 0;
  zip_t* archive = zip_open(zip.c_str(), ZIP_RDONLY, &error);
  ASSERT_NE(archive, nullptr);
  unsigned int attributes = 0;
  EXPECT_EQ(zipEntryGetExternalAttr(archive, 0, 0, &attributes), 0);
  EXPECT_EQ(attributes, 0x81ED0000u);
  EXPECT_EQ(Unzip_EntryMode(attributes), 0755u);
  EXPECT_EQ(zipEntryGetExternalAttr(archive, 3, 0, &attributes), -1);
  EXPECT_EQ(zipEntryGetExternalAttr(archive, 0, 0, nullptr), -1);
  zip_discard(archive);
}

TEST_F(UnzipTest, NamesDifferingInCaseEachGetTheirOwnBytes) {
  const std::string zip = Zip({{"Data.txt", "upper"}, {"data.txt", "lower"}});
  const std::string out = Out().string();
  EXPECT_EQ(Command_Unzip(zip.c_str(), out.c_str(), 0, 0, nullptr), 2);
  EXPECT_EQ(Read(Out() / "Data.txt"), "upper");
  EXPECT_EQ(Read(Out() / "data.txt"), "lower");
}

TEST_F(UnzipTest, AnEntryThatCannotBeWrittenIsReportedAndTheOthersStillWritten) {
  // "f" is a file, so "f/g" cannot be made.
  const std::string zip = Zip({{"f", "file"}, {"f/g", "under a file"}, {"h", "after"}});
  const std::string out = Out().string();
  EXPECT_EQ(Command_Unzip(zip.c_str(), out.c_str(), 0, 0, nullptr), 3);
  EXPECT_EQ(Read(Out() / "f"), "file");
  EXPECT_EQ(Read(Out() / "h"), "after");
  EXPECT_NE(m_console.text.find("UNZIP: Failed to write compressed file entry :o\n"), std::string::npos);
  // Nothing of the failed copy is left beside the files.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Out()), std::filesystem::directory_iterator()),
            2);
}

// A damaged entry never replaces the file already there: each entry is read
// to its end, so its checksum is checked, and must hold every byte it claims.
TEST_F(UnzipTest, ADamagedEntryKeepsTheOldFileAndTheGoodEntriesAreWritten) {
  const std::vector<zip_test::DamagedArchive> archives = zip_test::DamagedArchives(m_areas.Root().string());
  ASSERT_EQ(archives.size(), 3u);
  const std::string out = Out().string();
  const std::string zip = (m_areas.Root() / "archive.zip").string();
  for (const zip_test::DamagedArchive& damaged : archives) {
    SCOPED_TRACE(damaged.what);
    fs::remove_all(Out());
    fs::create_directories(Out());
    std::ofstream(Out() / "dest") << "GOOD FILE";
    std::ofstream(zip, std::ios::binary) << damaged.bytes;
    m_console.text.clear();
    EXPECT_EQ(Command_Unzip(zip.c_str(), out.c_str(), 0, 0, nullptr), 3);
    EXPECT_EQ(Read(Out() / "dest"), "GOOD FILE");
    EXPECT_EQ(Read(Out() / "good"), "good");
    EXPECT_EQ(Read(Out() / "after"), "after");
    EXPECT_NE(m_console.text.find("UNZIP: Failed to write compressed file entry :o\n"), std::string::npos)
        << m_console.text;
    // Nothing of the abandoned copy is left beside the files.
    EXPECT_EQ(std::distance(fs::directory_iterator(Out()), fs::directory_iterator()), 3);
  }
}

TEST_F(UnzipTest, AnArchiveThatCannotBeOpenedGivesZero) {
  const std::string missing = (m_areas.Root() / "missing.zip").string();
  const std::string notZip = (m_areas.Root() / "not.zip").string();
  std::ofstream(notZip) << "PK but not an archive";
  const std::string out = Out().string();
  for (const std::string& path : {missing, notZip}) {
    SCOPED_TRACE(path);
    m_console.text.clear();
    EXPECT_EQ(Command_Unzip(path.c_str(), out.c_str(), 0, 0, nullptr), 0);
    EXPECT_EQ(m_console.text, "Unable to open " + path + " for decompression\n");
  }
  EXPECT_TRUE(fs::is_empty(Out()));
}

}  // namespace
