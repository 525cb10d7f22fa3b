/*
 * Checks what the debugger is told about a running game: console output, tags and profile in the
 * ping reply, error texts, the game structure and the debug information file. Some replies travel
 * through a connected client, others come directly from the writer functions. Output, tags and
 * error text are handed over once, so many checks ask twice and expect the second answer to be
 * empty. That state is global, and the fixture empties it around each test.
 */
#include <string>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Base/DebugCollectors.h"
#include "Files/Base/Profiler.h"
#include "Files/Code/ErrorReport.h"
#include "Files/Code/RefString.h"
#include "Files/Code/VM.h"
#include "Files/Code/VMDebuggerLink.h"
#include "Files/Debug/DebugReports.h"
#include "Files/Variable/VariableNames.h"
#include "tests/Files/Debug/DebugTestSupport.h"

namespace debug_test {
namespace {

using runner_test::DbgBytes;
using runner_test::DbgParse;
using runner_test::DbgReply;

class DebugReports : public DebugWorld {
 protected:
  void SetUp() override {
    DebugWorld::SetUp();
    Debug_FreeTags();
    Debug_ClearOutput();
    // Taking the message also clears it; the returned text is dropped on purpose.
    Debug_TakeErrorMessage();
    g_bSendDebuggerOutput = true;
    // Init reads the_numb and g_TotalCodeBlocks, so it comes after the base class has set up its
    // world.
    g_Profiler.Init(nullptr, 0, the_numb, g_TotalCodeBlocks);
  }
  void TearDown() override {
    g_Profiler.Clean();
    g_bSendDebuggerOutput = false;
    Debug_FreeTags();
    Debug_ClearOutput();
    // The link and the access record belong to the body of a test and are gone by now, so the
    // global pointers to them must be dropped.
    VM_SetDebuggerLink(nullptr);
    Debug_SetInfoAccess(nullptr);
    DebugWorld::TearDown();
  }
  static DbgReply Ask(runner_test::DebuggerClient& client, int command,
                      const DbgBytes& payload = DbgBytes()) {
    // One command, one reply. A failed send or receive marks the test as failed but does not stop
    // it, and the caller then gets whatever the reply holds.
    DbgReply reply;
    EXPECT_TRUE(client.Send(command, payload));
    EXPECT_TRUE(client.Receive(reply));
    return reply;
  }
  // One frame as the frame loop brackets it.
  static void Frame() {
    g_Profiler.BeginFrame();
    if (g_bProfile) g_Profiler.BeginStep();
    if (g_bProfile) g_Profiler.EndStep();
    g_Profiler.EndFrame();
  }
};

struct PingSeen {
  std::vector<std::pair<int, std::string>> tags;
  std::string output;
  int32_t frames = 0;
  int32_t nodes = 0;
  uint32_t stepCalls = 0;
  bool whole = false;
};

// Decodes a ping reply in wire order. Parts that no test looks at are still read, since their size
// decides where the next part begins.
PingSeen ReadPing(const DbgReply& reply) {
  PingSeen seen;
  DbgParse parse = reply.Payload();
  parse.U32();  // paused
  parse.U32();  // echo
  const uint32_t samples = parse.U32();
  for (uint32_t i = 0; i < samples; ++i) parse.F32();
  parse.S32();
  parse.U32();
  parse.U64();
  const uint16_t tags = parse.U16();
  for (uint16_t i = 0; i < tags; ++i) {
    const int kind = parse.U16();
    seen.tags.emplace_back(kind, parse.Str());
  }
  seen.output = parse.Str();
  seen.frames = parse.S32();
  // A frame count of zero ends the reply here. Otherwise three reals and a node count follow, and
  // with fewer than two nodes both the node records and the word after them are absent.
  if (seen.frames != 0) {
    parse.F32();
    parse.F32();
    parse.F32();
    seen.nodes = parse.S32();
    if (seen.nodes >= 2) {
      for (int32_t i = 0; i < seen.nodes; ++i) {
        const uint32_t id = parse.U32();
        const uint32_t calls = parse.U32();
        parse.U32();
        parse.S32();
        parse.S32();
        if (id == 600021) seen.stepCalls = calls;
      }
      parse.U32();
    }
  }
  // True when no read ran short and nothing is left over, so a wrong guess at the layout shows up
  // here first.
  seen.whole = !parse.failed && parse.Left() == 0;
  return seen;
}

TEST_F(DebugReports, APingCarriesOutputTagsAndTheProfileOnce) {
  auto client = Connected();
  Ask(*client, eDbgPing, DbgBytes().U32(1).S32(1));  // bit 0: collect
  EXPECT_TRUE(g_Profiler.Enabled());
  RValue text{};  // zeroed: QJCreateString frees what it held first
  QJCreateString(&text, "hello");
  // The message is recorded twice: as output with a line break added, and as a tag of kind 1
  // without one.
  RValue ignored = misc_game::CallAs("show_debug_message", nullptr, nullptr, {text});
  FREE_RValue(&ignored);
  // Each frame brackets one step, so the profile should report 60 frames and 60 step calls.
  for (int i = 0; i < 60; ++i) Frame();

  const PingSeen first = ReadPing(Ask(*client, eDbgPing, DbgBytes().U32(2).S32(1)));
  ASSERT_TRUE(first.whole);
  EXPECT_EQ(first.output, "hello\n");
  ASSERT_EQ(first.tags.size(), 1u);
  EXPECT_EQ(first.tags[0], std::make_pair(1, std::string("hello")));
  EXPECT_EQ(first.frames, 60);
  EXPECT_GE(first.nodes, 2);
  EXPECT_EQ(first.stepCalls, 60u);

  // Flags 0 switch collecting off. Everything gathered so far went out with the reply before, so
  // this one is empty.
  const PingSeen second = ReadPing(Ask(*client, eDbgPing, DbgBytes().U32(3).S32(0)));
  ASSERT_TRUE(second.whole);
  EXPECT_EQ(second.output, "");
  EXPECT_TRUE(second.tags.empty());
  EXPECT_EQ(second.frames, 0);
  EXPECT_FALSE(g_Profiler.Enabled());
}

TEST_F(DebugReports, OutputAndErrorStringsInTheReply) {
  // The length word includes the closing zero byte: "ab" is sent as 3 and even an empty string as
  // 1 followed by the zero. The cases run in this order, and the empty ones rely on nothing having
  // been buffered before them.
  struct Case {
    const char* what;
    void (*before)();
    void (*write)(DbgWriter&);
    std::vector<uint8_t> expected;
  } cases[] = {
      {"no output: the empty string", [] {}, Debug_WriteOutput, DbgBytes().U32(1).U8(0).bytes()},
      {"output then emptied", [] { Debug_BufferOutput("ab"); }, Debug_WriteOutput,
       DbgBytes().U32(3).Raw("ab", 2).U8(0).bytes()},
      {"no error text", [] {}, Debug_WriteErrorMessage, DbgBytes().U32(1).U8(0).bytes()},
      {"an error text", [] { Debug_SetErrorMessage("oops"); }, Debug_WriteErrorMessage,
       DbgBytes().Str("oops").bytes()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.before();
    EXPECT_EQ(Encoded(c.write), c.expected);
  }
  // Writing took the text out, so both writers are back to the empty string.
  EXPECT_EQ(Encoded(Debug_WriteOutput), DbgBytes().U32(1).U8(0).bytes());
  EXPECT_EQ(Encoded(Debug_WriteErrorMessage), DbgBytes().U32(1).U8(0).bytes());
}

// Global because the link holds plain function pointers, which cannot carry a captured variable.
std::vector<std::vector<uint8_t>> g_errorReplies;
bool AlwaysConnected() { return true; }
// Plays the part of the loop that holds the game at an error. It writes the message twice: the
// first reply must have the text and the second must be empty.
void HoldAtError() {
  g_errorReplies.push_back(Encoded(Debug_WriteErrorMessage));
  g_errorReplies.push_back(Encoded(Debug_WriteErrorMessage));
}

TEST_F(DebugReports, AnErrorWithADebuggerConnectedWaitsInItsLoopAndIsSentOnce) {
  VMDebuggerLink link;
  link.isConnected = AlwaysConnected;
  link.messageLoop = HoldAtError;
  VM_SetDebuggerLink(&link);
  g_errorReplies.clear();
  g_DebugStepType = 2;
  EXPECT_FALSE(ShowForm("boom", true));
  // Two replies mean that the loop was entered exactly once.
  ASSERT_EQ(g_errorReplies.size(), 2u);
  DbgParse first(g_errorReplies[0]);
  EXPECT_NE(first.Str().find("boom"), std::string::npos);
  EXPECT_EQ(g_errorReplies[1], DbgBytes().U32(1).U8(0).bytes());
  EXPECT_EQ(g_DebugStepType, -1);
  EXPECT_EQ(Debug_TakeErrorMessage(), "");
  g_DebugStepType = -1;
}

// Copies the bytes because a word may lie at an odd address. The caller must make sure that four
// bytes exist from that offset.
uint32_t Word(const std::vector<uint8_t>& bytes, size_t at) {
  uint32_t value = 0;
  std::memcpy(&value, bytes.data() + at, 4);
  return value;
}

TEST_F(DebugReports, StructureFramesItsSectionsAndFixesTheNameLimit) {
  // Registering two names guarantees that the instance variable table is not empty when the
  // structure is written.
  Id("structure_name_a");
  Id("structure_name_b");
  std::vector<uint8_t> reply;
  Debug_WriteGameStructure(reply);
  ASSERT_GE(reply.size(), 24u);
  EXPECT_EQ(Word(reply, 0), 0xBE11C0DEu);
  // The second word is the length of the whole reply, counting the marker and the length word
  // itself.
  EXPECT_EQ(Word(reply, 4), uint32_t(reply.size()));
  EXPECT_EQ(Word(reply, 8), 2u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(reply.data() + 12), 4), "_REV");
  EXPECT_EQ(Word(reply, 16), 21u);
  EXPECT_EQ(Word(reply, 20), 6u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(reply.data() + 24), 4), "EDOC");
  // No timelines: the reply ends with the tag and a zero count.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(reply.data() + reply.size() - 8), 4), "NLMT");
  EXPECT_EQ(Word(reply, reply.size() - 4), 0u);
  // Writing the structure sets the limit to 100000 above the number of names known at that moment;
  // with two names it would be 100002.
  EXPECT_EQ(g_DebugVarNamesInst_Max, 100000 + g_VarNamesInstance.m_count);
  EXPECT_GE(g_VarNamesInstance.m_count, 2);
}

TEST_F(DebugReports, DebugInformationFileReply) {
  std::vector<uint8_t> reply;
  // With no access record set the reply is a bare head: marker, length 12 and a zero word.
  Debug_WriteQJDebug(reply);
  EXPECT_EQ(reply, DbgBytes().U32(0xBE11C0DE).U32(12).U32(0).bytes());

  // Static so that the lambda can use it without capturing and still convert to a plain function
  // pointer.
  static std::vector<uint8_t> file = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  DebugInfoAccess access;
  access.file = [](uint32_t& size) -> const uint8_t* {
    size = uint32_t(file.size());
    return file.data();
  };
  Debug_SetInfoAccess(&access);
  auto client = Connected();
  ASSERT_TRUE(client->Send(eDbgDebugInfo));
  // No command word: the debugger reads the head as magic and total length.
  std::vector<uint8_t> head;
  ASSERT_TRUE(client->ReadExactly(head, 8, 5000));
  EXPECT_EQ(Word(head, 0), 0xBE11C0DEu);
  // The length covers the head as well: 8 bytes of head and 9 of file make 17.
  EXPECT_EQ(Word(head, 4), 17u);
  std::vector<uint8_t> rest;
  ASSERT_TRUE(client->ReadExactly(rest, 9, 5000));
  EXPECT_EQ(rest, file);
}

}  // namespace
}  // namespace debug_test
