#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "Files/IO/LoadSave.h"
#include "Files/IO/WorkingDirectory.h"
#include "LoadSaveTestSupport.h"
#include "tests/common/FileSizeLimit.h"

namespace fs = std::filesystem;

namespace {

using LoadSaveFiles = LoadSaveTree;

TEST_F(LoadSaveFiles, WritesLandInTheSaveAreaWithTheirFolders) {
  EXPECT_TRUE(LoadSave::WriteFile("dir/sub/out.bin", "abc", 3));
  EXPECT_EQ(Get(Save() + "dir/sub/out.bin"), "abc");
  EXPECT_TRUE(LoadSave::SaveFileExists("dir/sub/out.bin"));
  int length = -1;
  EXPECT_EQ(Take(LoadSave::ReadSaveFile("dir/sub/out.bin", &length), &length), "abc");
  EXPECT_TRUE(LoadSave::RemoveSaveFile("dir/sub/out.bin"));
  EXPECT_FALSE(LoadSave::SaveFileExists("dir/sub/out.bin"));
  EXPECT_FALSE(LoadSave::RemoveSaveFile("dir/sub/out.bin"));
  EXPECT_TRUE(LoadSave::WriteFile("empty.bin", nullptr, 0));
  EXPECT_EQ(LoadSave::GetSize(Save() + "empty.bin"), 0);
  EXPECT_EQ(LoadSave::GetSize(Save() + "none.bin"), -1);
}

TEST_F(LoadSaveFiles, FileSizeQueriesAnswerPresenceNotLength) {
  Put(Save() + "five.bin", "12345");
  Put(Bundle() + "data/level_one.txt", "lowered");
  EXPECT_EQ(LoadSave::GetSaveFileSize("five.bin"), 1);
  EXPECT_EQ(LoadSave::GetSaveFileSize("none.bin"), 0);
  EXPECT_EQ(LoadSave::GetBundleFileSize("Data/Level One.txt"), 1);
  EXPECT_EQ(LoadSave::GetBundleFileSize("data/missing.txt"), 0);
  EXPECT_EQ(LoadSave::GetSaveFileSize(nullptr), 0);
}

TEST_F(LoadSaveFiles, BundleReadsFindExactThenLoweredNames) {
  Put(Bundle() + "data/level_one.txt", "lowered");
  Put(Bundle() + "Conteudos/ARMAS.zklemt", "exact");
  int length = 0;
  EXPECT_EQ(Take(LoadSave::ReadBundleFile("Data/Level One.txt", &length), &length), "lowered");
  // The game builds full paths from its working directory; they are read as named.
  const std::string full = Bundle() + "Conteudos/ARMAS.zklemt";
  EXPECT_TRUE(LoadSave::BundleFileExists(full.c_str()));
  EXPECT_EQ(Take(LoadSave::ReadBundleFile(full.c_str(), &length), &length), "exact");
  EXPECT_EQ(Take(LoadSave::ReadBundleFile("Conteudos/ARMAS.zklemt", &length), &length), "exact");
  // A full path outside both roots is not read, existing or not.
  Put(root_ / "outside/secret.txt", "secret");
  EXPECT_FALSE(LoadSave::BundleFileExists((root_ / "outside/secret.txt").c_str()));
  EXPECT_EQ(Take(LoadSave::ReadBundleFile((root_ / "outside/secret.txt").c_str(), &length), &length),
            "<null>");
  EXPECT_EQ(length, 0);
}

TEST_F(LoadSaveFiles, ReadsKeepEveryByteAndEndInAZero) {
  const std::string bytes("a\0b\xff\r\n", 6);
  Put(Save() + "bin.dat", bytes);
  int length = 0;
  char* block = LoadSave::ReadSaveFile("bin.dat", &length);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(length, 6);
  EXPECT_EQ(block[6], '\0');
  EXPECT_EQ(Take(block, &length), bytes);
  EXPECT_EQ(LoadSave::ReadSaveFile("missing.dat", &length), nullptr);
  EXPECT_EQ(length, 0);
}

TEST_F(LoadSaveFiles, AFailedWriteIsReportedAsFailed) {
  fs::create_directories(Save() + "taken");  // a folder where the file should go
  EXPECT_FALSE(LoadSave::WriteFile("taken", "x", 1));
  EXPECT_TRUE(fs::is_directory(Save() + "taken"));
  if (fs::exists("/dev/full")) {
    // Written in place: a device is never replaced by a file.
    EXPECT_FALSE(LoadSave::WriteFileAt("/dev/full", "x", 1));
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
  }
}

// Files in the save area besides `except`.
int OtherFiles(const std::string& folder, const std::string& except) {
  int count = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    count += entry.path().filename() != except ? 1 : 0;
  return count;
}

TEST_F(LoadSaveFiles, AWriteCutShortKeepsTheOldFileWhole) {
  Put(Save() + "game.sav", "OLD SAVE");
  const std::string big(100000, 'n');
  {
    const runner_test::FileSizeLimit limit(4096);  // as a full disk would cut it
    EXPECT_FALSE(LoadSave::WriteFile("game.sav", big.data(), int(big.size())));
  }
  EXPECT_EQ(Get(Save() + "game.sav"), "OLD SAVE");
  EXPECT_EQ(OtherFiles(Save(), "game.sav"), 0);

  // A good write replaces the file whole, keeps its permission bits, and a
  // link to it stays a link.
  fs::permissions(Save() + "game.sav", fs::perms(0640));
  fs::create_symlink(Save() + "game.sav", Save() + "link.sav");
  EXPECT_TRUE(LoadSave::WriteFile("link.sav", big.data(), int(big.size())));
  EXPECT_EQ(Get(Save() + "game.sav"), big);
  EXPECT_TRUE(fs::is_symlink(Save() + "link.sav"));
  EXPECT_EQ(fs::status(Save() + "game.sav").permissions(), fs::perms(0640));
  EXPECT_TRUE(LoadSave::WriteFile("game.sav", "NEW", 3));
  EXPECT_EQ(Get(Save() + "game.sav"), "NEW");
  EXPECT_EQ(OtherFiles(Save(), "game.sav"), 1);  // the link
  // The longest name a folder takes still gets its temporary file beside it.
  const std::string longest(255, 'l');
  EXPECT_TRUE(LoadSave::WriteFile(longest.c_str(), "L", 1));
  EXPECT_EQ(Get(Save() + longest), "L");
}

// A writer killed in the middle of its save (here by the file-size signal,
// at three sizes) leaves its temporary file; the next save into the folder
// removes those of writers that are gone, and only those.
TEST_F(LoadSaveFiles, ASaveRemovesTheTemporaryFilesOfWritersThatDied) {
  Put(Save() + "game.sav", "OLD SAVE");
  const std::string big(100000, 'n');
  for (const rlim_t cut : {rlim_t(1), rlim_t(4096), rlim_t(65536)}) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const struct rlimit limit = {cut, RLIM_INFINITY};
      setrlimit(RLIMIT_FSIZE, &limit);
      std::signal(SIGXFSZ, SIG_DFL);
      LoadSave::WriteFile("game.sav", big.data(), int(big.size()));
      _exit(0);  // not reached: the write past the limit ends the process
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
    // What this writer left; the one before it was removed by this one.
    EXPECT_EQ(OtherFiles(Save(), "game.sav"), 1) << cut;
  }
  EXPECT_EQ(Get(Save() + "game.sav"), "OLD SAVE");
  // Temporary files of this process and of a running one stay theirs, as do
  // names that only look alike.
  const std::string ours = ".other.sav." + std::to_string(getpid()) + ".7.tmp";
  const std::string running = ".other.sav.1.0.tmp";
  const std::string lookalike = ".notes.x.1.tmp";
  for (const std::string& name : {ours, running, lookalike}) Put(Save() + name, "kept");

