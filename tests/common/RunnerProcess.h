// Runs the runner program as a child process and collects its standard output
// and error. A game that starts runs until it is ended, so the child gets
// SIGTERM once a marker line has appeared (by default the main loop's
// announcement), as closing the window would end it.
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

namespace runner_test {

struct RunResult {
  int exitCode;  // -1 when the child did not exit normally
  std::string output;
};

// `command` is run by /bin/sh with `exec` in front, so the child is the
// program itself. After `stopAfter` appears in the output (empty: never) the
// child's process group gets SIGTERM; after `limitSeconds` it is killed.
inline RunResult RunProgram(const std::string& command, const std::string& stopAfter = "Entering main loop.",
                            int limitSeconds = 120) {
  RunResult result{-1, {}};
  int fds[2];
  if (pipe(fds) != 0) return result;
  const pid_t pid = fork();
  if (pid == 0) {
    // Its own process group: a wrapper (xvfb-run) and what it started get the
    // signals together.
    setpgid(0, 0);
    dup2(fds[1], 1);
    dup2(fds[1], 2);
    close(fds[0]);
    close(fds[1]);
    const std::string line = "exec " + command;
    execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  const auto start = std::chrono::steady_clock::now();
  bool stopped = false, killed = false;
  char buffer[4096];
  for (;;) {
    pollfd p{fds[0], POLLIN, 0};
    if (poll(&p, 1, 100) > 0) {
      const ssize_t n = read(fds[0], buffer, sizeof buffer);
      if (n <= 0) break;
      result.output.append(buffer, size_t(n));
    }
    if (!stopped && !stopAfter.empty() && result.output.find(stopAfter) != std::string::npos) {
      kill(-pid, SIGTERM);
      stopped = true;
    }
    if (!killed && std::chrono::steady_clock::now() - start > std::chrono::seconds(limitSeconds)) {
      kill(-pid, SIGKILL);
      killed = true;
    }
  }
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

}  // namespace runner_test
