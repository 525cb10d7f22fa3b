/*
 * Starts the program again as a child process and waits on a pipe to learn whether it took over.
 * The window state and launch parameters travel in the environment, so they are set before the
 * fork. Data on the pipe ends this process; end of file means the child is gone, and control
 * returns to the caller.
 */
#include "Files/Function/File/FileExecute.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Files/Base/Console.h"
#include "Files/Function/File/FileNames.h"
#include "Files/Graphics/WindowFunctions.h"
#include "Files/IO/LoadSave.h"

namespace {

constexpr size_t kMaxGamePath = 2048;
constexpr int kExecFailedStatus = 71;

void SetNumber(const char* name, int value) { setenv(name, std::to_string(value).c_str(), 1); }

}  // namespace

ReLaunchWindow File_CurrentWindow() {
  ReLaunchWindow window;
  window.fullscreen = GR_Window_Get_FullScreen();
  window.borderless = GR_Window_Get_Borderless_Fullscreen();
  window.x = GR_Window_Get_X();
  window.y = GR_Window_Get_Y();
  window.width = GR_Window_Get_Width();
  window.height = GR_Window_Get_Height();
  return window;
}

void File_Execute(const char*, const char* launchParameters, const char* directory,
                  const ReLaunchWindow& window) {
  // A longer path is refused rather than cut into the name of another game.
  const std::string joined = LoadSave::FilePrePend() + (directory != nullptr ? directory : "") + "/game.ios";
  // Measured before ReplaceDotDot runs; 2047 bytes still pass.
  if (joined.size() >= kMaxGamePath) {
    dbg_csol->Output("Unable to re-exec: game path too long\n");
    return;
  }
  const std::string gamePath = ReplaceDotDot(joined);

  setenv("KAZMER_INITIAL_WINDOW_FS", window.fullscreen ? "1" : "0", 1);
  setenv("KAZMER_INITIAL_WINDOW_FS_BORDERLESS", window.borderless ? "1" : "0", 1);
  SetNumber("KAZMER_INITIAL_WINDOW_X", window.x);
  SetNumber("KAZMER_INITIAL_WINDOW_Y", window.y);
  SetNumber("KAZMER_INITIAL_WINDOW_WIDTH", window.width);
  SetNumber("KAZMER_INITIAL_WINDOW_HEIGHT", window.height);
  setenv("KAZMER_INITIAL_LAUNCH_PARAMETERS", launchParameters != nullptr ? launchParameters : "", 1);

  int ends[2];
  if (pipe(ends) != 0) {
    dbg_csol->Output("pipe: %s\n", std::strerror(errno));
    return;
  }
  const std::string program = LoadSave::GetExeName();
  const pid_t child = fork();
  if (child < 0) {
    dbg_csol->Output("fork: %s\n", std::strerror(errno));
    close(ends[0]);
    close(ends[1]);
    return;
  }
  if (child == 0) {
    close(ends[0]);
    // Set in the child only, so this process's own environment does not gain it. The descriptor
    // stays open across exec, and its number is passed as text.
    SetNumber("KAZMER_EXEC_NOTIFY_PIPE", ends[1]);
    // Returns only on failure, so the lines after it are the error path.
    execl(program.c_str(), program.c_str(), "-game", gamePath.c_str(), static_cast<char*>(nullptr));
    dbg_csol->Output("Unable to re-exec: %s\n", std::strerror(errno));
    // Leaves without running the exit handlers and stream flushes copied from the parent.
    _exit(kExecFailedStatus);
  }
  // The parent must drop its own write end, or the read below would never see end of file after
  // the child dies.
  close(ends[1]);
  char news[16];
  ssize_t got = 0;
  do {
    // Blocks until the child writes or its end closes; a read interrupted by a signal is tried
    // again.
    got = read(ends[0], news, sizeof news);
  } while (got < 0 && errno == EINTR);
  // The new game has taken over: this one ends without its shutdown.
  if (got > 0) _exit(0);
  close(ends[0]);
  // The child failed before reporting; reap it rather than leave a zombie.
  waitpid(child, nullptr, 0);
}
