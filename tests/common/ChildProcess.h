// A child program for the cases between processes: standard input and
// output on pipes, its output read line by line with time-outs. The pipes
// are close-on-exec, so a program started later never holds an earlier
// child's pipe open (its output would then not end with the child).
#pragma once

#include <fcntl.h>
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

namespace runner_test {

inline uint64_t MonotonicMs() {
  timespec now = {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return uint64_t(now.tv_sec) * 1000u + uint64_t(now.tv_nsec) / 1000000u;
}

// A child program with its standard input and output on pipes; its output
// read line by line, either a line at a time (ReadLine, WaitFor) or
// collected whole into `lines` (Pump, Wait).
class Child {
 public:
  enum class Errors { Inherited, ToOutput };

  explicit Child(std::vector<std::string> words, Errors errors = Errors::Inherited) {
    int in[2];
    int out[2];
    if (pipe2(in, O_CLOEXEC) != 0) return;
    if (pipe2(out, O_CLOEXEC) != 0) {
      close(in[0]);
      close(in[1]);
      return;
    }
    // dup2 onto 0, 1 (and 2) clears close-on-exec there; the originals close
    // at exec.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    if (errors == Errors::ToOutput) posix_spawn_file_actions_adddup2(&actions, out[1], 2);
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
  // Collects what the child wrote within `timeout_ms` into `lines` (whole
  // lines; the rest waits for its end of line). False once its output has
  // ended (then the last unfinished line is in `lines` too).
  bool Pump(int timeout_ms) {
    if (_ended) return false;
    pollfd waiting = {_out, POLLIN, 0};
    if (poll(&waiting, 1, timeout_ms) <= 0) return true;
    char chunk[4096];
    const ssize_t got = read(_out, chunk, sizeof chunk);
    if (got <= 0) {
      _ended = true;
      if (!_buffer.empty()) lines.push_back(_buffer);
      _buffer.clear();
      return false;
    }
    _buffer.append(chunk, size_t(got));
    for (size_t end = _buffer.find('\n'); end != std::string::npos; end = _buffer.find('\n')) {
      lines.push_back(_buffer.substr(0, end));
      _buffer.erase(0, end + 1);
    }
    return true;
  }
  // Pumps until the output ends and the child exits, at most `timeout_ms`:
  // the exit status, or -1 (a time-out, or a signal).
  int Wait(int timeout_ms) {
    const uint64_t until = MonotonicMs() + uint64_t(timeout_ms);
    while (!_ended) {
      const uint64_t now = MonotonicMs();
      if (now >= until) return -1;
      Pump(int(until - now));
    }
    if (_pid <= 0) return -1;
    if (!_reaped) {
      // The output ended: the child is exiting or has exited.
      while (waitpid(_pid, &_status, WNOHANG) == 0) {
        if (MonotonicMs() >= until) return -1;
        usleep(10000);
      }
      _reaped = true;
    }
    return WIFEXITED(_status) ? WEXITSTATUS(_status) : -1;
  }
  // The first collected line that begins with `prefix`, or "".
  std::string LineStarting(const std::string& prefix) const {
    for (const std::string& l : lines)
      if (l.compare(0, prefix.size(), prefix) == 0) return l;
    return "";
  }
  bool Has(const std::string& piece) const {
    for (const std::string& l : lines)
      if (l.find(piece) != std::string::npos) return true;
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
  bool _ended = false;
  int _status = 0;
  std::string _buffer;
};

}  // namespace runner_test
