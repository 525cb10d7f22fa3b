/*
 * Drives the global g_Profiler with a fake clock, so that elapsed times are exact numbers of
 * microseconds. Tests open a frame, push and pop calls, then look at the node tree, the binary
 * reply or the text dump. The fixture starts the profiler before each of its tests and cleans it
 * afterwards, since all of them share the one object. Asking for a reply after the frame has
 * closed empties the collection, so nodes must be inspected before that.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Files/Base/Profiler.h"
#include "tests/Platform/FakeClock.h"

namespace {

// Valid function ids are 0 to 9; the death test pushes 10 to cross the limit.
constexpr int kFunctions = 10;
constexpr int kScripts = 10;

struct Block {
  int32_t frames = 0;
  float frameMs = 0, stepMs = 0, betweenMs = 0;
  int32_t count = 0;
  struct Entry {
    uint32_t id, calls, time;
    int32_t child, sibling;
  };
  std::vector<Entry> entries;
  // Starts as a value other than the 0 that ends a node list, so a terminator that was never read
  // cannot pass for one.
  uint32_t end = 0xFFFFFFFF;
};

// Reads the reply as consecutive 4-byte fields. A frame count of 0 is the whole reply, and a node
// list with its terminator follows only when count is at least 2. Two nodes make 20 bytes of
// header, 2 * 20 of entries and 4 of terminator, 64 in all.
Block Decode(const std::vector<uint8_t>& bytes) {
  Block block;
  size_t at = 0;
  auto take = [&](void* out) {
    std::memcpy(out, bytes.data() + at, 4);
    at += 4;
  };
  take(&block.frames);
  if (block.frames == 0) return block;
  take(&block.frameMs);
  take(&block.stepMs);
  take(&block.betweenMs);
  take(&block.count);
  if (block.count >= 2) {
    for (int i = 0; i < block.count; ++i) {
      Block::Entry entry{};
      take(&entry.id);
      take(&entry.calls);
      take(&entry.time);
      take(&entry.child);
      take(&entry.sibling);
      block.entries.push_back(entry);
    }
    take(&block.end);
  }
  // Bytes left over would mean that the writer and this reader disagree about the layout.
  EXPECT_EQ(at, bytes.size());
  return block;
}

class Profiler : public ::testing::Test {
 protected:
  // With a step of 0 the clock moves only through Advance. Any other step makes each reading of
  // the clock cost time, which ProfilerOverhead uses.
  explicit Profiler(int64_t stepPerRead = 0) : m_clock(1000000, stepPerRead) {}
  void SetUp() override {
    Timing_Init();
    // No dump path is given here. Tests that want a file call Init again with one, and then
    // Enable.
    g_Profiler.Init(nullptr, 0, kFunctions, kScripts);
    g_Profiler.Enable(true);
  }
  void TearDown() override {
    g_Profiler.Clean();
    // Withdrawing the names lets the next test see unnamed calls as <?> again.
    Profiler_SetNames(nullptr);
  }
  // The clock advances only between Push and Pop, so the node gains exactly the given time.
  void Call(int kind, int id, int64_t microseconds) {
    g_Profiler.Push(kind, id);
    m_clock.Advance(microseconds);
    g_Profiler.Pop();
  }
  FakeClock m_clock;
};

TEST_F(Profiler, OneScriptTwiceUnderOneParentIsOneNodeWithTwoCalls) {
  g_Profiler.BeginFrame();
  g_Profiler.Push(PRF_SCRIPT, 1);
  Call(PRF_SCRIPT, 3, 100);
  Call(PRF_SCRIPT, 3, 50);
  g_Profiler.Pop();
  g_Profiler.EndFrame();
  const std::vector<CProfiler::Node>& nodes = g_Profiler.Nodes();
  ASSERT_EQ(nodes.size(), 3u);
  // The kind sits above bit 28 and the id below it: script 3 is 0x10000003, while function 3 would
  // be plain 3.
  EXPECT_EQ(nodes[2].key, (1u << 28) | 3u);
  EXPECT_EQ(nodes[2].calls, 2u);
  EXPECT_EQ(nodes[2].time, 150u);
  // A parent's time includes its children: script 1 spent nothing itself but shows 100 + 50.
  EXPECT_EQ(nodes[1].time, 150u);
  EXPECT_EQ(nodes[0].firstChild, 1);
  EXPECT_EQ(nodes[1].firstChild, 2);
}

TEST_F(Profiler, InterleavedCallsFindTheirOwnNodes) {
  // Calls alternate between siblings and repeat under other parents: every
  // call must land on the node of its own key and parent, never on the one
  // found last.
  struct Step {
    int parent;  // script id, -1 for the root
    int function;
  };
  const Step calls[] = {{-1, 1}, {-1, 2}, {-1, 1}, {3, 1}, {-1, 2}, {3, 2}, {3, 2}, {4, 1}, {-1, 3}, {-1, 1}};
  struct Expected {
    int parent;
    int function;
    uint64_t calls;
  };
  const Expected expected[] = {{-1, 1, 3}, {-1, 2, 2}, {-1, 3, 1}, {3, 1, 1}, {3, 2, 2}, {4, 1, 1}};
  for (int frame = 0; frame < 2; ++frame) {  // the second after a reset
    SCOPED_TRACE(frame);
    g_Profiler.BeginFrame();
    for (const Step& call : calls) {
      if (call.parent >= 0) g_Profiler.Push(PRF_SCRIPT, call.parent);
      Call(PRF_FUNCTION, call.function, 1);
      if (call.parent >= 0) g_Profiler.Pop();
    }
    g_Profiler.EndFrame();
    const std::vector<CProfiler::Node>& nodes = g_Profiler.Nodes();
    // Walks the sibling chain to its end even after a match, so that a second node with the same
    // key under one parent is caught. Gives -1 when there is none.
    auto child = [&](int parent, uint32_t key) {
      int found = -1;
      for (int at = nodes[size_t(parent)].firstChild; at >= 0; at = nodes[size_t(at)].nextSibling) {
        if (nodes[size_t(at)].key == key) {
          EXPECT_EQ(found, -1) << "two children with key " << key;
          found = at;
        }
      }
      return found;
    };
    ASSERT_EQ(nodes.size(), 1u + 3u + 2u + 3u);  // root, 3 under it, scripts 3 and 4, 3 under them
    for (const Expected& e : expected) {
      SCOPED_TRACE(testing::Message() << e.parent << "/" << e.function);
      // Index 0 is the root, so a negative parent needs no search.
      const int parent = e.parent < 0 ? 0 : child(0, (1u << 28) | uint32_t(e.parent));
      ASSERT_GE(parent, 0);
      const int node = child(parent, uint32_t(e.function));
      ASSERT_GE(node, 0);
      EXPECT_EQ(nodes[size_t(node)].calls, e.calls);
    }
    std::vector<uint8_t> bytes;
    g_Profiler.WriteProfileData(bytes);
    // Writing the reply leaves only the root, which is what makes the second round start from an
    // empty tree.
    EXPECT_EQ(g_Profiler.Nodes().size(), 1u);
  }
}

TEST_F(Profiler, AScriptUnderTwoParentsIsTwoNodesAndOneDumpLine) {
  const std::string path = ::testing::TempDir() + "profile_two_parents.txt";
  g_Profiler.Init(path.c_str(), 0, kFunctions, kScripts);
  g_Profiler.Enable(true);
  g_Profiler.BeginFrame();
  g_Profiler.Push(PRF_SCRIPT, 1);
  Call(PRF_SCRIPT, 3, 10);
  g_Profiler.Pop();
  g_Profiler.Push(PRF_SCRIPT, 2);
  Call(PRF_SCRIPT, 3, 20);
  g_Profiler.Pop();
  g_Profiler.EndFrame();
  // In order of first call the nodes are the root, script 1, script 3 under it, script 2, and
  // script 3 under that.
  ASSERT_EQ(g_Profiler.Nodes().size(), 5u);
  EXPECT_EQ(g_Profiler.Nodes()[2].key, g_Profiler.Nodes()[4].key);
  EXPECT_EQ(g_Profiler.Nodes()[1].nextSibling, 3);
  g_Profiler.ProfileDump();
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  // Script 3 has no name here: one merged line with both calls, 30 µs.
  size_t lines = 0;
  for (size_t at = text.str().find("<?>"); at != std::string::npos; at = text.str().find("<?>", at + 1))
    ++lines;
  EXPECT_EQ(lines, 3u);  // scripts 1, 2 and the merged 3
  // 30 µs over one frame is 0.030 ms per frame, and divided by two calls 0.015 ms per call.
  EXPECT_NE(text.str().find("0.030        0.015        2.000"), std::string::npos) << text.str();
  std::remove(path.c_str());
}

TEST_F(Profiler, ReplyBlockAfterOneFrameWithAStepIsRootAndStepNode) {
  g_Profiler.BeginFrame();
  g_Profiler.BeginStep();
  m_clock.Advance(700);
  g_Profiler.EndStep();
  m_clock.Advance(300);
  g_Profiler.EndFrame();
  std::vector<uint8_t> bytes;
  g_Profiler.WriteProfileData(bytes);
  const Block block = Decode(bytes);
  EXPECT_EQ(block.frames, 1);
  // The frame lasts 700 + 300 µs, of which the step covers only the first 700.
  EXPECT_FLOAT_EQ(block.frameMs, 1.0f);
  EXPECT_FLOAT_EQ(block.stepMs, 0.7f);
  ASSERT_EQ(block.count, 2);
  ASSERT_EQ(block.entries.size(), 2u);
  EXPECT_EQ(block.entries[0].id, 0u);
  // Links are positions in the entry list, and -1 means no link, since 0 is a valid position.
  EXPECT_EQ(block.entries[0].child, 1);
  EXPECT_EQ(block.entries[1].id, 600021u);
  EXPECT_EQ(block.entries[1].calls, 1u);
  EXPECT_EQ(block.entries[1].time, 700u);
  EXPECT_EQ(block.entries[1].child, -1);
  EXPECT_EQ(block.entries[1].sibling, -1);
  EXPECT_EQ(block.end, 0u);
  // The reply emptied the collection.
  bytes.clear();
  g_Profiler.WriteProfileData(bytes);
  EXPECT_EQ(bytes, std::vector<uint8_t>(4, 0));
}

TEST_F(Profiler, ReplyCasesByCollectionState) {
  struct Case {
    const char* what;
    bool frameOpen;
    bool anyNode;
    int32_t frames;
    int32_t count;
  };
  const Case cases[] = {
      {"inside an open frame: s32 0, collection kept", true, true, 0, 0},
      {"root only: n = 1, no node list", false, false, 1, 1},
      {"ids: built-in 4 and script 5 under the root", false, true, 1, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_Profiler.ResetData();
    g_Profiler.BeginFrame();
    if (c.anyNode) {
      Call(PRF_FUNCTION, 4, 5);
      Call(PRF_SCRIPT, 5, 5);
    }
    // Leaving the frame open makes the request arrive too early: the reply is the single 0 and the
    // nodes must survive it.
    if (!c.frameOpen) g_Profiler.EndFrame();
    std::vector<uint8_t> bytes;
    g_Profiler.WriteProfileData(bytes);
    const Block block = Decode(bytes);
    EXPECT_EQ(block.frames, c.frames);
    EXPECT_EQ(block.count, c.count);
    if (c.frameOpen) {
      EXPECT_EQ(g_Profiler.Nodes().size(), 3u);
      g_Profiler.EndFrame();
    }
    if (c.count == 3) {
      ASSERT_EQ(block.entries.size(), 3u);
      EXPECT_EQ(block.entries[1].id, 4u);
      // In the reply a script id is raised by 100000, while a function id goes out unchanged.
      EXPECT_EQ(block.entries[2].id, 100005u);
      EXPECT_EQ(block.entries[1].sibling, 2);
    }
  }
}

TEST_F(Profiler, DisabledOrPausedFramesCollectNothing) {
  g_Profiler.Pause(true);
  g_Profiler.BeginFrame();
  EXPECT_FALSE(g_bProfile);
  g_Profiler.EndFrame();
  g_Profiler.Pause(false);
  g_Profiler.Enable(false);
  g_Profiler.BeginFrame();
  EXPECT_FALSE(g_bProfile);
  g_Profiler.EndFrame();
  EXPECT_EQ(g_Profiler.FrameCount(), 0);
  // A profiler that was never started ignores every call.
  g_Profiler.Clean();
  g_Profiler.Push(PRF_SCRIPT, 1);
  g_Profiler.Pop();
  std::vector<uint8_t> bytes;
  g_Profiler.WriteProfileData(bytes);
  EXPECT_EQ(bytes, std::vector<uint8_t>(4, 0));
}

TEST(ProfilerDeath, BadPushesAndAnUnmatchedPopStop) {
  // In this style the child process runs the test again from its start, so Init is repeated there.
  // The pushes and the pop happen in children and leave the parent's profiler as it was.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  g_Profiler.Init(nullptr, 0, kFunctions, kScripts);
  EXPECT_DEATH(g_Profiler.Push(PRF_FUNCTION, kFunctions), "outside");
  EXPECT_DEATH(g_Profiler.Push(PRF_ENGINE, -1), "outside");
  EXPECT_DEATH(g_Profiler.Push(3, 0), "outside");
  EXPECT_DEATH(g_Profiler.Pop(), "pNode != NULL");
  g_Profiler.Clean();
}

class ProfilerOverhead : public Profiler {
 protected:
  ProfilerOverhead() : Profiler(10) {}
};

TEST_F(ProfilerOverhead, TimeSpentInPushIsSubtractedFromEnclosingIntervals) {
  g_Profiler.BeginFrame();
  g_Profiler.Push(PRF_SCRIPT, 1);  // reads +10, +20
  g_Profiler.Push(PRF_SCRIPT, 2);  // reads +30, +40
  g_Profiler.Pop();                // read +50
  g_Profiler.Pop();                // read +60
  const std::vector<CProfiler::Node>& nodes = g_Profiler.Nodes();
  ASSERT_EQ(nodes.size(), 3u);
  // The inner interval runs from the end of its Push at +40 to its Pop at +50.
  EXPECT_EQ(nodes[2].time, 10u);
  // 40 µs since the outer Push ended, less the 10 the inner Push took.
  EXPECT_EQ(nodes[1].time, 30u);
  // Each Push spends 10 µs between its two clock readings, and two were made.
  EXPECT_EQ(g_Profiler.Overhead(), 20);
}

std::string Pad(const std::string& text, size_t width) {
  return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

const char* GameName() { return "Cards"; }
int Platform() { return 6; }
// Only script 0 has a name, so script 7 must show as <?> in the dump.
const char* CodeName(int index) { return index == 0 ? "gml_Script_deal" : nullptr; }
const char* FunctionName(int index) { return index == 1 ? "draw_sprite" : nullptr; }

// Each frame spends 2000 + 1000 + 500 µs in the step and 500 outside it. Two frames therefore
// total 8 ms, averaging 4.00 ms per frame and 3.50 ms per step.
TEST_F(Profiler, DumpGolden) {
  const std::string path = ::testing::TempDir() + "profile_golden.txt";
  ProfilerNames names;
  names.gameName = GameName;
  names.platformCode = Platform;
  names.codeName = CodeName;
  names.functionName = FunctionName;
  Profiler_SetNames(&names);
  g_Profiler.Init(path.c_str(), 0, kFunctions, kScripts);
  g_Profiler.Enable(true);
  for (int frame = 0; frame < 2; ++frame) {
    g_Profiler.BeginFrame();
    g_Profiler.BeginStep();
    Call(PRF_SCRIPT, 0, 2000);
    Call(PRF_FUNCTION, 1, 1000);
    Call(PRF_SCRIPT, 7, 500);
    g_Profiler.EndStep();
    m_clock.Advance(500);
    g_Profiler.EndFrame();
  }
  // Interval 0: no dump during the game, only the one at its end.
  EXPECT_EQ(std::fopen(path.c_str(), "r"), nullptr);
  g_Profiler.ProfileDump();
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  const std::string expected =
      "Cards (Linux)\n\n" + Pad("Frame Count:", 30) + " 2\n" + Pad("Frame total ms:", 30) + " 8\n" +
      Pad("Average frame time(ms):", 30) + " 4.00\n" + Pad("Average step time(ms):", 30) + " 3.50\n\n" +
      Pad("CALL", 50) + " " + Pad("MS/FRAME", 12) + " " + Pad("MS/CALL", 12) + " CALLS/FRAME\n" +
      Pad("[DoAStep]", 50) + " 3.500        3.500        1.000\n" + Pad("gml_Script_deal", 50) +
      " 2.000        2.000        1.000\n" + Pad("draw_sprite", 50) + " 1.000        1.000        1.000\n" +
      Pad("<?>", 50) + " 0.500        0.500        1.000\n";
  EXPECT_EQ(text.str(), expected);
  std::remove(path.c_str());
}

TEST_F(Profiler, PeriodicDumpComesDueAfterTheInterval) {
  const std::string path = ::testing::TempDir() + "profile_periodic.txt";
  // A file left by an earlier run would satisfy the check below without any dump being made.
  std::remove(path.c_str());
  g_Profiler.Init(path.c_str(), 1, kFunctions, kScripts);
  g_Profiler.Enable(true);
  for (int frame = 0; frame < 3; ++frame) {
    g_Profiler.BeginFrame();
    // Three frames of 0.6 s make 1.8 s, enough for the interval of 1 to pass without any call to
    // ProfileDump.
    m_clock.Advance(600000);
    g_Profiler.EndFrame();
  }
  FILE* file = std::fopen(path.c_str(), "r");
  ASSERT_NE(file, nullptr);
  std::fclose(file);
  std::remove(path.c_str());
}

TEST(ProfilerNames, PlatformNamesAndTags) {
  EXPECT_STREQ(Profiler_PlatformName(6), "Linux");
  EXPECT_STREQ(Profiler_PlatformName(18), "Windows UWP");
  EXPECT_STREQ(Profiler_PlatformName(19), "?");
  EXPECT_STREQ(Profiler_TagName(ePRF_DoAStep), "DoAStep");
  EXPECT_STREQ(Profiler_TagName(ePRF_End_Frame), "End_Frame");
  EXPECT_EQ(ePRF_TagCount, 27);
}

}  // namespace
