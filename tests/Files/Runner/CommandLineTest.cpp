/*
 * Feeds whole command lines to ProcessCommandLine and checks the argument vector it splits them
 * into and the process-wide switches it sets from them. These globals outlive a call, and some
 * keep their value through the next one, so the tests reset them around their work. The launch
 * helpers go the other way: they quote and join arguments into one text, which the tokeniser must
 * take apart into the same arguments.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Code/Collector.h"
#include "Files/Code/ErrorReport.h"
#include "Files/Code/VMExec.h"
#include "Files/Graphics/GraphicsPerf.h"
#include "Files/Networking/Sockets/qjSocket.h"  // g_DebugNetworkOutput
#include "Files/OpenGL/GLStates.h"              // g_bManualClear
#include "Files/Option/Option.h"
#include "Files/Runner/CommandLine.h"
#include "Files/Runner/LaunchCommandLine.h"
#include "Files/Sound/Audio_Interface.h"
#include "Platform/Timing.h"
#include "RunnerTestSupport.h"

namespace {

using Args = std::vector<std::string>;

struct TokenCase {
  const char* what;
  std::string text;
  Args args;
};

class Tokeniser : public ::testing::TestWithParam<TokenCase> {
 protected:
  void SetUp() override { runner_test::ResetAll(); }
  void TearDown() override { runner_test::ResetAll(); }
};

TEST_P(Tokeniser, SplitsTheCommandLine) {
  const TokenCase& c = GetParam();
  ProcessCommandLine(c.text.c_str());
  EXPECT_EQ(g_pArgV, c.args) << c.what;
  EXPECT_EQ(g_nArgC, int(c.args.size())) << c.what;
}

// A backslash escapes only inside quotes, and only before a quote or another backslash. In the
// last case it stands outside quotes, so it is kept as a byte; the quote after it then opens a
// quoted stretch whose space does not split, which gives the single token a\b c.
const TokenCase kTokenCases[] = {
    {"plain tokens", "-game a.ios -headless", {"-game", "a.ios", "-headless"}},
    {"quoted path with a space", "-game \"/tmp/my game/a.ios\"", {"-game", "/tmp/my game/a.ios"}},
    {"quotes inside a token", "ab\"c d\"e", {"abc de"}},
    {"empty quotes give one empty argument", "\"\"", {""}},
    {"spaces only give none", "    ", {}},
    {"control characters separate", "a\tb\r\nc", {"a", "b", "c"}},
    {"a byte from 0x80 splits and is dropped", "caf\xC3\xA9x", {"caf", "x"}},
    {"quoted, non-ASCII stays whole", "\"caf\xC3\xA9\"", {"caf\xC3\xA9"}},
    {"unclosed quote runs to the end", "\"a b", {"a b"}},
    {"option arguments stay in the vector", "-monitor span -x", {"-monitor", "span", "-x"}},
    {"empty text", "", {}},
    {"quoted backslash-quote is a quote", "\"we\\\"ird\" -x", {"we\"ird", "-x"}},
    {"quoted double backslash is one", "\"a\\\\b\\\\\"", {"a\\b\\"}},
    {"quoted lone backslash stays", "\"C:\\games\\a.ios\"", {"C:\\games\\a.ios"}},
    {"unquoted backslash is an ordinary byte", "a\\\"b c\"", {"a\\b c"}},
};

INSTANTIATE_TEST_SUITE_P(Table, Tokeniser, ::testing::ValuesIn(kTokenCases));

class Options : public ::testing::Test {
 protected:
  void SetUp() override { runner_test::ResetAll(); }
  void TearDown() override { runner_test::ResetAll(); }
};

TEST_F(Options, DebugCountsOnlyBeforeTheGameIsNamed) {
  ProcessCommandLine("-game a.ios -debug");
  EXPECT_FALSE(DebugMode);
  // Needed between the two orders: the game name of the first call would still count as named and
  // make the second call ignore "-debug".
  runner_test::ResetAll();
  ProcessCommandLine("-debug -game a.ios");
  EXPECT_TRUE(DebugMode);
  EXPECT_EQ(GraphicsPerf::ms_DisplayFlags, 0x40000002u);
  EXPECT_EQ(GraphicsPerf::ms_MinimisedFlags, 0x40000002u);
  // Every call starts from debug mode off; the game name stays named.
  ProcessCommandLine("-debug");
  EXPECT_FALSE(DebugMode);
}

TEST_F(Options, FlagsAndArgumentsOfEveryOption) {
  // "-profiledump" takes two arguments, a name and an interval. With the options in one line, one
  // that took too few or too many arguments would upset those after it.
  ProcessCommandLine(
      "-trace -vmtrace -ext -noerrors -oldexec -noaudio -inawindow -steam -intel -audiodebug -networkdebug "
      "-game g1 -game g2 -exit e.ios -record r.bin -playback p.bin -profiledump prof 250 -sleepmargin 4 "
      "-runTest -wallpaper -monitor 2 -headless");
  EXPECT_TRUE(g_fVMTrace);
  EXPECT_TRUE(g_fVMDebug);
  EXPECT_TRUE(g_bExtensionsDisabled);
  EXPECT_FALSE(option_displayerrors);
  EXPECT_FALSE(g_fVMUse);
  EXPECT_TRUE(g_fNoAudio);
  EXPECT_TRUE(g_bInAWindow);
  EXPECT_TRUE(g_bSteamWorkshop);
  EXPECT_TRUE(g_bManualClear);
  EXPECT_EQ(GraphicsPerf::ms_DisplayFlags, 0x40000010u);
  EXPECT_TRUE(g_bNetworkDebug);
  EXPECT_TRUE(g_DebugNetworkOutput);  // the sockets' switch, installed from the option
  EXPECT_EQ(g_CmdGameName, "g2");     // a repeated option replaces the earlier value
  EXPECT_EQ(g_ExitGameName, "e.ios");
  EXPECT_TRUE(g_bRecordInput);
  EXPECT_EQ(g_RecordFileName, "r.bin");
  EXPECT_TRUE(g_bPlaybackInput);
  EXPECT_EQ(g_PlaybackFileName, "p.bin");
  EXPECT_EQ(g_StepFileName, "p.bin");  // the step file both share: the later option's
  EXPECT_EQ(g_ProfileDumpFileName, "prof");
  EXPECT_EQ(g_ProfileDumpInterval, 250);
  EXPECT_EQ(Timing_GetSleepMargin(), 4);
  EXPECT_TRUE(g_bRunTest);
  EXPECT_TRUE(g_bWallpaperMode);
  EXPECT_EQ(g_WallpaperDisplayMode, 1);
  EXPECT_EQ(g_WallpaperMonitor, 2);
  EXPECT_TRUE(g_fHeadless);
  EXPECT_TRUE(g_fNoErrorWindow);
  EXPECT_TRUE(g_bWindowDisabled);
  EXPECT_FALSE(g_fDoGC);

  // The next call resets its own subset and keeps the rest.
  ProcessCommandLine("-x");
  EXPECT_FALSE(g_bExtensionsDisabled);
  EXPECT_TRUE(g_fVMUse);
  EXPECT_FALSE(g_fNoAudio);
  EXPECT_FALSE(g_bInAWindow);
  EXPECT_FALSE(g_bRecordInput);
  EXPECT_EQ(GraphicsPerf::ms_DisplayFlags, 0u);
  EXPECT_TRUE(g_fHeadless);
  EXPECT_EQ(g_CmdGameName, "g2");
  // The 4 from "-sleepmargin" is state of the timing code, so it is replaced before the test ends.
  Timing_SetSleepMargin(10);
}

TEST_F(Options, MonitorModes) {
  // A number selects mode 1 and that monitor, "span" mode 2 and "main" mode 0. With no argument
  // the result is the same as for monitor 0.
  const struct {
    const char* line;
    int mode;
    int monitor;
  } cases[] = {{"-monitor span", 2, 0}, {"-monitor main", 0, 0}, {"-monitor 3", 1, 3}, {"-monitor", 1, 0}};
  for (const auto& c : cases) {
    // Without this the last case, which expects monitor 0, would start from the 3 of the case
    // before it.
    runner_test::ResetAll();
    ProcessCommandLine(c.line);
    EXPECT_EQ(g_WallpaperDisplayMode, c.mode) << c.line;
    EXPECT_EQ(g_WallpaperMonitor, c.monitor) << c.line;
  }
}

TEST_F(Options, RecordedOptionsConsumeTheirArguments) {
  ProcessCommandLine(
      "-minidump -fullminidump -minidumpdir -debug -dir d -qjdebugpath q -software -vanillaGFX -multivb "
      "-novb "
      "-compresstextures -manualvsync -nodirectinput -nosteamrestart");
  EXPECT_FALSE(DebugMode);  // "-debug" was the folder of "-minidumpdir"
  EXPECT_EQ(g_RecordedOptions.minidumpDir, "-debug");
  EXPECT_EQ(g_RecordedOptions.dir, "d");
  EXPECT_EQ(g_RecordedOptions.debugPath, "q");
  EXPECT_TRUE(g_RecordedOptions.minidump && g_RecordedOptions.fullMinidump && g_RecordedOptions.software &&
              g_RecordedOptions.vanillaGFX && g_RecordedOptions.multivb && g_RecordedOptions.novb &&
              g_RecordedOptions.compressTextures && g_RecordedOptions.manualVsync &&
              g_RecordedOptions.noDirectInput && g_RecordedOptions.noSteamRestart);
  // Arguments that an option consumed stay in the vector: 13 options and 3 arguments make 16.
  EXPECT_EQ(g_nArgC, 16);
}

TEST_F(Options, LongTokensAndManyTokensAreKeptWhole) {
  const std::string longPath(5000, 'p');
  // The vector should hold "-game", the path and t0 to t299, 302 entries in all, with neither the
  // path nor the list cut at a fixed size.
  std::string line = "-game \"" + longPath + "\"";
  for (int i = 0; i < 300; ++i) line += " t" + std::to_string(i);
  ProcessCommandLine(line.c_str());
  EXPECT_EQ(g_CmdGameName, longPath);
  ASSERT_EQ(g_nArgC, 302);
  EXPECT_EQ(g_pArgV.back(), "t299");
}

TEST_F(Options, ConsoleOptions) {
  // Called on both sides because the options redirect init_csol, which would carry over into other
  // tests.
  ResetInitConsole();
  ProcessCommandLine("-outputdebugstring -output out.log -debugoutput dbg.log");
  EXPECT_TRUE(g_OutputDebugOutput);
  EXPECT_TRUE(g_ConsoleOutput);
  EXPECT_STREQ(g_ConsoleOutputFileName, "out.log");
  EXPECT_TRUE(g_DebugConsoleOutput);
  EXPECT_STREQ(g_DebugConsoleOutputFileName, "dbg.log");
  EXPECT_EQ(init_csol, dbg_csol);  // progress lines are written from now on
  ResetInitConsole();
}

TEST_F(Options, NullTextOnlyResets) {
  ProcessCommandLine("a b");
  ProcessCommandLine(nullptr);
  EXPECT_EQ(g_nArgC, 2);  // the vector is rebuilt only from a text
  // Unlike null, an empty text is a text: it rebuilds the vector with no entries.
  ProcessCommandLine("");
  EXPECT_EQ(g_nArgC, 0);
}

TEST(LaunchCommandLine, ArgumentsSurviveTheRoundTripThroughTheTokeniser) {
  const std::vector<std::string> paths = {
      "/tmp/a b/caf\xC3\xA9.ios",
      "",
      "/tmp/we\"ird.ios",
      "\"",
      "\"\"",
      "back\\slash",
      "ends in\\",
      "\\\"",
      "\\\\\"\\",
      "tab\there",
      "\"-headless",
  };
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    runner_test::ResetAll();
    const std::vector<std::string> args = {"-game", path, "-headless"};
    // The path stands between two options, so a quote left open would swallow "-headless", and a
    // split path would add entries to the vector.
    ProcessCommandLine(Launch_JoinArguments(args).c_str());
    EXPECT_EQ(g_pArgV, args);
    EXPECT_EQ(g_CmdGameName, path);
    EXPECT_TRUE(g_fHeadless);
  }
  EXPECT_TRUE(Launch_HasGameOption({"-game", "x"}));
  EXPECT_FALSE(Launch_HasGameOption({"-headless", "game"}));
  // These tests do not use the fixture, so the last path's settings are cleared by hand.
  runner_test::ResetAll();
}

TEST(LaunchCommandLine, PlainArgumentsKeepThePlainQuotedForm) {
  EXPECT_EQ("-game " + Launch_QuoteArgument("/home/me/my game/game.ios") + " ",
            "-game \"/home/me/my game/game.ios\" ");
  EXPECT_EQ(Launch_QuoteArgument(""), "\"\"");
  // The inner quote gets a backslash and the final backslash is doubled, so that the quote after
  // it still closes the argument.
  EXPECT_EQ(Launch_QuoteArgument("we\"ird\\"), "\"we\\\"ird\\\\\"");
  EXPECT_EQ(Launch_JoinArguments({"-game", "a b", "-headless"}), "\"-game\" \"a b\" \"-headless\"");
}

}  // namespace
