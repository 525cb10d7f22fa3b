/*
 * Checks how file names become full paths below two roots, the bundle folder with the game's files
 * and the save folder. A name is tidied, joined to its root and judged by where it leads; one that
 * leads outside gives an empty string, unless a white list or option_disablesandbox admits it. The
 * roots, the white lists and the sandbox option are global state that the tests change in place.
 */
#include <filesystem>
#include <string>

#include "Files/IO/LoadSave.h"
#include "Files/IO/Sandbox.h"
#include "Files/IO/WhiteList.h"
#include "Files/IO/WorkingDirectory.h"
#include "LoadSaveTestSupport.h"

namespace fs = std::filesystem;

namespace {

using LoadSavePaths = LoadSaveTree;

TEST_F(LoadSavePaths, PrefixesComeFromTheGamePathAndTheDataHome) {
  EXPECT_EQ(LoadSave::FilePrePend(), Bundle());
  EXPECT_EQ(LoadSave::SavePrePend(), Save());
  EXPECT_TRUE(fs::is_directory(Save()));  // made on first use
  EXPECT_EQ(LoadSave::CacheDir(), (root_ / "cache/Kazmer").string() + "/");

  // A new game path moves both: the bundle folder, and the save folder named
  // after the game data file when no game name is set.
  fs::create_directories(root_ / "other");
  LoadSave::SetGameName("");
  LoadSave::SetGamePath((root_ / "other/second.ios").c_str());
  EXPECT_EQ(LoadSave::FilePrePend(), (root_ / "other").string() + "/");
  // The extension is dropped: second.ios gives the folder second.
  EXPECT_EQ(LoadSave::SavePrePend(), (root_ / "data/second").string() + "/");

  // A name that is no plain folder name cannot move the save area.
  LoadSave::SetGameName("../evil");
  // A refused name falls back to the data file's name, just as an empty one does.
  EXPECT_EQ(LoadSave::SavePrePend(), (root_ / "data/second").string() + "/");

  // Without XDG_DATA_HOME the save area sits under ~/.local/share.
  unsetenv("XDG_DATA_HOME");
  setenv("HOME", root_.c_str(), 1);
  // Prefixes are kept once worked out, so a changed environment counts only after they are
  // forgotten.
  LoadSave::ForgetPrefixes();
  EXPECT_EQ(LoadSave::SavePrePend(), (root_ / ".local/share/second").string() + "/");
}

TEST_F(LoadSavePaths, NamesResolveIntoTheirRoot) {
  fs::create_directories(root_ / "outside/dir");
  // An empty path means that the name is refused. Bundle names are lowered and their spaces become
  // underscores, while save names keep their spelling.
  struct Case {
    const char* name;
    std::string save;
    std::string bundle;
  };
  const std::string outside = (root_ / "outside/x.txt").string();
  // In ./a//b/../c.txt the dot and the empty part drop out and the two dots undo b, leaving
  // a/c.txt. In a/../../x the second pair of dots climbs above the root, so the name is refused.
  const Case cases[] = {
      {"notes.txt", Save() + "notes.txt", Bundle() + "notes.txt"},
      {"Data/Level One.txt", Save() + "Data/Level One.txt", Bundle() + "data/level_one.txt"},
      {"Data\\Level One.txt", Save() + "Data/Level One.txt", Bundle() + "data/level_one.txt"},
      {"./a//b/../c.txt", Save() + "a/c.txt", Bundle() + "a/c.txt"},
      {"../../x", "", ""},
      {"a/../../x", "", ""},
      {outside.c_str(), "", ""},
      {"/etc/passwd", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LoadSave::GetSaveFileName(c.name), c.save);
    EXPECT_EQ(LoadSave::GetBundleFileName(c.name), c.bundle);
  }
  // Full paths inside a root stay as they are (the bundle lowers below itself).
  EXPECT_EQ(LoadSave::GetSaveFileName((Save() + "Sub/F.txt").c_str()), Save() + "Sub/F.txt");
  EXPECT_EQ(LoadSave::GetBundleFileName((Bundle() + "Sub/F.txt").c_str()), Bundle() + "sub/f.txt");
  EXPECT_EQ(LoadSave::GetSaveFileName(nullptr), "");
}

TEST_F(LoadSavePaths, TheWorkingDirectoryMapsOntoTheSaveArea) {
  SetWorkingDirectory((root_ / "Game Folder/game.ios").c_str());
  EXPECT_EQ(g_pWorkingDirectory, Bundle());
  SetWorkingDirectory("/elsewhere/game.ios");  // only the first call counts
  EXPECT_EQ(g_pWorkingDirectory, Bundle());
  // For a save, the working directory's prefix is swapped for the save root, so a full name built
  // from it and the bare relative name lead to the same area.
  EXPECT_EQ(LoadSave::GetSaveFileName((Bundle() + "saves/slot.ini").c_str()), Save() + "saves/slot.ini");
  EXPECT_EQ(LoadSave::GetSaveFileName("slot.ini"), Save() + "slot.ini");
}

TEST_F(LoadSavePaths, OutsideNamesNeedTheWhiteListOrNoSandbox) {
  const std::string file = (root_ / "outside/picked.txt").string();
  const std::string folder = (root_ / "outside/dir").string();
  fs::create_directories(folder);
  EXPECT_EQ(LoadSave::GetSaveFileName(file.c_str()), "");

  AddToWhiteList(g_pSaveWhitelist, file.c_str(), false);
  // The last argument marks a folder entry, which admits the names below it; false admits the one
  // file.
  AddToWhiteList(g_pLoadWhitelist, folder.c_str(), true);
  EXPECT_EQ(LoadSave::GetSaveFileName(file.c_str()), file);
  EXPECT_EQ(LoadSave::GetBundleFileName(file.c_str()), "");  // the save list does not admit reads
  // An admitted name keeps its capitals, unlike a name inside the bundle.
  EXPECT_EQ(LoadSave::GetBundleFileName((folder + "/In.txt").c_str()), folder + "/In.txt");
  // This path begins with the same text as the entry, so a plain prefix comparison would admit it;
  // the match must end at a folder boundary.
  EXPECT_EQ(LoadSave::GetBundleFileName((folder + "b/x.txt").c_str()), "");  // not below "dir"

  // With the sandbox off, a name on neither list passes unchanged.
  option_disablesandbox = true;
  EXPECT_EQ(LoadSave::GetSaveFileName("/tmp/anything"), "/tmp/anything");
}

TEST_F(LoadSavePaths, LinksAreJudgedByWhereTheyLead) {
  fs::create_directories(Save());
  fs::create_directory_symlink(root_ / "outside", Save() + "out");
  // The target does not exist, so a check that looks only at existing files would miss it, and a
  // write through the link would create the file outside.
  fs::create_symlink(root_ / "outside/missing.txt", Save() + "dangling.txt");
  fs::create_directories(Save() + "real");
  fs::create_directory_symlink(Save() + "real", Save() + "alias");
  fs::create_symlink(root_ / "outside/secret.txt", Bundle() + "link.txt");
  Put(root_ / "outside/secret.txt", "secret");

  EXPECT_EQ(LoadSave::GetSaveFileName("out/x.txt"), "");
  EXPECT_EQ(LoadSave::GetSaveFileName("dangling.txt"), "");
  // The target decides whether the name is admitted, but the path returned still goes through
  // alias.
  EXPECT_EQ(LoadSave::GetSaveFileName("alias/x.txt"), Save() + "alias/x.txt");  // leads inside
  EXPECT_EQ(LoadSave::GetBundleFileName("link.txt"), "");
  EXPECT_FALSE(LoadSave::BundleFileExists("link.txt"));
  EXPECT_FALSE(LoadSave::WriteFile("out/x.txt", "x", 1));
  EXPECT_FALSE(LoadSave::WriteFile("dangling.txt", "x", 1));
  EXPECT_FALSE(fs::exists(root_ / "outside/missing.txt"));
  // The folder holds secret.txt from above, so the second half decides: no x.txt was written
  // through the link.
  EXPECT_TRUE(fs::is_empty(root_ / "outside") || !fs::exists(root_ / "outside/x.txt"));
}

TEST_F(LoadSavePaths, OverlongNamesAreRefusedNotCut) {
  // The name alone already has kMaxPathLength characters before any root is put in front. Cutting
  // it could name a different file.
  const std::string longName(LoadSave::kMaxPathLength, 'a');
  EXPECT_EQ(LoadSave::GetSaveFileName(longName.c_str()), "");
  EXPECT_EQ(LoadSave::GetBundleFileName(longName.c_str()), "");
  EXPECT_FALSE(LoadSave::WriteFile(longName.c_str(), "x", 1));
  const std::string fits(200, 'b');
  EXPECT_EQ(LoadSave::GetSaveFileName(fits.c_str()), Save() + fits);
}

// A full name below the process's current folder is looked up in the bundle
// under the same relative name; the file it names outside the bundle is never
// read, whatever is there.
TEST_F(LoadSavePaths, ANameUnderTheCurrentFolderButOutsideTheBundleIsRefused) {
  Put(root_ / "outside/secret.txt", "secret");
  Put(root_ / "outside/shared.txt", "outside copy");
  // The two copies differ in text, so the read below shows which one was taken.
  Put(Bundle() + "shared.txt", "bundle copy");
  std::error_code error;
  const fs::path previous = fs::current_path(error);
  ASSERT_FALSE(error);
  // The current folder belongs to the whole process and is put back at the end. The checks in
  // between are EXPECTs, which do not leave the test early.
  fs::current_path(root_ / "outside");
  const std::string secret = (root_ / "outside/secret.txt").string();
  const std::string shared = (root_ / "outside/shared.txt").string();
  // Resolving does not ask whether the file exists: the bundle has no secret.txt, yet the name
  // gets a path there.
  EXPECT_EQ(LoadSave::GetBundleFileName(secret.c_str()), Bundle() + "secret.txt");
  EXPECT_FALSE(LoadSave::BundleFileExists(secret.c_str()));
  EXPECT_EQ(LoadSave::ExactFilePath(secret.c_str()), "");
  int length = 0;
  EXPECT_EQ(Take(LoadSave::ReadBundleFile(secret.c_str(), &length), &length), "<null>");
  EXPECT_EQ(Take(LoadSave::ReadBundleFile(shared.c_str(), &length), &length), "bundle copy");
  fs::current_path(previous);
}

TEST_F(LoadSavePaths, TryGetBundleFilePathRetriesLowered) {
  Put(Bundle() + "Exact Name.txt", "1");
  Put(Bundle() + "ação_x.txt", "2");
  std::string out;
  EXPECT_TRUE(LoadSave::TryGetBundleFilePath("Exact Name.txt", out));
  EXPECT_EQ(out, Bundle() + "Exact Name.txt");
  // The name is not found as spelt, so the lowered one is tried. Lowering byte by byte would leave
  // Ç and Ã as they are, since each takes two bytes in UTF-8, and miss the file.
  EXPECT_TRUE(LoadSave::TryGetBundleFilePath("AÇÃO X.txt", out));  // lowered by code points
  EXPECT_EQ(out, Bundle() + "ação_x.txt");
  EXPECT_FALSE(LoadSave::TryGetBundleFilePath("missing.txt", out));
  EXPECT_FALSE(LoadSave::TryGetBundleFilePath(nullptr, out));
  // A failed lookup empties out, so the path found earlier does not linger.
  EXPECT_EQ(out, "");
}

TEST_F(LoadSavePaths, WithoutAGameNothingResolvesIntoABundle) {
  LoadSave::Reset();
  EXPECT_EQ(LoadSave::FilePrePend(), "");
  EXPECT_EQ(LoadSave::GetBundleFileName("x.txt"), "");
  // With no game the prefix is empty, and every path begins with an empty string, so an empty root
  // must admit nothing.
  EXPECT_EQ(LoadSave::GetBundleFileName("/etc/passwd"), "");
}

}  // namespace
