/*
 * Sets the global console switches, writes lines through the console objects, and compares what
 * arrives at standard output, standard error, a text file or a function hook. The switches are
 * process-wide, so the fixture puts them back and deletes its two files around each test; within a
 * test the switches are set first, then lines are written, then the results are read back. The
 * last but one test redirects stdout itself to a file and lets two threads write at once.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Files/Base/Console.h"

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// Puts every console switch back as it was and gives each test its own files.
class ConsoleTest : public testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running side by side off each other's files. The files
    // are removed here as well as in TearDown, because the console appends and leftovers of an
    // aborted run would show up in the comparison.
    const std::string base = testing::TempDir() + "console_" + std::to_string(getpid()) + "_";
    m_debugFile = base + "debug.txt";
    m_outputFile = base + "output.txt";
    std::remove(m_debugFile.c_str());
    std::remove(m_outputFile.c_str());
    ResetInitConsole();
  }
  void TearDown() override {
    g_fInhibitDefaultOutput = false;
    g_DebugConsoleOutput = false;
    // The name pointers refer to the text of m_debugFile and m_outputFile, so they must be cleared
    // before the fixture and its strings are destroyed.
    g_DebugConsoleOutputFileName = nullptr;
    g_ConsoleOutput = false;
    g_ConsoleOutputFileName = nullptr;
    g_pOutputFunc = nullptr;
    // One test switches the init console over, and the same test expects it to start out dropping
    // lines.
    ResetInitConsole();
    std::remove(m_debugFile.c_str());
    std::remove(m_outputFile.c_str());
  }

  std::string m_debugFile;
  std::string m_outputFile;
};

TEST_F(ConsoleTest, DebugAndReleaseConsolesAreOneDebugConsole) {
  EXPECT_EQ(dbg_csol, rel_csol);
  auto* console = dynamic_cast<TConsole*>(dbg_csol);
  ASSERT_NE(console, nullptr);
  EXPECT_TRUE(console->IsDebug());
  EXPECT_TRUE(dbg_csol->Create(L"Debug output window", false));
}

TEST_F(ConsoleTest, WritesFormattedLinesToStandardOutput) {
  testing::internal::CaptureStdout();
  dbg_csol->Output("Process Chunk: %s   %u\n", "GEN8", 42u);
  rel_csol->Output("%d%%\n", 100);
  // A null format prints nothing: the expected text below ends with the line before it.
  dbg_csol->Output(nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Process Chunk: GEN8   42\n100%\n");
}

TEST_F(ConsoleTest, DebugOutputFileCollectsEveryLine) {
  g_DebugConsoleOutput = true;
  g_DebugConsoleOutputFileName = m_debugFile.c_str();
  {
    // The inner scope closes this stream, so its line is on disk before the console appends to the
    // same file.
    std::ofstream existing(m_debugFile);
    existing << "earlier run\n";
  }
  testing::internal::CaptureStdout();
  dbg_csol->Output("first %d\n", 1);
  dbg_csol->Output("second\n");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "first 1\nsecond\n");
  EXPECT_EQ(ReadFile(m_debugFile), "earlier run\nfirst 1\nsecond\n") << "lines are appended";
}

TEST_F(ConsoleTest, OutputFileAloneWritesNothingForTheDebugConsole) {
  g_ConsoleOutput = true;
  g_ConsoleOutputFileName = m_outputFile.c_str();
  testing::internal::CaptureStdout();
  dbg_csol->Output("line\n");
  testing::internal::GetCapturedStdout();
  // The debug console ignores g_ConsoleOutput, so the file is not even created.
  EXPECT_FALSE(std::ifstream(m_outputFile).good());
}

TEST_F(ConsoleTest, ANonDebugConsoleUsesTheOutputFile) {
  // Built with false, this console is not a debug one. Both files are switched on below, and the
  // line must land in the output file alone.
  TConsole releaseOnly(false);
  g_ConsoleOutput = true;
  g_ConsoleOutputFileName = m_outputFile.c_str();
  g_DebugConsoleOutput = true;
  g_DebugConsoleOutputFileName = m_debugFile.c_str();
  testing::internal::CaptureStdout();
  releaseOnly.Output("plain\n");
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(ReadFile(m_outputFile), "plain\n");
  EXPECT_FALSE(std::ifstream(m_debugFile).good());
}

TEST_F(ConsoleTest, AnUnopenableFileIsSkipped) {
  g_DebugConsoleOutput = true;
  g_DebugConsoleOutputFileName = "/nonexistent-folder/console.txt";
  testing::internal::CaptureStdout();
  dbg_csol->Output("still printed\n");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "still printed\n");
}

TEST_F(ConsoleTest, InitConsoleDropsLinesUntilSwitchedThenWritesLikeTheDebugConsole) {
  g_DebugConsoleOutput = true;
  g_DebugConsoleOutputFileName = m_debugFile.c_str();
  testing::internal::CaptureStdout();
  init_csol->Output("dropped %d\n", 1);
  CopyDebugConsoleToInitConsole();
  init_csol->Output("kept %d\n", 2);
  dbg_csol->Output("debug\n");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "kept 2\ndebug\n");
  EXPECT_EQ(ReadFile(m_debugFile), "kept 2\ndebug\n");
}

TEST_F(ConsoleTest, InhibitedOutputStillReachesTheHookAndFile) {
  // The hook is a plain function pointer, so its lambda cannot capture and needs a static to write
  // to. The static outlives the test, hence the clear for repeated runs.
  static std::vector<std::string> hooked;
  hooked.clear();
  g_pOutputFunc = [](const char* text) { hooked.emplace_back(text); };
  g_fInhibitDefaultOutput = true;
  g_DebugConsoleOutput = true;
  g_DebugConsoleOutputFileName = m_debugFile.c_str();
  testing::internal::CaptureStdout();
  dbg_csol->Output("quiet %s\n", "line");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(hooked, std::vector<std::string>{"quiet line\n"});
  EXPECT_EQ(ReadFile(m_debugFile), "quiet line\n");
}

TEST_F(ConsoleTest, LongLinesAreCutForTheSinksButNotForStandardOutput) {
  static std::string hooked;
  g_pOutputFunc = [](const char* text) { hooked = text; };
  const std::string longLine(5000, 'x');
  testing::internal::CaptureStdout();
  dbg_csol->Output("%s", longLine.c_str());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), longLine);
  // Of the 5000 characters the hook gets the first 4095, while standard output gets them all.
  EXPECT_EQ(hooked, std::string(4095, 'x'));
}

}  // namespace

namespace {

// Every line of the text is one of the two whole lines; counts them.
void ExpectOnlyWholeLines(const std::string& text, const std::string& a, const std::string& b, int each) {
  std::istringstream lines(text);
  std::string line;
  int countA = 0;
  int countB = 0;
  while (std::getline(lines, line)) {
    if (line == a) {
      ++countA;
    } else if (line == b) {
      ++countB;
    } else {
      ADD_FAILURE() << "mixed line: " << line.substr(0, 80);
      return;
    }
  }
  // Exact counts also catch lines that were lost or written twice, not just mixed ones.
  EXPECT_EQ(countA, each);
  EXPECT_EQ(countB, each);
}

TEST_F(ConsoleTest, LinesFromTwoThreadsNeverMix) {
  constexpr int kLines = 10000;
  const std::string a(300, 'a');
  const std::string b(300, 'b');
  g_DebugConsoleOutput = true;
  g_DebugConsoleOutputFileName = m_debugFile.c_str();
  // Standard output goes to a file for the while, written in pieces by stdio.
  const std::string stdoutFile = m_debugFile + ".stdout";
  // Text still buffered belongs to the old destination and has to leave before the stream is
  // redirected.
  std::fflush(stdout);
  // freopen closes the original descriptor; this duplicate is what lets stdout be put back
  // afterwards.
  const int saved = dup(fileno(stdout));
  ASSERT_NE(std::freopen(stdoutFile.c_str(), "w", stdout), nullptr);
  // A line is 301 bytes with its newline, so a 64-byte buffer forces several writes per line and
  // gives the threads a chance to interleave.
  std::setvbuf(stdout, nullptr, _IOFBF, 64);
  auto write = [](const std::string* text) {
    for (int i = 0; i < kLines; ++i) dbg_csol->Output("%s\n", text->c_str());
  };
  std::thread first(write, &a);
  std::thread second(write, &b);
  first.join();
  second.join();
  // The rest of the buffer must reach the file before dup2 points the descriptor back at the old
  // output.
  std::fflush(stdout);
  dup2(saved, fileno(stdout));
  close(saved);
  std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
  ExpectOnlyWholeLines(ReadFile(m_debugFile), a, b, kLines);
  ExpectOnlyWholeLines(ReadFile(stdoutFile), a, b, kLines);
  std::remove(stdoutFile.c_str());
}

TEST_F(ConsoleTest, TheSystemLogCopyGoesToStandardError) {
  g_OutputDebugOutput = true;
  testing::internal::CaptureStderr();
  dbg_csol->Output("to the log %d\n", 7);
  // TearDown does not reset this switch, so it is turned off here; the next line then proves that
  // nothing more is copied.
  g_OutputDebugOutput = false;
  dbg_csol->Output("not to the log\n");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "to the log 7\n");
}

}  // namespace
