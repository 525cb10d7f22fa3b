/*
 * Checks which paths a QJWhitelist lets through, using entries and links made in the temporary
 * tree. Both queries run on the same list, since a file entry and a directory entry answer them
 * differently.
 */
#include <filesystem>
#include <string>

#include "Files/IO/WhiteList.h"
#include "LoadSaveTestSupport.h"

namespace fs = std::filesystem;

namespace {

using WhiteLists = LoadSaveTree;

// A file entry answers only the file query, while a directory entry answers both, for itself and
// for what lies below it.
TEST_F(WhiteLists, FileEntriesIgnoreCaseDirectoryEntriesNeedABoundary) {
  QJWhitelist list;
  const std::string base = (root_ / "outside").string();
  list.Add((base + "/Ação.TXT").c_str(), false);
  list.Add((base + "/save/a").c_str(), true);
  struct Case {
    std::string path;
    bool file;
    bool directory;
  };
  // "/save/ab" begins with the text of the entry "/save/a", but the next character is 'b' and not
  // a slash, so it is refused. The parent "/save" is refused too. Case is ignored beyond ASCII, as
  // Ç and ç show.
  const Case cases[] = {
      {base + "/ação.txt", true, false},         {base + "/AÇÃO.txt", true, false},
      {base + "/ação.txt2", false, false},       {base + "/save/a", true, true},
      {base + "/save/a/deep/x.bin", true, true}, {base + "/save/ab", false, false},
      {base + "/save/ab/x", false, false},       {base + "/save", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(IsFilenameInWhiteList(&list, c.path.c_str()), c.file);
    EXPECT_EQ(IsDirectoryInWhitelist(&list, c.path.c_str()), c.directory);
  }
  EXPECT_FALSE(IsFilenameInWhiteList(&list, nullptr));
  EXPECT_FALSE(IsFilenameInWhiteList(nullptr, base.c_str()));
}

TEST_F(WhiteLists, PathsAreMatchedWhereTheirLinksLead) {
  QJWhitelist list;
  fs::create_directories(root_ / "outside/allowed");
  fs::create_directories(root_ / "outside/private");
  list.Add((root_ / "outside/allowed").c_str(), true);
  // A path through this link begins with the allowed folder's text but leads to the private one.
  fs::create_directory_symlink(root_ / "outside/private", root_ / "outside/allowed/escape");
  // x.txt is never created, so a path must be matched even when its last part doesn't exist.
  EXPECT_TRUE(IsFilenameInWhiteList(&list, (root_ / "outside/allowed/x.txt").c_str()));
  EXPECT_FALSE(IsFilenameInWhiteList(&list, (root_ / "outside/allowed/escape/x.txt").c_str()));
  EXPECT_FALSE(IsFilenameInWhiteList(&list, (root_ / "outside/allowed/../private/x.txt").c_str()));
}

}  // namespace
