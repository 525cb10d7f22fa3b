// The console log the overlay keeps: whole lines dropped from the front past
// the limit, every kind of line break, writers on several threads.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/DebugOverlay/ImGuiSetup.h"
#include "Files/DebugOverlay/OverlayLog.h"

namespace {

struct OverlayLog : ::testing::Test {
  OverlayLog() { OverlayLog_Clear(); }
  ~OverlayLog() override {
    OverlayLog_Clear();
    g_ImGuiTextBuffLimit = 10240;
  }
};

std::string Line(int number, size_t length) {
  std::string line = std::to_string(number);
  line.resize(length - 1, '.');
  return line + "\n";
}

TEST_F(OverlayLog, LongOutputKeepsTheLastWholeLinesFromALineStart) {
  std::string all;
  for (int i = 0; i < 200; ++i) {
    const std::string line = Line(i, 100);
    ImGui_OutputFunc(line.c_str());
    all += line;
  }
  const std::string kept = OverlayLog_Copy();
  EXPECT_EQ(kept.size(), 10200u);
  EXPECT_EQ(kept, all.substr(all.size() - 10200));
  EXPECT_EQ(kept.substr(0, 4), "98..");
}

TEST_F(OverlayLog, TextWithoutABreakKeepsGrowingUntilOneArrives) {
  const std::string chunk(4000, 'x');
  for (int i = 0; i < 4; ++i) ImGui_OutputFunc(chunk.c_str());
  EXPECT_EQ(OverlayLog_Copy().size(), 16000u);
  ImGui_OutputFunc("\nnext");
  EXPECT_EQ(OverlayLog_Copy(), "next");
}

TEST_F(OverlayLog, EachKindOfLineBreakCountsOnce) {
  struct Case {
    const char* text;
    size_t limit;
    size_t cut;
  };
  const Case cases[] = {
      {"aa\nbb\ncc", 5, 6},      // the first line start past 8 - 5
      {"aa\r\nbb\r\ncc", 5, 8},  // "\r\n" is one break, not an empty line
      {"aa\n\rbb\n\rcc", 5, 8},  // so is "\n\r"
      {"aa\rbb\rcc", 5, 6},      // a lone "\r" breaks
      {"aa\n\nbb", 5, 3},        // two "\n" are two breaks
      {"aa\r\rbb", 4, 3},        // two "\r" too
      {"short", 10, 0},          // within the limit: no cut
      {"abcdef", 3, 0},          // no break: no cut
      {"abc\n", 2, 4},           // the only line start is the end
      {"ab\r\n\r\nc", 3, 6},     // pairs are counted from the run's start
      {"ab\r\n\r\nc", 4, 4},    {"ab\n\r\n\rc", 5, 4},
  };
  for (const Case& c : cases) {
    const std::string text = c.text;
    EXPECT_EQ(OverlayLog_CutPoint(text.c_str(), text.size(), c.limit), c.cut) << c.text;
  }
}

TEST_F(OverlayLog, FourWritersLoseNoWholeLineAndNeverSplitOne) {
  g_ImGuiTextBuffLimit = 1 << 20;  // everything fits: every line must be there
  constexpr int kWriters = 4, kLines = 500;
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w)
    writers.emplace_back([w] {
      for (int i = 0; i < kLines; ++i)
        ImGui_OutputFunc(("w" + std::to_string(w) + ":" + std::to_string(i) + "\n").c_str());
    });
  for (std::thread& writer : writers) writer.join();
  const std::string kept = OverlayLog_Copy();
  int lines = 0;
  for (size_t start = 0; start < kept.size();) {
    const size_t end = kept.find('\n', start);
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(kept[start], 'w');
    ++lines;
    start = end + 1;
  }
  EXPECT_EQ(lines, kWriters * kLines);

  // And trimmed, under contention: still whole lines from a line start.
  OverlayLog_Clear();
  g_ImGuiTextBuffLimit = 1000;
  writers.clear();
  for (int w = 0; w < kWriters; ++w)
    writers.emplace_back([w] {
      for (int i = 0; i < kLines; ++i)
        ImGui_OutputFunc(("w" + std::to_string(w) + ":" + std::to_string(i) + "\n").c_str());
    });
  for (std::thread& writer : writers) writer.join();
  const std::string trimmed = OverlayLog_Copy();
  EXPECT_LE(trimmed.size(), 1000u);
  ASSERT_FALSE(trimmed.empty());
  EXPECT_EQ(trimmed.front(), 'w');
  EXPECT_EQ(trimmed.back(), '\n');
}

// The rule read plainly: breaks counted from the text's start, the first line
// that starts past L - limit kept.
std::string TrimmedPlainly(const std::string& text, size_t limit) {
  if (text.size() <= limit) return text;
  const size_t after = text.size() - limit;
  for (size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (c != '\n' && c != '\r') {
      ++i;
      continue;
    }
    i += (i + 1 < text.size() && text[i + 1] == (c == '\n' ? '\r' : '\n')) ? 2 : 1;
    if (i > after) return text.substr(i);
  }
  return text;
}

TEST_F(OverlayLog, ReadersSeeWhatTheRuleLeavesAfterEveryAppend) {
  g_ImGuiTextBuffLimit = 50;
  const char* const pieces[] = {"abcdefg", "\r\n", "\n\r", "\n", "\r", "xy\r", "\n\n", "0123456789012"};
  std::string model;
  unsigned seed = 12345;
  for (int i = 0; i < 3000; ++i) {
    seed = seed * 1103515245u + 12345u;
    const char* piece = pieces[(seed >> 16) % std::size(pieces)];
    ImGui_OutputFunc(piece);
    model = TrimmedPlainly(model + piece, 50);
    std::string seen;
    OverlayLog_Read([](const char* begin, const char* end,
                       void* user) { static_cast<std::string*>(user)->assign(begin, end); },
                    &seen);
    ASSERT_EQ(seen, model) << i;
  }
}

std::string s_earlierHookSaw;

TEST_F(OverlayLog, TheConsolesEarlierHookKeepsReceivingEveryText) {
  void (*const before)(const char*) = g_pOutputFunc;
  s_earlierHookSaw.clear();
  g_pOutputFunc = [](const char* text) { s_earlierHookSaw += text; };
  ImGui_InstallOutputHook();
  ImGui_InstallOutputHook();  // twice: still one of each
  g_pOutputFunc("one line\n");
  EXPECT_EQ(s_earlierHookSaw, "one line\n");
  EXPECT_EQ(OverlayLog_Copy(), "one line\n");
  // The overlay's hook back with nothing behind it, then the console as it was.
  g_pOutputFunc = nullptr;
  ImGui_InstallOutputHook();
  g_pOutputFunc = before;
}

TEST_F(OverlayLog, ClearEmptiesTheText) {
  ImGui_OutputFunc("line\n");
  OverlayLog_Clear();
  EXPECT_EQ(OverlayLog_Copy(), "");
  ImGui_OutputFunc(nullptr);
  EXPECT_EQ(OverlayLog_Copy(), "");
}

}  // namespace
