/*
 * Feeds hand-assembled expression blocks to the debugger's watch and breakpoint commands and
 * checks what comes back. Block turns a small Program into the wire form, with the names and
 * offsets to be patched into its code. DebugWatches sends such blocks as watches, in process or
 * over a real connection, and reads the reply field by field. DebugBreakpoints builds on it: it
 * uses the same blocks as conditions, runs a small unit through the interpreter and counts the
 * stops. Breakpoints have to be written into the code before a run and cleared after it, and
 * forgotten before the unit that holds the code is freed.
 */
#include <string>
#include <vector>

#include "Files/Code/VM.h"
#include "Files/Code/VMConstants.h"
#include "Files/Code/VMVariables.h"
#include "Files/Debug/DebugExpression.h"
#include "Files/Debug/DebugReports.h"
#include "tests/Files/Code/VMTestSupport.h"
#include "tests/Files/Debug/DebugTestSupport.h"

namespace debug_test {
namespace {

using runner_test::DbgBytes;
using runner_test::DbgParse;
using vmtest::Program;

// The variable's number shares the operand word with these flags: 0 | kRefFlags is slot 0 for a
// local, while for a self variable the number is filled in later from the block's name list.
constexpr uint32_t kRefFlags = VM_REF_NO_INDEX | VM_REF_SCOPE_IN_WORD;

// A compiled-expression block as the debugger sends it.
struct Block {
  std::vector<uint8_t> code;
  struct Name {
    std::string name;
    std::vector<std::pair<uint32_t, uint32_t>> references;  // kind, offset (functions: offset only)
  };
  std::vector<Name> variables;
  std::vector<Name> functions;
  std::vector<std::string> texts;
  std::vector<uint32_t> textReferences;

  // The code is assembled in a throwaway unit and copied out, because the unit's buffer does not
  // outlive this constructor. convertBuffer is not called here, so the bytes are sent just as
  // Program laid them out.
  explicit Block(const Program& program) {
    CCode unit(0, false);
    program.Into(&unit);
    code.assign(unit.m_pVM->m_pBuffer, unit.m_pVM->m_pBuffer + unit.m_pVM->m_size);
  }
  // Adds one name with a single reference of kind 0, at a byte offset into the code. It returns
  // the block itself, so calls can be chained.
  Block& Variable(const std::string& name, uint32_t offset) {
    variables.push_back({name, {{0, offset}}});
    return *this;
  }
  Block& Function(const std::string& name, uint32_t offset) {
    functions.push_back({name, {{0, offset}}});
    return *this;
  }
  Block& Text(const std::string& text, uint32_t offset) {
    texts.push_back(text);
    textReferences.push_back(offset);
    return *this;
  }
  DbgBytes Bytes() const {
    DbgBytes out;
    // The expression's source text comes first in the block. Its content does not matter to these
    // tests, but it has to be there for the code length to be found behind it.
    out.Str("the source");
    out.U32(uint32_t(code.size())).Raw(code.data(), code.size());
    out.U32(uint32_t(variables.size()));
    for (const Name& n : variables) {
      out.Str(n.name).U32(uint32_t(n.references.size()));
      for (const auto& [kind, offset] : n.references) out.U32(kind).U32(offset);
    }
    out.U32(uint32_t(functions.size()));
    for (const Name& n : functions) {
      out.Str(n.name).U32(uint32_t(n.references.size()));
      for (const auto& reference : n.references) out.U32(reference.second);
    }
    out.U32(uint32_t(texts.size()));
    for (const std::string& text : texts) out.Str(text);
    // The texts and the places that use them are two lists, each with its own count. Text() adds
    // one entry to both, so the counts agree here.
    out.U32(uint32_t(textReferences.size()));
    for (uint32_t offset : textReferences) out.U32(offset);
    return out;
  }
};

// Runs watch requests against the dummy instance, which stands in as self while no game code is
// running. Tests give that instance a known watch_marker value and look for it in the reply.
class DebugWatches : public DebugWorld {
 protected:
  void SetUp() override {
    DebugWorld::SetUp();
    VM::Init();
    // Looked up for every test, after the base SetUp has set up the variable state again.
    m_marker = Id("watch_marker");
  }
  void TearDown() override {
    // The dummy instance goes while the world it was made in still stands; the base TearDown comes
    // last.
    Debug_FreeDummyInstance();
    VM::ResetBreakpoints();
    Debug_ForgetBreakpointConditions();
    VM_SetDebuggerLink(nullptr);
    g_pCurrentExec = nullptr;
    DebugWorld::TearDown();
  }

