// A child program for the cases between processes: standard input and
// output on pipes, its output read line by line with time-outs.
#pragma once

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

extern char** environ;

namespace rollback_test {

inline uint64_t MonotonicMs() {
  timespec now = {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return uint64_t(now.tv_sec) * 1000u + uint64_t(now.tv_nsec) / 1000000u;
}

// A child program with its standard input and output on pipes; its output
// read line by line.
class Child {
 public:
  explicit Child(std::vector<std::string> words) {
    int in[2];
    int out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    if (posix_spawn(&_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) _pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    _in = in[1];
    _out = out[0];
  }
  ~Child() {
    if (_in >= 0) close(_in);
    if (_pid > 0 && !_reaped) {
      kill(_pid, SIGKILL);
      waitpid(_pid, nullptr, 0);
    }
    if (_out >= 0) close(_out);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // The next line within `timeout_ms`; false at a time-out or the end.
  bool ReadLine(std::string& line, int timeout_ms) {
    const uint64_t until = MonotonicMs() + uint64_t(timeout_ms);
    for (;;) {
      const size_t end = _buffer.find('\n');
      if (end != std::string::npos) {
        line = _buffer.substr(0, end);
        _buffer.erase(0, end + 1);
        lines.push_back(line);
        return true;
      }
      const uint64_t now = MonotonicMs();
      if (now >= until) return false;
      pollfd waiting = {_out, POLLIN, 0};
      if (poll(&waiting, 1, int(until - now)) <= 0) return false;
      char chunk[512];
      const ssize_t got = read(_out, chunk, sizeof chunk);
      if (got <= 0) return false;
      _buffer.append(chunk, size_t(got));
    }
  }
  // Reads until `wanted` comes (true) or the time runs out.
  bool WaitFor(const std::string& wanted, int timeout_ms) {
    const uint64_t until = MonotonicMs() + uint64_t(timeout_ms);
    std::string line;
    while (MonotonicMs() < until) {
      if (!ReadLine(line, int(until - MonotonicMs()))) return false;
      if (line == wanted) return true;
    }
    return false;
  }
  // Ends the program at once, as a crash would.
  void Kill() {
    if (_pid > 0 && !_reaped) {
      kill(_pid, SIGKILL);
      waitpid(_pid, nullptr, 0);
      _reaped = true;
    }
  }
  void Send(const std::string& text) {
    if (write(_in, text.data(), text.size()) != ssize_t(text.size())) return;
  }
  // Closes the input, waits for the end: the exit status, or -1.
  int Finish(int timeout_ms) {
    std::string line;
    while (ReadLine(line, timeout_ms)) {
    }
    int status = 0;
    if (waitpid(_pid, &status, 0) != _pid) return -1;
    _reaped = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  bool Started() const { return _pid > 0; }
  std::string All() const {
    std::string all;
    for (const std::string& l : lines) all += l + "\n";
    return all;
  }

  std::vector<std::string> lines;

 private:
  pid_t _pid = -1;
  int _in = -1;
  int _out = -1;
  bool _reaped = false;
  std::string _buffer;
};

}  // namespace rollback_test
