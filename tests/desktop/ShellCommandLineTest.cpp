/*
 * Checks how the shell turns its arguments, game path and console file names into the single
 * command line that start-up parses. One test compares exact text, one sends a line through the
 * real parser and reads the resulting globals, and one covers launch parameters taken from the
 * environment.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Runner/CommandLine.h"
#include "desktop/ShellCommandLine.h"

namespace {

TEST(ShellCommandLine, BuildsTheLineStartUpReads) {
  struct Case {
    const char* what;
    ShellCommandLineParts parts;
    std::string line;
  };
  const std::vector<Case> cases = {
      {"packaged, no arguments", {{}, true, "/games/a/game.ios"}, "-game \"/games/a/game.ios\" "},
      {"console names quoted the same way",
       {{}, true, "/g/game.ios", "/tmp/debug.txt", "/tmp/out.txt"},
       "-game \"/g/game.ios\" -debugoutput \"/tmp/debug.txt\" -output \"/tmp/out.txt\" "},
      {"arguments first, each followed by a blank",
       {{"-headless", "-runTest"}, true, "/g/game.ios"},
       "\"-headless\" \"-runTest\" -game \"/g/game.ios\" "},
      {"not packaged: no game option",
       {{"-game", "/x.ios"}, false, "/x.ios", "/tmp/d.txt"},
       "\"-game\" \"/x.ios\" "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Shell_RunnerCommandLine(c.parts), c.line);
  }
}

TEST(ShellCommandLine, OddPathsAndLongLinesComeBackWhole) {
  // Quotes, a backslash and a blank in one path: the quoting must be undone exactly by
  // ProcessCommandLine.
  const std::string odd = "/tmp/my \"games\"\\ dir/game.ios";
  const std::string longName = "/tmp/" + std::string(9000, 'n') + ".txt";
  // The parts hold a bare pointer to the long name, so longName has to outlive them.
  ShellCommandLineParts parts{{"-noaudio"}, true, odd, longName.c_str()};
  const std::string line = Shell_RunnerCommandLine(parts);
  EXPECT_GT(line.size(), 9000u);  // no fixed buffer cuts it
  // The parser writes to globals, so they are reset before the parse and again at the end for
  // later tests.
  CommandLine_ResetAll();
  ProcessCommandLine(line.c_str());
  EXPECT_TRUE(g_bHasGameName);
  EXPECT_EQ(g_CmdGameName, odd);
  ASSERT_NE(g_DebugConsoleOutputFileName, nullptr);
  EXPECT_EQ(std::string(g_DebugConsoleOutputFileName), longName);
  CommandLine_ResetAll();
}

TEST(ShellCommandLine, LaunchParametersAreAppendedOnceAndLeaveTheEnvironment) {
  std::string line = "-game \"/g/game.ios\" ";
  unsetenv("KAZMER_INITIAL_LAUNCH_PARAMETERS");
  EXPECT_FALSE(Shell_AppendLaunchParameters(line));
  EXPECT_EQ(line, "-game \"/g/game.ios\" ");

  setenv("KAZMER_INITIAL_LAUNCH_PARAMETERS", "-debug", 1);
  EXPECT_TRUE(Shell_AppendLaunchParameters(line));
  // Two blanks: the one that already ended the line and one put before the parameters.
  EXPECT_EQ(line, "-game \"/g/game.ios\"  -debug");
  EXPECT_EQ(std::getenv("KAZMER_INITIAL_LAUNCH_PARAMETERS"), nullptr);
  // The variable was removed by the first call, so a second finds nothing to append.
  EXPECT_FALSE(Shell_AppendLaunchParameters(line));
}

}  // namespace