  // Command 10 in process: the reply payload.
  std::vector<uint8_t> Watches(const std::vector<std::pair<uint32_t, Block>>& watches,
                               bool* understood = nullptr) {
    // The request is a count and then, for each watch, its id and its block. It is given to
    // Debug_GetWatches without a packet header, since that function reads from the payload on.
    DbgBytes request;
    request.U32(uint32_t(watches.size()));
    for (const auto& [id, block] : watches) {
      request.U32(id);
      const DbgBytes bytes = block.Bytes();
      request.Raw(bytes.bytes().data(), bytes.bytes().size());
    }
    std::vector<uint8_t> reply;
    DbgWriter out(reply);
    DbgReader in(request.bytes().data(), request.bytes().size());
    const bool ok = Debug_GetWatches(in, out);
    // The reply is returned even when the request was not understood, so a test can look at the
    // part answered before the failure.
    if (understood != nullptr) *understood = ok;
    return reply;
  }

  static void SetMarker(CInstance* instance, int id, double value) {
    RValue number;
    RValue_SetReal(&number, value);
    Variable_SetValue_Direct(instance, id, ARRAY_INDEX_NO_INDEX, &number);
  }

  // self.watch_marker, its id left for the patch (offset 0: the push word).
  static Block MarkerBlock() { return Block(Program().PushVar(OWNER_SELF, kRefFlags).Ret()); }

