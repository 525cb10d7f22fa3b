// Runs the runner program as a child process and collects its standard output
// and error. A game that starts runs until it is ended, so the child gets
// SIGTERM once a marker line has appeared (by default the main loop's
// announcement), as closing the window would end it.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>

namespace runner_test {

struct RunResult {
  int exitCode;  // -1 when the child did not exit normally
  std::string output;
  // CPU time (user and system) the whole child, every thread of it, used
  // from the moment the marker appeared until it was sent SIGTERM; 0 when it
  // never appeared.
  double cpuSecondsAfterMarker = 0;
};

// User plus system CPU time of a live process, from /proc/<pid>/stat: every
// thread it runs or has run, the software renderer's included; -1 when it
// cannot be read.
inline double ProcessCpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The command name in brackets may hold spaces; the fields after it are plain.
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  // After the name: state is field 3, utime field 14, stime field 15.
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::stoull(field);
    if (i == 15) stime = std::stoull(field);
  }
  return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

// `command` is run by /bin/sh with `exec` in front, so the child is the
// program itself. After `stopAfter` appears in the output (empty: never) the
// child's process group gets SIGTERM, `runSeconds` later (0: at once), or,
// when `until` is given, once it answers true (asked every tenth of a
// second); after `limitSeconds` it is killed.
inline RunResult RunProgram(const std::string& command, const std::string& stopAfter = "Entering main loop.",
                            int limitSeconds = 120, double runSeconds = 0,
                            const std::function<bool()>& until = nullptr) {
  RunResult result{-1, {}};
  // Callers start programs from several threads at once. The child of a
  // threaded process may only make async-signal-safe calls before exec (an
  // allocation could wait forever on a lock another thread held at the
  // fork), so the command line is built first; and the pipe is closed on
  // exec, so a program started by another thread does not keep this pipe's
  // write end open past this program's exit.
  const std::string line = "exec " + command;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return result;
  const pid_t pid = fork();
  if (pid == 0) {
    // Its own process group: a wrapper (xvfb-run) and what it started get the
    // signals together.
    setpgid(0, 0);
    dup2(fds[1], 1);
    dup2(fds[1], 2);
    execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  const auto start = std::chrono::steady_clock::now();
  bool stopped = false, killed = false, marked = false;
  std::chrono::steady_clock::time_point markedAt;
  double cpuAtMarker = 0;
  char buffer[4096];
  for (;;) {
    pollfd p{fds[0], POLLIN, 0};
    if (poll(&p, 1, 100) > 0) {
      const ssize_t n = read(fds[0], buffer, sizeof buffer);
      if (n <= 0) break;
      result.output.append(buffer, size_t(n));
    }
    if (!marked && !stopAfter.empty() && result.output.find(stopAfter) != std::string::npos) {
      marked = true;
      markedAt = std::chrono::steady_clock::now();
      cpuAtMarker = ProcessCpuSeconds(pid);
    }
    const auto due = [&] {
      if (until) return until();
      return std::chrono::steady_clock::now() - markedAt >= std::chrono::duration<double>(runSeconds);
    };
    if (marked && !stopped && due()) {
      const double cpu = ProcessCpuSeconds(pid);
      if (cpu >= 0 && cpuAtMarker >= 0) result.cpuSecondsAfterMarker = cpu - cpuAtMarker;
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

// Plays the game file headless on the offscreen driver with `program` (a
// runner), its save area under `dataDir`, until it ends or `seconds` pass.
inline RunResult PlayHeadless(const std::string& program, const std::string& game, const std::string& dataDir,
                              int seconds = 120) {
  return RunProgram("env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy XDG_DATA_HOME='" + dataDir + "' " +
                        program + " -game '" + game + "' -runTest -headless",
                    "", seconds);
}

}  // namespace runner_test
