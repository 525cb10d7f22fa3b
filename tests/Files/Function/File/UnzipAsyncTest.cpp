// Asynchronous zip extraction through the real asynchronous pass and job
// manager: one event per request, entries outside the destination refused.
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Files/BufferAsync/AsyncSaveLoad.h"
#include "Files/Function/File/UnzipAsync.h"
#include "tests/Files/Function/File/AsyncFileTestSupport.h"
#include "tests/common/ZipWriter.h"

namespace {

namespace fs = std::filesystem;

using UnzipAsync = AsyncFileBuiltins;

// A "Vm...:" line of the process status in KiB, -1 when it cannot be read.
int64_t ResidentKiB(const std::string& key) {
  // The key has to include its colon, since the number is read from right behind it. The value
  // stays in KiB as the kernel gives it.
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.compare(0, key.size(), key) == 0) return std::stoll(line.substr(key.size()));
  return -1;
}

TEST_F(UnzipAsync, WritesEveryEntryInsideTheDestinationAndReportsOnce) {
  fs::create_directories(Save());
  // One entry of each kind: a plain file, a name that climbs out of the destination, an empty
  // file, a folder marked by its final slash, and a file with attributes.
  WriteZip(Save() + "pack.zip", {{"a.txt", "A", 0},
                                 {"../x", "X", 0},
                                 {"empty.txt", "", 0},
                                 {"folder/", "", 0},
                                 {"bin/run", "R", 0x81ED0000u}});
  testing::internal::CaptureStderr();
  const double id = Call("zip_unzip_async", {V("pack.zip"), V("out")});
  ASSERT_GE(id, 0);
  RunUntil(1);
  const std::string errors = testing::internal::GetCapturedStderr();
  // The archive is read where it was found, without a failed try elsewhere.
  EXPECT_EQ(errors.find("_ReadFile"), std::string::npos) << errors;
  EXPECT_EQ(console_.text.find("filename is"), std::string::npos) << console_.text;
  ASSERT_EQ(s_events.size(), 1u);
  EXPECT_EQ(s_events[0].subtype, 72);
  EXPECT_EQ(s_events[0].id, id);
  // A refused entry does not make the extraction fail: the status is still 0, and only the console
  // names the entry.
  EXPECT_EQ(s_events[0].status, 0);
  EXPECT_EQ(LoadSaveFolders::Get(Save() + "out/a.txt"), "A");
  EXPECT_TRUE(fs::is_regular_file(Save() + "out/empty.txt"));
  EXPECT_TRUE(fs::is_directory(Save() + "out/folder"));
  // The place where "out/../x" would have landed.
  EXPECT_FALSE(fs::exists(Save() + "x"));
  EXPECT_NE(console_.text.find("UNZIP: Suspicious zip entry file will be ignored: " + Save() + "out/../x"),
            std::string::npos);
  struct stat info {};
  ASSERT_EQ(stat((Save() + "out/bin/run").c_str(), &info), 0);
  // The attributes hold the file mode in their upper 16 bits: 0x81ED0000 gives 0x81ED, and its
  // lowest nine bits, 0x1ED, are octal 0755.
  EXPECT_EQ(info.st_mode & 0777, 0755u);
}

TEST_F(UnzipAsync, FailuresEndInOneEventWithStatusMinusOne) {
  const double missing = Call("zip_unzip_async", {V("missing.zip"), V("out")});
  // A missing archive is not refused by the call, which still gives a valid id. The failure comes
  // later, in the event.
  ASSERT_GE(missing, 0);
  RunUntil(1);
  ASSERT_EQ(s_events.size(), 1u);
  EXPECT_EQ(s_events[0].id, missing);
  EXPECT_EQ(s_events[0].status, -1);

  s_events.clear();
  // Starts with the letters PK like a real archive but has no valid structure, so it is found and
  // read but cannot be opened.
  LoadSaveFolders::Put(Save() + "broken.zip", "PK not really");
  const double broken = Call("zip_unzip_async", {V("broken.zip"), V("out")});
  RunUntil(1);
  ASSERT_EQ(s_events.size(), 1u);
  EXPECT_EQ(s_events[0].id, broken);
  EXPECT_EQ(s_events[0].status, -1);
  EXPECT_NE(console_.text.find("Unable to open"), std::string::npos);
}

// A damaged entry keeps the old file, the others are written, and the one
// event says the extraction failed.
TEST_F(UnzipAsync, ADamagedEntryKeepsTheOldFileAndTheEventSaysMinusOne) {
  fs::create_directories(Save());
  for (const zip_test::DamagedArchive& damaged : zip_test::DamagedArchives(Save())) {
    SCOPED_TRACE(damaged.what);
    s_events.clear();
    // Every round starts without the files of the one before, or an old "good" or "after" could
    // pass for one that was written now.
    fs::remove_all(Save() + "dest");
    // The old file lies where the damaged entry named "dest" would go, inside the destination
    // folder of the same name.
    LoadSaveFolders::Put(Save() + "dest/dest", "GOOD FILE");
    LoadSaveFolders::Put(Save() + "damaged.zip", damaged.bytes);
    const double id = Call("zip_unzip_async", {V("damaged.zip"), V("dest")});
    ASSERT_GE(id, 0);
    RunUntil(1);
    ASSERT_EQ(s_events.size(), 1u);
    EXPECT_EQ(s_events[0].id, id);
    EXPECT_EQ(s_events[0].status, -1);
    EXPECT_EQ(LoadSaveFolders::Get(Save() + "dest/dest"), "GOOD FILE");
    // The entries before and after the damaged one must both be written: one failure does not end
    // the extraction.
    EXPECT_EQ(LoadSaveFolders::Get(Save() + "dest/good"), "good");
    EXPECT_EQ(LoadSaveFolders::Get(Save() + "dest/after"), "after");
  }
}