  EXPECT_TRUE(LoadSave::WriteFile("game.sav", "NEW", 3));
  EXPECT_EQ(Get(Save() + "game.sav"), "NEW");
  EXPECT_EQ(OtherFiles(Save(), "game.sav"), 3);
  for (const std::string& name : {ours, running, lookalike}) EXPECT_EQ(Get(Save() + name), "kept") << name;
}

TEST_F(LoadSaveFiles, FoldersAreTestedAndRemovedWhole) {
  Put(Save() + "tree/a/b.txt", "b");
  EXPECT_TRUE(LoadSave::DirectoryExists((Save() + "tree").c_str()));
  EXPECT_FALSE(LoadSave::DirectoryExists((Save() + "tree/a/b.txt").c_str()));
  LoadSave::DeleteDirectory((Save() + "tree").c_str());
  EXPECT_FALSE(fs::exists(Save() + "tree"));
  LoadSave::DeleteDirectory(nullptr);
  EXPECT_FALSE(LoadSave::DirectoryExists(nullptr));
}

TEST_F(LoadSaveFiles, TheExecutableIsTheOneTheLauncherNamesElseThisProcess) {
  EXPECT_EQ(fs::path(LoadSave::GetExeName()).filename(), "test_io");
  LoadSave::SetExecutablePath("/opt/game/runner");
  EXPECT_EQ(LoadSave::GetExeName(), "/opt/game/runner");
  LoadSave::SetExecutablePath(nullptr);
  EXPECT_EQ(LoadSave::GetCurrentDir(), fs::current_path().string());
}

}  // namespace
