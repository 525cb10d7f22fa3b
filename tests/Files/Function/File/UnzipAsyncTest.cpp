// Asynchronous zip extraction through the real asynchronous pass and job
// manager: one event per request, entries outside the destination refused.
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Files/BufferAsync/AsyncSaveLoad.h"
#include "Files/Function/File/UnzipAsync.h"
#include "tests/Files/Function/File/AsyncFileTestSupport.h"

namespace {

namespace fs = std::filesystem;

using UnzipAsync = AsyncFileBuiltins;

TEST_F(UnzipAsync, WritesEveryEntryInsideTheDestinationAndReportsOnce) {
  fs::create_directories(Save());
  WriteZip(Save() + "pack.zip", {{"a.txt", "A", 0},
                                 {"../x", "X", 0},
                                 {"empty.txt", "", 0},
                                 {"folder/", "", 0},
                                 {"bin/run", "R", 0x81ED0000u}});
  const double id = Call("zip_unzip_async", {V("pack.zip"), V("out")});
  ASSERT_GE(id, 0);
  RunUntil(1);
  ASSERT_EQ(s_events.size(), 1u);
  EXPECT_EQ(s_events[0].subtype, 72);
  EXPECT_EQ(s_events[0].id, id);
  EXPECT_EQ(s_events[0].status, 0);
  EXPECT_EQ(LoadSaveFolders::Get(Save() + "out/a.txt"), "A");
  EXPECT_TRUE(fs::is_regular_file(Save() + "out/empty.txt"));
  EXPECT_TRUE(fs::is_directory(Save() + "out/folder"));
  EXPECT_FALSE(fs::exists(Save() + "x"));
  EXPECT_NE(console_.text.find("UNZIP: Suspicious zip entry file will be ignored: " + Save() + "out/../x"),
            std::string::npos);
  struct stat info {};
  ASSERT_EQ(stat((Save() + "out/bin/run").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0755u);
}

TEST_F(UnzipAsync, FailuresEndInOneEventWithStatusMinusOne) {
  const double missing = Call("zip_unzip_async", {V("missing.zip"), V("out")});
  ASSERT_GE(missing, 0);
  RunUntil(1);
  ASSERT_EQ(s_events.size(), 1u);
  EXPECT_EQ(s_events[0].id, missing);
  EXPECT_EQ(s_events[0].status, -1);

  s_events.clear();
  LoadSaveFolders::Put(Save() + "broken.zip", "PK not really");
  const double broken = Call("zip_unzip_async", {V("broken.zip"), V("out")});
  RunUntil(1);
  ASSERT_EQ(s_events.size(), 1u);
  EXPECT_EQ(s_events[0].id, broken);
  EXPECT_EQ(s_events[0].status, -1);
  EXPECT_NE(console_.text.find("Unable to open"), std::string::npos);
}

TEST_F(UnzipAsync, AnArchiveWithNothingToWriteStillReportsSuccess) {
  fs::create_directories(Save());
  WriteZip(Save() + "evil.zip", {{"../only", "X", 0}});
  const double id = Call("zip_unzip_async", {V("evil.zip"), V("out")});
  RunUntil(1);
  ASSERT_EQ(s_events.size(), 1u);
  EXPECT_EQ(s_events[0].id, id);
  EXPECT_EQ(s_events[0].status, 0);
}

TEST_F(UnzipAsync, AnEntryWithoutANameIsSkipped) {
  fs::create_directories(Save());
  WriteZip(Save() + "nameless.zip", {{"dir/", "", 0}, {"", "Z", 0}});
  const std::string bytes = LoadSaveFolders::Get(Save() + "nameless.zip");
  const std::vector<char> archive(bytes.begin(), bytes.end());
  std::vector<UnzipEntry> entries;
  std::vector<std::string> messages;
  UnzipAsync_Unpack(archive, "nameless.zip", "/save/dest", entries, messages);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].path, "/save/dest/dir/");
}

TEST_F(UnzipAsync, IsRefusedInsideABufferGroup) {
  BufferAsyncGroup_Begin("g");
  EXPECT_EQ(
      ErrorOf([&] {
        CallBuiltin("zip_unzip_async", {V("a.zip"), V("out")});
      }),
      "zip_unzip_async() not supported within buffer_async_group_begin()/buffer_async_group_end() block");
  g_fSuppressErrors = true;
  EXPECT_EQ(Call("zip_unzip_async", {V("a.zip"), V("out")}), -1);
}

}  // namespace