TEST_F(UnzipAsync, AnArchiveWithNothingToWriteStillReportsSuccess) {
  fs::create_directories(Save());
  // The only entry climbs out of the destination, so it is ignored and nothing remains to be
  // written.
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
  std::vector<std::string> messages;
  std::vector<std::string> written;
  // Called directly, not through the built-in, to see the list of written paths, which the event
  // does not carry.
  EXPECT_TRUE(UnzipAsync_Extract(archive, "nameless.zip", Save() + "dest", messages, &written));
  // The folder is listed with its final slash. The nameless entry is not, and skipping it does not
  // turn the answer into a failure.
  EXPECT_EQ(written, std::vector<std::string>{Save() + "dest/dir/"});
  EXPECT_TRUE(fs::is_directory(Save() + "dest/dir"));
}

TEST_F(UnzipAsync, ADestinationOutsideTheSaveAreaWritesNothingAndFailsOnce) {
  // An entry named after an absolute path without its leading "/": joined
  // to no folder at all it would land in "outside", next to the save area.
  const fs::path outside = fs::path(Save()).parent_path().parent_path().parent_path() / "outside";
  // Dropping the first character removes the leading slash, so the name looks relative but leads
  // to "outside" when it is joined to the root.
  const std::string escaping = (outside / "escaped.txt").string().substr(1);
  fs::create_directories(Save());
  WriteZip(Save() + "evil.zip", {{escaping, "X", 0}, {"plain.txt", "P", 0}});
  // Three ways out of the save area: an absolute path, one that climbs three levels, and a
  // neighbouring folder. Each is accepted by the call and then fails as a whole, so even the
  // harmless plain.txt is not written.
  for (const char* destination : {"/nonexistent-dest", "../../..", "../outside"}) {
    SCOPED_TRACE(destination);
    s_events.clear();
    const double id = Call("zip_unzip_async", {V("evil.zip"), V(destination)});
    ASSERT_GE(id, 0);
    RunUntil(1);
    ASSERT_EQ(s_events.size(), 1u);
    EXPECT_EQ(s_events[0].id, id);
    EXPECT_EQ(s_events[0].status, -1);
    EXPECT_FALSE(fs::exists(outside / "escaped.txt"));
    EXPECT_FALSE(fs::exists("/plain.txt"));
    EXPECT_FALSE(fs::exists(outside / "plain.txt"));
  }
}

TEST_F(UnzipAsync, LargeEntriesAreWrittenWithoutBeingHeldWhole) {
  // Zeros compress to almost nothing: the archive is small, its entries are
  // not. Held whole, the four would raise the peak by 192 MiB.
  constexpr size_t kEntryBytes = size_t(48) << 20;
  fs::create_directories(Save());
  {
    // The block ends the life of the 48 MiB text before the baseline is read, so its memory is not
    // meant to count for the extraction.
    const std::string zeros(kEntryBytes, '\0');
    WriteZip(Save() + "zeros.zip", {{"z0", zeros, 0}, {"z1", zeros, 0}, {"z2", zeros, 0}, {"z3", zeros, 0}});
  }
  const int64_t before = ResidentKiB("VmRSS:");
  std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from here
  const double id = Call("zip_unzip_async", {V("zeros.zip"), V("big")});
  RunUntil(1);
  const int64_t peak = ResidentKiB("VmHWM:");
  ASSERT_EQ(s_events.size(), 1u);
  EXPECT_EQ(s_events[0].id, id);
  EXPECT_EQ(s_events[0].status, 0);
  for (const char* name : {"z0", "z1", "z2", "z3"})
    EXPECT_EQ(fs::file_size(Save() + "big/" + name), kEntryBytes) << name;
  // ResidentKiB answers -1 where the process status cannot be read, and then only the files are
  // checked.
  if (before > 0 && peak > 0) {
    // The limit of 72 MiB lies below two entries (96 MiB), so keeping entries in memory together
    // would break it.
    EXPECT_LE(peak - before, 72 * 1024) << "KiB over the resident size before";
  }
}

TEST_F(UnzipAsync, IsRefusedInsideABufferGroup) {
  BufferAsyncGroup_Begin("g");
  EXPECT_EQ(
      ErrorOf([&] {
        CallBuiltin("zip_unzip_async", {V("a.zip"), V("out")});
      }),
      "zip_unzip_async() not supported within buffer_async_group_begin()/buffer_async_group_end() block");
  // With errors suppressed the same call is still refused, now by -1 instead of an id.
  g_fSuppressErrors = true;
  EXPECT_EQ(Call("zip_unzip_async", {V("a.zip"), V("out")}), -1);
}

}  // namespace