  // Holds -1 until SetUp has looked the name up.
  int m_marker = -1;
};

// A reply is a count and then, for each watch, its id, the kind of value and the value. Watch 7
// would answer the number 1 if it ran, so a string in its place shows that the failed name stopped
// it beforehand. Watch 8 shows that the failure did not spoil the rest of the request.
TEST_F(DebugWatches, AnUnknownNameAnswersUnableWithoutRunningAndTheNextWatchRuns) {
  SetMarker(Debug_DummyInstance(), m_marker, 41);
  const std::vector<uint8_t> reply = Watches({
      {7, Block(Program().PushVarD(1).Ret()).Variable("no_such_variable_anywhere", 0)},
      {8, MarkerBlock().Variable("watch_marker", 0)},
  });
  DbgParse parse(reply);
  EXPECT_EQ(parse.U32(), 2u);
  EXPECT_EQ(parse.U32(), 7u);
  EXPECT_EQ(parse.U32(), uint32_t(VALUE_STRING));
  EXPECT_EQ(parse.Str(), kUnableToEvaluate);  // not 1: the code never ran
  EXPECT_EQ(parse.U32(), 8u);
  EXPECT_EQ(parse.U32(), uint32_t(VALUE_REAL));
  EXPECT_EQ(parse.F64(), 41.0);  // self is the dummy instance between steps
  // Nothing may follow the last watch: leftover bytes would mean that some field is longer than
  // the reader takes it to be.
  EXPECT_EQ(parse.Left(), 0u);
}

TEST_F(DebugWatches, BetweenStepsLocalsAreFreshForEveryWatch) {
  // Gives the evaluated code local slots, so that slot 0 exists. The count goes back to 0 at the
  // end, because the fixture does not reset it.
  g_nLocalVariables = 2;
  // local 0 = 5, then read it; a second watch reads local 0 only.
  const Block write(Program()
                        .PushVarD(5)
                        .PopVar(vmtest::V, vmtest::V, VM_SCOPE_LOCAL, 0 | kRefFlags)
                        .PushVar(VM_SCOPE_LOCAL, 0 | kRefFlags)
                        .Ret());
  const Block read(Program().PushVar(VM_SCOPE_LOCAL, 0 | kRefFlags).Ret());
  const std::vector<uint8_t> reply = Watches({{1, write}, {2, read}});
  DbgParse parse(reply);
  EXPECT_EQ(parse.U32(), 2u);
  EXPECT_EQ(parse.U32(), 1u);
  EXPECT_EQ(parse.U32(), uint32_t(VALUE_REAL));
  EXPECT_EQ(parse.F64(), 5.0);
  EXPECT_EQ(parse.U32(), 2u);
  // Only the kind is checked. A frame shared by both watches would answer the real number 5 here.
  EXPECT_NE(parse.U32(), uint32_t(VALUE_REAL));  // the first watch's local is gone
  g_nLocalVariables = 0;
}

TEST_F(DebugWatches, AnErrorAnswersUnableAndLeavesTheGamePausedAndSettingsAlone) {
  // These are set to known values so that the checks at the end can tell whether the evaluation
  // changed one of them and did not put it back.
  Run_Paused = true;
  g_fSuppressErrors = false;
  option_displayerrors = true;
  // Reading a variable of no instance raises.
  const std::vector<uint8_t> reply =
      Watches({{3, Block(Program().PushVar(OWNER_NOONE, kRefFlags).Ret()).Variable("watch_marker", 0)}});
  DbgParse parse(reply);
  EXPECT_EQ(parse.U32(), 1u);
  EXPECT_EQ(parse.U32(), 3u);
  EXPECT_EQ(parse.U32(), uint32_t(VALUE_STRING));
  EXPECT_EQ(parse.Str(), kUnableToEvaluate);
  EXPECT_TRUE(Run_Paused);
  EXPECT_FALSE(g_fSuppressErrors);
  EXPECT_TRUE(option_displayerrors);
  // The failed code must not stay behind as the running one, or later code would take it for its
  // caller.
  EXPECT_EQ(g_pCurrentExec, nullptr);
}

// A text's offset names the operand, not the instruction. With offset 4 the push word lies at 4 -
// 4 = 0, and both words are patched.
TEST_F(DebugWatches, TextsArePatchedInAndUnsetAfterwards) {
  // A constant-string push whose word becomes the debug-string push.
  const std::vector<uint8_t> reply =
      Watches({{4, Block(Program().PushS(0).Conv(vmtest::S, vmtest::V).Ret()).Text("hello", 4)}});
  DbgParse parse(reply);
  EXPECT_EQ(parse.U32(), 1u);
  EXPECT_EQ(parse.U32(), 4u);
  EXPECT_EQ(parse.U32(), uint32_t(VALUE_STRING));
  EXPECT_EQ(parse.Str(), "hello");
  // The text is there only for the evaluation; left in the table, it could be picked up by a later
  // watch.
  EXPECT_EQ(VM_DebugString(0), nullptr);
}

// Each case breaks one rule that is checked before the code runs, and each must give the same
// answer as an unknown name.
TEST_F(DebugWatches, OffsetsOffTheCodeOrRefusedCodeAreNeverRun) {
  // If a badly patched block did run, it could answer this 2 as a real number, which the kind
  // check below would catch.
  SetMarker(Debug_DummyInstance(), m_marker, 2);
  // The cases copy this block before adding names, so one case's offsets do not reach the next.
  const Block marker = MarkerBlock();
  // A variable reference takes the word at its offset and the operand after it. At size - 4 the
  // first word is still inside, but the operand would start at size, just past the code. The huge
  // offset guards against wrap-around: 0xFFFFFFF0 + 16 is 0 in 32 bits, so a careless sum would
  // look like a small offset.
  const uint32_t size = uint32_t(marker.code.size());
  struct Case {
    const char* what;
    Block block;
  } cases[] = {
      {"variable word past the end", Block(marker).Variable("watch_marker", size - 4)},
      {"variable offset off a word", Block(marker).Variable("watch_marker", 2)},
      {"text word before the start", Block(marker).Variable("watch_marker", 0).Text("t", 0)},
      {"function word past the end", Block(marker).Variable("watch_marker", 0).Function("abs", size)},
      {"huge offset", Block(marker).Variable("watch_marker", 0xFFFFFFF0u)},
      // A branch far outside the code: the interpreter's check refuses it.
      {"refused code", Block(Program().Branch(VM_OP_BRANCH, 1000).PushVarD(1).Ret())},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<uint8_t> reply = Watches({{9, c.block}});
    DbgParse parse(reply);
    EXPECT_EQ(parse.U32(), 1u);
    EXPECT_EQ(parse.U32(), 9u);
    EXPECT_EQ(parse.U32(), uint32_t(VALUE_STRING));
    EXPECT_EQ(parse.Str(), kUnableToEvaluate);
  }
}

// The request announces three watches but holds one whole one. The reply's count has to be the 1
// that was answered, not the 3 asked for, or the debugger would read past its end.
TEST_F(DebugWatches, ARequestCutShortEndsTheReplyAtTheLastWholeWatch) {
  DbgBytes request;
  request.U32(3).U32(1);
  const DbgBytes whole = Block(Program().PushVarD(6).Ret()).Bytes();
  request.Raw(whole.bytes().data(), whole.bytes().size());
  request.U32(2).Str("cut").U32(1000);  // claims 1000 code bytes
  std::vector<uint8_t> reply;
  DbgWriter out(reply);
  DbgReader in(request.bytes().data(), request.bytes().size());
  // The answer is false although the reply can be used: the two tell different things, and the
  // watch answered before the cut is kept.
  EXPECT_FALSE(Debug_GetWatches(in, out));
  DbgParse parse(reply);
  EXPECT_EQ(parse.U32(), 1u);
  EXPECT_EQ(parse.U32(), 1u);
  EXPECT_EQ(parse.U32(), uint32_t(VALUE_REAL));
  EXPECT_EQ(parse.F64(), 6.0);
  EXPECT_EQ(parse.Left(), 0u);
}

// The same request as in process, but sent through login, socket and packet framing, to show that
// the command number reaches the watch code and the payload arrives unchanged.
TEST_F(DebugWatches, WatchCommandOverTheLink) {
  auto client = Connected();
  DbgBytes request;
  request.U32(1).U32(5);
  const DbgBytes block = Block(Program().PushVarD(6).Ret()).Bytes();
  request.Raw(block.bytes().data(), block.bytes().size());
  ASSERT_TRUE(client->Send(eDbgWatches, request));
  runner_test::DbgReply reply;
  ASSERT_TRUE(client->Receive(reply));
  DbgParse parse = reply.Payload();
  EXPECT_EQ(parse.U32(), 1u);
  EXPECT_EQ(parse.U32(), 5u);
  EXPECT_EQ(parse.U32(), uint32_t(VALUE_REAL));
  EXPECT_EQ(parse.F64(), 6.0);
}

// Breakpoints: a unit whose first instruction carries the breakpoint, run
// through the interpreter with a link that counts the stops.
int g_stops = 0;
// Takes the place of the loop that would wait for the debugger. It returns at once, so the run
// goes on after a stop and the count is all that remains of it.
void CountStop() { ++g_stops; }
// Breakpoints are honoured as though a debugger were connected, so these tests need no server.
bool Active() { return true; }

// Replaces the interpreter's debugger hooks with counting ones but keeps the real condition
// evaluator. List sends breakpoints the way the debugger does, RunUnit executes the unit, and
// g_stops tells how often it was held.
class DebugBreakpoints : public DebugWatches {
 protected:
  void SetUp() override {
    DebugWatches::SetUp();
    g_stops = 0;
    VMDebuggerLink link;
    link.serverActive = Active;
    link.messageLoop = CountStop;
    link.executeBreakCondition = Debug_ExecuteBreakCondition;
    VM_SetDebuggerLink(&link);
    m_unit = std::make_unique<CCode>(0, false);
    m_unit->m_pName = "gml_Object_obj_Step_0";
    Program().PushVarD(3).Ret().Into(m_unit.get());
    // The unit is converted before any test asks for the address of its code, so breakpoints are
    // set on the code in the form that runs.
    m_unit->m_pVM->convertBuffer();
  }
  void TearDown() override {
    // Breakpoints hold addresses inside the unit's code, so they have to go before the unit does.
    VM::ResetBreakpoints();
    Debug_ForgetBreakpointConditions();
    m_unit.reset();
    DebugWatches::TearDown();
  }
  uint32_t* First() const { return reinterpret_cast<uint32_t*>(m_unit->m_pVM->m_pBuffer); }
  void List(const std::vector<std::tuple<uint64_t, uint32_t, DbgBytes>>& entries) {
    DbgBytes packet;
    // Debug_SetBreakpoints gets the packet with its header, unlike Debug_GetWatches. Each entry is
    // a 64-bit address, the enable word, the condition's length in bytes and the condition itself;
    // a length of 0 means no condition.
    packet.U32(0xBE11C0DE).U32(44).U32(0).S32(eDbgBreakpoints).U32(uint32_t(entries.size()));
    for (const auto& [address, enable, condition] : entries) {
      packet.U64(address).U32(enable).U32(uint32_t(condition.bytes().size()));
      packet.Raw(condition.bytes().data(), condition.bytes().size());
    }
    Debug_SetBreakpoints(packet.bytes().data(), int(packet.bytes().size()));
  }
  double RunUnit() {
    // Breakpoints sit in the code only while it runs. They are written just before Exec and
    // cleared right after, so between runs the unit's buffer holds its own instructions.
    VM::WriteBreakpointsToMemory();
    RValue result;
    RValue_SetUndefined(&result);
    VM::Exec(m_unit.get(), nullptr, nullptr, &result, nullptr, 0, nullptr);
    VM::ClearBreakpointsFromMemory();
    // The number is read out before the result is freed.
    const double value = result.val;
    FREE_RValue(&result);
    return value;
  }
  // Addresses travel as 64 bits whatever the size of a pointer, hence the step through uintptr_t.
  uint64_t Address() const { return uint64_t(reinterpret_cast<uintptr_t>(First())); }
  std::unique_ptr<CCode> m_unit;
};

// A condition holds the run only when its answer is above 0.5, so 0.6 stops and exactly 0.5 does
// not. One that cannot be evaluated stops too: an unwanted stop is noticed, a missed one is not.
TEST_F(DebugBreakpoints, ConditionsStopAboveOneHalfAndOnUnknownNames) {
  struct Case {
    const char* what;
    DbgBytes condition;
    int stops;
  } cases[] = {
      {"no condition", DbgBytes(), 1},
      {"0.6 stops", Block(Program().PushVarD(0.6).Ret()).Bytes(), 1},
      {"0.5 runs on", Block(Program().PushVarD(0.5).Ret()).Bytes(), 0},
      {"an error stops",
       Block(Program().PushVar(OWNER_NOONE, kRefFlags).Ret()).Variable("watch_marker", 0).Bytes(), 1},
      // Would answer 0 if it ran; an unknown name stops without running it.
      {"unknown name stops", Block(Program().PushVarD(0).Ret()).Variable("not_a_name_at_all", 0).Bytes(), 1},
      {"a condition cut short stops", DbgBytes().Str("x").U32(400), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // All cases use the same address, so each list replaces the condition of the case before; only
    // the count has to be cleared by hand.
    g_stops = 0;
    List({{Address(), 1, c.condition}});
    ASSERT_NE(VM::GetBreakpoint(First()), nullptr);
    EXPECT_EQ(RunUnit(), 3.0);  // the instruction under the breakpoint still runs
    EXPECT_EQ(g_stops, c.stops);
  }
}

TEST_F(DebugBreakpoints, EnableZeroRemovesAndBadAddressesAreIgnored) {
  // Cleared first, so that the check below sees the flag being set by this list and not by an
  // earlier test.
  bDebug_GotBreakpoints = false;
  List({});
  EXPECT_TRUE(bDebug_GotBreakpoints);  // even an empty list lets a waiting start-up go on
  const DbgBytes condition = Block(Program().PushVarD(1).Ret()).Bytes();
  List({{Address(), 1, condition}});
  ASSERT_NE(VM::GetBreakpoint(First()), nullptr);
  // The condition is sent again but has no say: enable 0 alone removes the breakpoint.
  List({{Address(), 0, condition}});
  EXPECT_EQ(VM::GetBreakpoint(First()), nullptr);
  EXPECT_EQ(RunUnit(), 3.0);
  EXPECT_EQ(g_stops, 0);
  // Inside an operand, past the code, and nowhere at all.
  List({{Address() + 4, 1, DbgBytes()}, {Address() + 2, 1, DbgBytes()}, {0x10, 1, DbgBytes()}});
  // First() counts in 32-bit words, so First() + 1 is the same place as Address() + 4, the operand
  // of the first push.
  EXPECT_EQ(VM::GetBreakpoint(First() + 1), nullptr);
  EXPECT_EQ(VM::GetBreakpoint(reinterpret_cast<uint32_t*>(0x10)), nullptr);
  // A list cut inside a condition sets nothing of that entry.
  DbgBytes packet;
  // The entry claims 100 condition bytes and only 4 follow. Setting the breakpoint without its
  // condition would make it stop on every run.
  packet.U32(0xBE11C0DE).U32(44).U32(0).S32(eDbgBreakpoints).U32(1).U64(Address()).U32(1).U32(100).U32(0);
  Debug_SetBreakpoints(packet.bytes().data(), int(packet.bytes().size()));
  EXPECT_EQ(VM::GetBreakpoint(First()), nullptr);
}

// The first condition answers 0 and would let the run go on, the second answers 1 and stops it.
// One stop therefore shows that the new condition replaced the old one, and that the address was
// not listed twice.
TEST_F(DebugBreakpoints, ARepeatedAddressTakesItsNewCondition) {
  List({{Address(), 1, Block(Program().PushVarD(0).Ret()).Bytes()}});
  List({{Address(), 1, Block(Program().PushVarD(1).Ret()).Bytes()}});
  EXPECT_EQ(RunUnit(), 3.0);
  EXPECT_EQ(g_stops, 1);
}

}  // namespace
}  // namespace debug_test
