// Whole files, directories, file names, the command line, environment and
// zip extraction over a temporary bundle and save area.
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Files/Function/File/FileNames.h"
#include "Files/Function/File/FileSupport.h"
#include "Files/IO/WhiteList.h"
#include "tests/Files/Function/File/FileTestSupport.h"

namespace {

namespace fs = std::filesystem;
using WholeFiles = FileBuiltins;

// Extension work cuts at the last dot of the whole text, not of the last path part. So
// "dir.old/readme" has the extension ".old/readme", and giving it ".txt" drops the file name and
// leaves "dir.txt". Path and name split after the last slash or backslash, so "saves/" has an
// empty name.
TEST(FileNames, PureTextOperations) {
  struct Case {
    std::string name, ext, changed, path, stem;
  };
  // name, filename_ext, filename_change_ext(name, ".txt"), path part, filename_name
  const Case cases[] = {
      {"dir.old/readme", ".old/readme", "dir.txt", "dir.old/", "readme"},
      {"archive.tar.gz", ".gz", "archive.tar.txt", "", "archive.tar.gz"},
      {"noext", "", "noext.txt", "", "noext"},
      {"a\\b\\c.ini", ".ini", "a\\b\\c.txt", "a\\b\\", "c.ini"},
      {"saves/", "", "saves/.txt", "saves/", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FileName_Ext(c.name), c.ext);
    EXPECT_EQ(FileName_ChangeExt(c.name, ".txt"), c.changed);
    EXPECT_EQ(FileName_Path(c.name), c.path);
    EXPECT_EQ(FileName_Name(c.name), c.stem);
  }
  // The new extension goes on exactly as given once the old one, dot included, is cut: "a.txt"
  // becomes "a" and then "aini". A dot is supplied only when the name had none and the extension
  // is neither empty nor already dotted, as in "a.ini".
  EXPECT_EQ(FileName_ChangeExt("a.txt", "ini"), "aini");
  EXPECT_EQ(FileName_ChangeExt("a", "ini"), "a.ini");
  EXPECT_EQ(FileName_ChangeExt("a", ""), "a");
}

// Each ".." removes the nearest step still standing before it. In "a/b/../../c" the first takes b
// and the second takes a, leaving "c". One with nothing left to take stays, so "a/../../b" ends as
// "../b". A step that merely begins with two dots, like "..b", is an ordinary name.
TEST(FileNames, DotDotStepsTakeTheStepBeforeThem) {
  const std::pair<const char*, const char*> cases[] = {
      {"a/b/../../c", "c"}, {"/x/y/../z", "/x/z"}, {"/b/dir/../game.ios", "/b/game.ios"},
      {"../a", "../a"},     {"/../a", "/../a"},    {"a/../../b", "../b"},
      {"a/b/", "a/b/"},     {"x/..", ""},          {"a/..b/c", "a/..b/c"},
  };
  for (const auto& [path, expected] : cases) {
    SCOPED_TRACE(path);
    // replaceDotDot edits its argument in place, so each literal is first copied into a writable
    // buffer. A longer case must still fit in 64 bytes with its terminator, or snprintf cuts it
    // short.
    char text[64];
    std::snprintf(text, sizeof text, "%s", path);
    replaceDotDot(text);
    EXPECT_STREQ(text, expected);
  }
}

TEST_F(WholeFiles, FileNamesThroughTheBuiltins) {
  EXPECT_EQ(CallText("filename_path", {V("saves/slot.ini")}), "saves/");
  EXPECT_EQ(CallText("filename_dir", {V("saves/slot.ini")}), "saves");
  EXPECT_EQ(CallText("filename_path", {V("")}), "");
  EXPECT_EQ(CallText("filename_path", {V("nowhere.ini")}), "");
  // The builtin does more than split text: a bare name that exists in the save area answers with
  // the save folder, while "nowhere.ini" above, found nowhere, gives "". The file therefore has to
  // be put there before the call.
  LoadSaveFolders::Put(Save() + "here.ini", "");
  EXPECT_EQ(CallText("filename_path", {V("here.ini")}), Save());
  EXPECT_EQ(CallText("filename_drive", {V("c/d")}), "c/d");
  EXPECT_EQ(CallText("filename_change_ext", {V("dir.old/readme"), V(".txt")}), "dir.txt");
  // An undefined value and a missing argument raise the same "null string" error in the path and
  // directory builtins, but filename_name turns undefined into "".
  QJRValue undefined;
  EXPECT_EQ(ErrorOf([&] { CallBuiltin("filename_path", {undefined}); }),
            "null string passed to filename_path");
  EXPECT_EQ(ErrorOf([&] { CallBuiltin("filename_dir", {}); }), "null string passed to filename_dir");
  EXPECT_EQ(CallText("filename_name", {undefined}), "");
}

TEST_F(WholeFiles, CommandLineAndEnvironment) {
  const char* arguments[] = {"/usr/bin/runner", "-game", "x.ios"};
  // The count includes the program name at index 0, so three arguments give 3 and index 1 is
  // "-game". Indexes outside 0 to 2 give empty text, not an error; 3, the count itself, is the
  // first one past the end.
  File_SetArguments(3, arguments);
  EXPECT_EQ(Call("parameter_count", {}), 3);
  EXPECT_EQ(CallText("parameter_string", {V(1.0)}), "-game");
  EXPECT_EQ(CallText("parameter_string", {V(-1.0)}), "");
  EXPECT_EQ(CallText("parameter_string", {V(3.0)}), "");
  // The argument array is local to this test, so the setting is withdrawn here and later tests in
  // the process do not inherit it.
  File_SetArguments(0, nullptr);
  setenv("KAZMER_FILE_TEST", "v", 1);
  EXPECT_EQ(CallText("environment_get_variable", {V("KAZMER_FILE_TEST")}), "v");
  unsetenv("KAZMER_FILE_TEST");
  // A variable that is not set reads as empty text, the same as one set to nothing.
  EXPECT_EQ(CallText("environment_get_variable", {V("KAZMER_FILE_TEST")}), "");
}

TEST_F(WholeFiles, ExistsDeleteRenameAndCopy) {
  // The file lies in the bundle only. Reading builtins such as file_exists find it there, while
  // deleting and renaming act on the save area alone and answer 0 for it.
  LoadSaveFolders::Put(Bundle() + "only.txt", "b");
  EXPECT_EQ(Call("file_exists", {V("only.txt")}), 1);
  EXPECT_EQ(Call("file_delete", {V("only.txt")}), 0);
  EXPECT_TRUE(fs::exists(Bundle() + "only.txt"));

  // file_copy reads from the bundle, writes to the save area and makes the missing "copies" folder
  // on the way. Its results differ from its neighbours: 0 is success and -1 failure, where delete
  // and rename answer 1 and 0.
  EXPECT_EQ(Call("file_copy", {V("only.txt"), V("copies/one.txt")}), 0);
  EXPECT_EQ(LoadSaveFolders::Get(Save() + "copies/one.txt"), "b");
  EXPECT_EQ(Call("file_copy", {V("missing.txt"), V("two.txt")}), -1);
  EXPECT_NE(console_.text.find("Unable to open source file missing.txt"), std::string::npos);

  EXPECT_EQ(Call("file_rename", {V("copies/one.txt"), V("copies/renamed.txt")}), 1);
  EXPECT_EQ(Call("file_rename", {V("only.txt"), V("x.txt")}), 0);  // not in the save area
  // Unlike file_copy, file_rename does not make the target's folder. The failed call leaves the
  // source in place, which the successful delete on the next line relies on.
  EXPECT_EQ(Call("file_rename", {V("copies/renamed.txt"), V("nodir/x.txt")}), 0);
  EXPECT_EQ(Call("file_delete", {V("copies/renamed.txt")}), 1);
  EXPECT_EQ(Call("file_exists", {V("copies/renamed.txt")}), 0);
  EXPECT_EQ(Call("file_attributes", {V("only.txt"), V(255.0)}), 0);
}

TEST_F(WholeFiles, DirectoriesAreMadeAndDestroyedInTheSaveAreaOnly) {
  // One call makes the whole chain d, d/e and d/e/f.
  EXPECT_EQ(Call("directory_create", {V("d/e/f")}), 1);
  EXPECT_EQ(Call("directory_exists", {V("d/e")}), 1);
  LoadSaveFolders::Put(Save() + "d/e/f/file", "x");
  fs::create_directories(Bundle() + "keep");
  LoadSaveFolders::Put(Bundle() + "keep/file", "x");
  EXPECT_EQ(Call("directory_exists", {V("keep")}), 1);
  // A link inside the doomed folder goes, what it points at stays.
  fs::create_directory_symlink(Bundle() + "keep", Save() + "d/link");
  CallBuiltin("directory_destroy", {V("d")});
  EXPECT_FALSE(fs::exists(Save() + "d"));
  EXPECT_TRUE(fs::exists(Bundle() + "keep/file"));
  // The save area itself is never destroyed.
  LoadSaveFolders::Put(Save() + "precious", "x");
  // Both texts name the save area itself, one by being empty and one as the current folder, so
  // each needs its own refusal.
  CallBuiltin("directory_destroy", {V("")});
  CallBuiltin("directory_destroy", {V(".")});
  EXPECT_TRUE(fs::exists(Save() + "precious"));
}

TEST_F(WholeFiles, UnzipWritesEntriesInsideTheDestinationOnly) {
  // Nothing has been put in the save area yet, so the folder is made before the archive is written
  // into it.
  fs::create_directories(Save());
  // The third value of an entry is its external attributes. The upper 16 bits of 0x81ED0000 are
  // 0x81ED, a Unix regular file with mode 0755, which is what the stat below expects on the
  // extracted file.
  WriteZip(Save() + "pack.zip", {{"a.txt", "A", 0}, {"../x", "X", 0}, {"bin/run", "R", 0x81ED0000u}});
  // The result counts the entries of the archive, not the files written: "../x" is passed over and
  // still included in the 3. A missing archive gives 0.
  EXPECT_EQ(Call("zip_unzip", {V("pack.zip"), V("out")}), 3);
  EXPECT_EQ(LoadSaveFolders::Get(Save() + "out/a.txt"), "A");
  // "out/../x" would land here, one level above the destination.
  EXPECT_FALSE(fs::exists(Save() + "x"));
  EXPECT_NE(console_.text.find("UNZIP: Suspicious zip entry file will be ignored: " + Save() + "out/../x"),
            std::string::npos);
  struct stat info {};
  ASSERT_EQ(stat((Save() + "out/bin/run").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0755u);
  EXPECT_EQ(Call("zip_unzip", {V("missing.zip"), V("out")}), 0);
}

}  // namespace

namespace {

TEST_F(WholeFiles, TheTemporaryFolderIsWritableAndGoesAtExit) {
  INITIALIZE_Support_File();
  ASSERT_NE(File_TempDir(), nullptr);
  // The path is copied because FINALIZE_Support_File resets File_TempDir to null, and the folder's
  // removal is checked after that.
  const std::string folder = File_TempDir();
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // test.
  EXPECT_EQ(folder.rfind("/tmp/Kazmer.", 0), 0u) << folder;
  EXPECT_EQ(folder.back(), '/');
  const std::string file = folder + "scratch.bin";
  EXPECT_TRUE(LoadSave::WriteFile(file.c_str(), "ab", 2));
  EXPECT_EQ(LoadSaveFolders::Get(file), "ab");
  FINALIZE_Support_File();
  EXPECT_EQ(File_TempDir(), nullptr);
  EXPECT_FALSE(fs::exists(folder));
  // Both whitelists are global and would carry any entries left in them into the tests that
  // follow.
  g_pLoadWhitelist->Clear();
  g_pSaveWhitelist->Clear();
}

TEST_F(WholeFiles, FilesExistInEitherAreaAndFoldersGoWithoutFollowingLinks) {
  LoadSaveFolders::Put(Bundle() + "b.txt", "b");
  LoadSaveFolders::Put(Save() + "s.txt", "s");
  EXPECT_TRUE(FileExists("b.txt"));
  EXPECT_TRUE(FileExists("s.txt"));
  EXPECT_FALSE(FileExists("none.txt"));
  EXPECT_FALSE(FileExists(nullptr));

  // A link inside the doomed folder goes; what it points at stays.
  LoadSaveFolders::Put(Save() + "keep/k.txt", "k");
  LoadSaveFolders::Put(Save() + "doomed/d.txt", "d");
  fs::create_directory_symlink(Save() + "keep", Save() + "doomed/link");
  // DestroyDir takes a full path here, where directory_destroy above is given a name relative to
  // the save area.
  DestroyDir((Save() + "doomed").c_str());
  EXPECT_FALSE(fs::exists(Save() + "doomed"));
  EXPECT_EQ(LoadSaveFolders::Get(Save() + "keep/k.txt"), "k");
  // Null and empty paths have no result to check; the test passes if both calls simply return.
  DestroyDir(nullptr);
  DestroyDir("");
}

}  // namespace
