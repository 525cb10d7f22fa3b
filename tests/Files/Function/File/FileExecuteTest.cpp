// The game-change re-launch with a shell script in place of the runner: it
// records its arguments and KAZMER_* variables, then reports its start on the
// notify pipe (the launching process must end with 0) or fails with 71 (the
// game must go on). Each case launches from a forked copy of the test.
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "Files/Function/File/FileExecute.h"
#include "Files/IO/LoadSave.h"
#include "tests/Files/Function/File/FileTestSupport.h"

namespace {

namespace fs = std::filesystem;

constexpr int kGameWentOn = 5;

class FileExecute : public FileBuiltins {
 protected:
  void SetUp() override {
    FileBuiltins::SetUp();
    script_ = Bundle() + "fake-runner.sh";
    record_ = Bundle() + "launched.txt";
    std::ofstream(script_)
        << "#!/bin/sh\n"
           "{ echo \"$1|$2\"; env | grep '^KAZMER_' | sort; } > \"$RECORD\"\n"
           "if [ \"$MODE\" = ok ]; then eval \"printf x >&$KAZMER_EXEC_NOTIFY_PIPE\"; exit 0; fi\n"
           "exit 71\n";
    fs::permissions(script_, fs::perms::owner_all);
    LoadSave::SetExecutablePath(script_.c_str());
  }
  void TearDown() override {
    LoadSave::SetExecutablePath(nullptr);
    FileBuiltins::TearDown();
  }
  // The exit status of a forked copy that launches the game of `directory`
  // (-1 when it could not be made or did not exit).
  int LaunchFromCopy(const char* mode, const std::string& directory) {
    const pid_t copy = fork();
    // Without a copy the wait below would take any child of this process.
    EXPECT_GE(copy, 0) << std::strerror(errno);
    if (copy < 0) return -1;
    if (copy == 0) {
      setenv("MODE", mode, 1);
      setenv("RECORD", record_.c_str(), 1);
      ReLaunchWindow window;
      window.fullscreen = true;
      window.x = 10;
      window.y = 20;
      window.width = 640;
      window.height = 480;
      File_Execute(nullptr, "-level 3", directory.c_str(), window);
      _exit(kGameWentOn);
    }
    int status = 0;
    pid_t waited;
    while ((waited = waitpid(copy, &status, 0)) < 0 && errno == EINTR) {
    }
    return waited == copy && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string script_, record_;
};

TEST_F(FileExecute, TheNewGameReportsItsStartAndThisProcessEnds) {
  EXPECT_EQ(LaunchFromCopy("ok", "sub/../other"), 0);
  const std::string seen = LoadSaveFolders::Get(record_);
  EXPECT_NE(seen.find("-game|" + Bundle() + "other/game.ios\n"), std::string::npos) << seen;
  for (const char* line : {"KAZMER_EXEC_NOTIFY_PIPE=", "KAZMER_INITIAL_LAUNCH_PARAMETERS=-level 3\n",
                           "KAZMER_INITIAL_WINDOW_FS=1\n", "KAZMER_INITIAL_WINDOW_FS_BORDERLESS=0\n",
                           "KAZMER_INITIAL_WINDOW_HEIGHT=480\n", "KAZMER_INITIAL_WINDOW_WIDTH=640\n",
                           "KAZMER_INITIAL_WINDOW_X=10\n", "KAZMER_INITIAL_WINDOW_Y=20\n"}) {
    EXPECT_NE(seen.find(line), std::string::npos) << line;
  }
}

TEST_F(FileExecute, AFailedStartLetsTheGameGoOn) {
  EXPECT_EQ(LaunchFromCopy("fail", "other"), kGameWentOn);
  EXPECT_TRUE(fs::exists(record_));
  // A game path of 2048 bytes or more is refused before anything starts.
  fs::remove(record_);
  EXPECT_EQ(LaunchFromCopy("ok", std::string(2100, 'd')), kGameWentOn);
  EXPECT_FALSE(fs::exists(record_));
}

}  // namespace
