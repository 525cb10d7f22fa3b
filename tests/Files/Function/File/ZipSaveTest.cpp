// Building and saving zip archives through the real asynchronous pass and
// job manager: one event per save that started, none for one that did not.
#include <filesystem>
#include <string>
#include <vector>

#include "Files/BufferAsync/AsyncSaveLoad.h"
#include "Files/Function/File/ZipFile.h"
#include "tests/Files/Function/File/AsyncFileTestSupport.h"

namespace {

namespace fs = std::filesystem;

// Fixture for tests that build an archive with zip_create and zip_add_file and then save it. The
// save runs asynchronously and reports through s_events, so a test starts it, runs the pass with
// RunUntil and only then looks at the event or the file.
class ZipSave : public AsyncFileBuiltins {
 protected:
  QJRValue NewZip() { return CallBuiltin("zip_create", {}); }
  // Saves and waits for the save's one event; its status.
  double SaveAndWait(const QJRValue& zip, const char* output) {
    // s_events is shared by all saves of a test. Without clearing it, an earlier save's event
    // would satisfy RunUntil(1) and be taken for this one.
    s_events.clear();
    const double id = Call("zip_save", {zip, V(output)});
    EXPECT_GE(id, 0);
    RunUntil(1);
    EXPECT_EQ(s_events.size(), 1u);
    // A value that is neither 0 for success nor -1 for a failed save, so callers can tell a
    // missing event apart. Returning here also keeps the lines below from indexing an empty
    // vector.
    if (s_events.size() != 1) return -2;
    EXPECT_EQ(s_events[0].subtype, 72);
    EXPECT_EQ(s_events[0].id, id);
    return s_events[0].status;
  }
};

TEST_F(ZipSave, CreateTakesALevelFromZeroToNine) {
  // One value on each side of the range. Both fall back to m_Level 0 and still yield a usable
  // archive, with a message that quotes the rejected number.
  for (const int level : {12, -1}) {
    SCOPED_TRACE(level);
    // The text is compared whole, so the message from the previous level has to go first.
    console_.text.clear();
    const QJRValue zip = CallBuiltin("zip_create", {V(level)});
    const QJZipFile* archive = ZipFileOf(zip);
    ASSERT_NE(archive, nullptr);
    EXPECT_EQ(archive->m_Level, 0);
    EXPECT_EQ(console_.text,
              "zip_create() - compression level must be between 0 and 9 but specified value was " +
                  std::to_string(level) + " - reverting to default\n");
  }
  const QJRValue zip = CallBuiltin("zip_create", {V(9)});
  ASSERT_NE(ZipFileOf(zip), nullptr);
  EXPECT_EQ(ZipFileOf(zip)->m_Level, 9);
}

TEST_F(ZipSave, ArgumentErrorsAreRaisedInOrder) {
  const QJRValue zip = NewZip();
  // The archive and path passed to zip_save are of the right kinds, so the open group alone is
  // what raises the error.
  BufferAsyncGroup_Begin("g");
  EXPECT_EQ(ErrorOf([&] {
              CallBuiltin("zip_save", {zip, V("out.zip")});
            }),
            "zip_save() not supported within buffer_async_group_begin()/buffer_async_group_end() block");
  // Leaves the group, which would otherwise still be open for the zip_save rows below.
  BufferAsync_Reset();
  struct Case {
    const char* name;
    std::vector<QJRValue> arguments;
    const char* error;
  };
  const std::vector<Case> cases = {
      {"zip_add_file", {zip, V("a")}, "zip_add_file() - wrong number of arguments passed to function"},
      {"zip_add_file", {V(1), V("a"), V("b")}, "zip_add_file() - first argument should be zip file object"},
      {"zip_add_file",
       {zip, V(1), V("b")},
       "zip_add_file() - second argument should be path to destination location in zip file"},
      {"zip_add_file", {zip, V("a"), V(2)}, "zip_add_file() - third argument should be path to source file"},
      {"zip_save", {zip}, "zip_save() - wrong number of arguments passed to function"},
      {"zip_save", {V("zip"), V("out.zip")}, "zip_save() - first argument should be zip file object"},
      {"zip_save", {zip, V(3)}, "zip_save() - second argument should be output path"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    EXPECT_EQ(ErrorOf([&] { CallBuiltin(c.name, c.arguments); }), c.error);
    // Each row runs twice: first the error is raised and its text compared, then errors are
    // suppressed and the same call must answer -1. The flag is global and must be put back before
    // the next row expects an error again.
    g_fSuppressErrors = true;
    EXPECT_EQ(Real(CallBuiltin(c.name, c.arguments)), -1);
    g_fSuppressErrors = false;
  }
  // Several rows pass the real archive with one bad argument; none of them may leave a partial
  // entry behind.
  EXPECT_TRUE(ZipFileOf(zip)->m_Entries.empty());
}

TEST_F(ZipSave, AnArchiveWithoutEntriesIsNotSavedAndPostsNothing) {
  const QJRValue zip = NewZip();
  EXPECT_EQ(Call("zip_save", {zip, V("out.zip")}), -1);
  RunUntil(0);
  EXPECT_TRUE(s_events.empty());
  EXPECT_FALSE(fs::exists(Save() + "default/out.zip"));
  // If the refused save left m_Saving set, every later add or save on this archive would be turned
  // away as already in progress.
  EXPECT_FALSE(ZipFileOf(zip)->m_Saving);
}

TEST_F(ZipSave, AMissingSourceEndsInOneFailedEvent) {
  const QJRValue zip = NewZip();
  // Adding only records the two paths, so a source that does not exist is accepted with 0. The
  // file is read during the save, which therefore starts, gets an id and reports -1 in its event.
  EXPECT_EQ(Call("zip_add_file", {zip, V("a.txt"), V("missing.txt")}), 0);
  EXPECT_EQ(SaveAndWait(zip, "out.zip"), -1);
  EXPECT_FALSE(fs::exists(Save() + "default/out.zip"));
  EXPECT_NE(console_.text.find("Couldn't load file: missing.txt to add to zip: out.zip\n"), std::string::npos)
      << console_.text;
}

TEST_F(ZipSave, SavedArchivesUnzipToTheSourcesAndCanBeSavedAgain) {
  std::string big(300000, '\0');
  // Sets every third byte and leaves the others zero. The values repeat only after 759 bytes, so
  // shifted or missing blocks would show in the comparison.
  for (size_t i = 0; i < big.size(); i += 3) big[i] = static_cast<char>(i % 253);
  LoadSaveFolders::Put(Save() + "src/a.txt", "alpha");
  LoadSaveFolders::Put(Save() + "src/big.bin", big);
  LoadSaveFolders::Put(Save() + "src/empty", "");
  const QJRValue zip = NewZip();
  // The path inside the archive comes before the source file, the reverse of file_copy's order.
  EXPECT_EQ(Call("zip_add_file", {zip, V("a.txt"), V("src/a.txt")}), 0);
  EXPECT_EQ(Call("zip_add_file", {zip, V("data/big.bin"), V("src/big.bin"), V(5)}), 0);
  EXPECT_EQ(Call("zip_add_file", {zip, V("empty"), V("src/empty")}), 0);

  // SaveAndWait cannot be used here: the two refused calls have to fall between zip_save and
  // RunUntil, while the save has not yet finished.
  s_events.clear();
  const double id = Call("zip_save", {zip, V("out.zip")});
  ASSERT_GE(id, 0);
  // While the save is under way the archive takes neither entries nor a
  // second save.
  EXPECT_EQ(ErrorOf([&] {
              CallBuiltin("zip_add_file", {zip, V("b"), V("src/a.txt")});
            }),
            "zip_add_file() - can't add new file as specified zip file is currently being saved");
  EXPECT_EQ(ErrorOf([&] {
              CallBuiltin("zip_save", {zip, V("other.zip")});
            }),
            "zip_save() - can't trigger save as a save of the specified zip file is currently in progress");
  RunUntil(1);
  ASSERT_EQ(s_events.size(), 1u);
  EXPECT_EQ(s_events[0].id, id);
  EXPECT_EQ(s_events[0].status, 0);

  // The same entries again, to another file, after the first event.
  EXPECT_EQ(SaveAndWait(zip, "again.zip"), 0);
  // Written as any ungrouped asynchronous save is, in the "default" folder.
  for (const char* archive : {"default/out.zip", "default/again.zip"}) {
    SCOPED_TRACE(archive);
    // Each archive is unpacked into its own folder, "x_out.zip" or "x_again.zip", so the second
    // cannot pass on files left by the first.
    const std::string folder = std::string("x_") + fs::path(archive).filename().string();
    EXPECT_EQ(Call("zip_unzip", {V(archive), V(folder.c_str())}), 3);
    EXPECT_EQ(LoadSaveFolders::Get(Save() + folder + "/a.txt"), "alpha");
    // Compared with == inside EXPECT_TRUE, since EXPECT_EQ would print the 300000-byte strings on
    // failure.
    EXPECT_TRUE(LoadSaveFolders::Get(Save() + folder + "/data/big.bin") == big);
    EXPECT_TRUE(fs::is_regular_file(Save() + folder + "/empty"));
  }
}

TEST_F(ZipSave, AnEntryLibzipRefusesFailsTheSave) {
  // The same path twice: the archive cannot hold both, so it is not whole.
  LoadSaveFolders::Put(Save() + "a.txt", "a");
  const QJRValue zip = NewZip();
  EXPECT_EQ(Call("zip_add_file", {zip, V("same"), V("a.txt")}), 0);
  // zip_add_file does not look for duplicates and accepts the second "same" too. The clash appears
  // only when the archive is built.
  EXPECT_EQ(Call("zip_add_file", {zip, V("same"), V("a.txt")}), 0);
  EXPECT_EQ(SaveAndWait(zip, "dup.zip"), -1);
  // A failed save must release the archive just as a successful one does, or it could never be
  // changed or saved again.
  EXPECT_FALSE(ZipFileOf(zip)->m_Saving);
}

}  // namespace
