// The library's log and platform services. The log reads its settings once
// per process, so each case runs in a child process of its own (gtest's
// "threadsafe" death-test style starts the test program afresh) and reports
// on its error stream what it wrote where.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "Files/Multiplayer/Session/RollbackLog.h"
#include "Files/Multiplayer/Session/RollbackPlatform.h"

namespace {

using namespace rollback_session;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  std::string out = text.str();
  for (char& c : out) {
    if (c == '\n') c = '|';
  }
  return out;
}

void SetOrUnset(const char* name, const char* value) {
  if (value != nullptr) {
    setenv(name, value, 1);
  } else {
    unsetenv(name);
  }
}

struct LogRow {
  const char* log;
  const char* log_file;
  const char* expected;  // what the child reports, as a regular expression
};

// In the child: log two lines from a scratch folder with the standard output
// sent to a file, then report both outputs (line ends shown as '|').
void LogTwoLines(const LogRow& row) {
  SetOrUnset("zelp_log", row.log);
  SetOrUnset("zelp_log_file", row.log_file);
  char folder[] = "/tmp/rollback_log_XXXXXX";
  if (mkdtemp(folder) == nullptr || chdir(folder) != 0) _exit(2);
  std::fflush(stdout);
  const int saved = dup(1);
  const int out = open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  dup2(out, 1);
  Log("first %d\n", 1);
  Log("second\n");
  std::fflush(stdout);
  dup2(saved, 1);
  const std::string file = "log-" + std::to_string(getpid()) + ".log";
  std::fprintf(stderr, "stdout=[%s] file=[%s] exists=%d\n", ReadAll("stdout.txt").c_str(),
               ReadAll(file).c_str(), std::filesystem::exists(file) ? 1 : 0);
  std::filesystem::remove_all(folder);
  _exit(0);
}

// Children started afresh for the scope, the suite's style again afterwards.
class FreshChildren {
 public:
  FreshChildren() : _style(GTEST_FLAG_GET(death_test_style)) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
  }
  ~FreshChildren() { GTEST_FLAG_SET(death_test_style, _style); }

 private:
  std::string _style;
};

TEST(RollbackLogProcess, SettingsDecideWhetherAndWhereLinesGo) {
  FreshChildren fresh;
  const char* both = "\\[0\\.000 : first 1\\|[0-9]+\\.[0-9]{3} : second\\|\\]";
  const std::string on_stdout = std::string("stdout=") + both + " file=\\[\\] exists=0";
  const std::string in_file = std::string("stdout=\\[\\] file=") + both + " exists=1";
  const std::string off = "stdout=\\[\\] file=\\[\\] exists=0";
  const LogRow rows[] = {
      {"TRUE", nullptr, on_stdout.c_str()}, {"true", "false", on_stdout.c_str()},
      {"1", nullptr, off.c_str()},          {nullptr, "true", off.c_str()},
      {"yes", "true", off.c_str()},         {"True", "TRUE", in_file.c_str()},
  };
  for (const LogRow& row : rows) {
    SCOPED_TRACE(testing::Message() << "zelp_log=" << (row.log ? row.log : "(unset)")
                                    << " zelp_log_file=" << (row.log_file ? row.log_file : "(unset)"));
    EXPECT_EXIT(LogTwoLines(row), testing::ExitedWithCode(0), row.expected);
  }
}

// In the child: the first clock reading and two settings.
void FirstClockAndSettings() {
  setenv("rollback_test_int", "12ab", 1);
  unsetenv("rollback_test_unset");
  std::fprintf(stderr, "time=%u int=%d unset=%d bool=%d\n", RollbackPlatform::GetCurrentTimeMS(),
               RollbackPlatform::GetConfigInt("rollback_test_int"),
               RollbackPlatform::GetConfigInt("rollback_test_unset"),
               RollbackPlatform::GetConfigBool("rollback_test_unset") ? 1 : 0);
  _exit(0);
}

TEST(RollbackLogProcess, TheClockStartsAtZeroAndSettingsReadAsNumbers) {
  FreshChildren fresh;
  EXPECT_EXIT(FirstClockAndSettings(), testing::ExitedWithCode(0), "time=0 int=12 unset=0 bool=0");
}

// A clock that moves only when told to.
class SteppedClock : public IRollbackClock {
 public:
  timespec Now() override { return now; }
  timespec now{100, 900000000};
};

TEST(RollbackPlatform, TheClockCountsMillisecondsFromItsFirstReading) {
  SteppedClock clock;
  RollbackPlatform::SetClock(&clock);
  EXPECT_EQ(RollbackPlatform::GetCurrentTimeMS(), 0u);
  // Seconds and nanoseconds are subtracted apart, the nanoseconds' part
  // truncated towards zero: 1.999999999 s later reads as 2000.
  const struct {
    timespec at;
    uint32_t ms;
  } cases[] = {{{100, 900999999}, 0u},
               {{101, 100000000}, 200u},
               {{102, 899999999}, 2000u},
               {{160, 900000000}, 60000u}};
  for (const auto& c : cases) {
    clock.now = c.at;
    EXPECT_EQ(RollbackPlatform::GetCurrentTimeMS(), c.ms) << c.at.tv_sec << "." << c.at.tv_nsec;
  }
  RollbackPlatform::SetClock(nullptr);
}

TEST(RollbackPlatform, WithoutADebuggerABreakIsLoggedAndTheProgramGoesOn) {
  ASSERT_FALSE(RollbackPlatform::DebuggerAttached());
  EXPECT_EQ(RollbackPlatform::DebugBreak(), 0);  // no trap: we are still here
  int calls = 0;
  RollbackPlatform::SetDebugBreakHook([&] { calls += 1; });
  RollbackPlatform::DebugBreak();
  RollbackPlatform::SetDebugBreakHook(nullptr);
  EXPECT_EQ(calls, 1);
}

}  // namespace
