// Collects the library's log lines while alive (whether the log is on or
// not), for cases that check what an operation logs.
#pragma once

#include <string>
#include <vector>

#include "Files/Multiplayer/Session/RollbackLog.h"

namespace rollback_test {

class LogCapture {
 public:
  LogCapture() {
    rollback_session::SetLogObserver([this](const std::string& line) { _lines.push_back(line); });
  }
  ~LogCapture() { rollback_session::SetLogObserver(nullptr); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<std::string>& Lines() const { return _lines; }
  std::string All() const {
    std::string all;
    for (const std::string& line : _lines) all += line;
    return all;
  }
  void Clear() { _lines.clear(); }

 private:
  std::vector<std::string> _lines;
};

}  // namespace rollback_test
