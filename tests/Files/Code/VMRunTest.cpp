// Runs of bytecode units: arguments, results, the stack and its storage,
// and breakpoints through a test double of the debugger link.
#include <type_traits>

#include "Files/Base/InterpreterStackPages.h"
#include "Files/Variable/ScriptArguments.h"
#include "tests/Files/Code/VMTestSupport.h"

using namespace vmtest;

// Pins the type of the page pool, so that a change to its parameters fails to compile here instead
// of surfacing as wrong numbers in the tests that read its counts.
static_assert(std::is_same_v<decltype(stackPages), CBucket<32768, 1048576, false>>);

namespace {

// What the debugger double saw.
struct Seen {
  int conditions = 0;
  int stops = 0;
  int pauses = 0;
  // answer and raise are set by a test and steer Condition; the other fields are filled in by the
  // hooks. The default 1.0 makes a condition stop, and argumentCount stays -1 if no condition
  // looked at the arguments.
  double answer = 1.0;
  bool raise = false;
  int argumentCount = -1;
  uint32_t kinds[3] = {};
  double firstArgument = 0;
  int32_t stackSize = 0;
  bool frameAtEnd = false;
  bool argumentsFollow = false;
};
// Global because the hooks are plain functions and lambdas without captures. SetUp clears it for
// each test.
Seen g_seen;

// Runs in the middle of a unit, when the breakpoint is reached, and records what can no longer be
// read after the run has ended.
double Condition(const uint8_t*, uint32_t) {
  ++g_seen.conditions;
  const VMExec* run = g_pCurrentExec;
  g_seen.argumentCount = g_ArgumentCount;
  for (int i = 0; i < 3 && i < g_ArgumentCount; ++i) g_seen.kinds[i] = g_pVMArguments[i].Kind();
  if (g_ArgumentCount > 0) g_seen.firstArgument = g_pVMArguments[0].val;
  g_seen.stackSize = run->stackSize;
  const int64_t fromEnd = (run->pStack + run->stackSize) - run->pBP;
  // The stack is used from its end downwards: with one argument the frame base lies 16 + 16 +
  // sizeof(VMFrame) bytes below the end. The same distance must hold after the stack has grown.
  g_seen.frameAtEnd = fromEnd == int64_t(16 + 16 * run->argumentCount + sizeof(VMFrame));
  // The arguments start right behind the frame, and the global pointer must agree with the run's
  // own, or script reads would go to the old place after a move.
  g_seen.argumentsFollow =
      g_pVMArguments == run->pArgs && run->pBP + sizeof(VMFrame) == reinterpret_cast<uint8_t*>(run->pArgs);
  if (g_seen.raise) Code_Error_Occured = true;
  return g_seen.answer;
}

class VMRuns : public VMTest {
 protected:
  void SetUp() override {
    VMTest::SetUp();
    g_seen = Seen{};
    VMDebuggerLink link;
    link.serverActive = [] { return true; };
    link.executeBreakCondition = Condition;
    link.messageLoop = [] { ++g_seen.stops; };
    link.pauseProfiler = [] { ++g_seen.pauses; };
    VM_SetDebuggerLink(&link);
  }

  // A unit over program, converted, with a conditional breakpoint at byte
  // offset at.
  void Prepare(CCode* code, const Program& program, int at, bool conditional = true) {
    code->m_pName = "test";
    program.Into(code);
    // Converted before the breakpoint is set, because the breakpoint is tied to an address in the
    // unit's buffer and saves the word found there.
    code->m_pVM->convertBuffer();
    ASSERT_TRUE(code->m_pVM->Converted());
    // Static so that the pointer given to the breakpoint stays valid after Prepare returns. The
    // bytes do not matter, as Condition ignores its parameters.
    static uint8_t condition[4];
    VM::SetBreakpoint(Address(code, at), conditional ? 4 : 0, conditional ? condition : nullptr);
  }
  static uint32_t* Address(CCode* code, int at) {
    return reinterpret_cast<uint32_t*>(code->m_pVM->m_pBuffer + at);
  }
  // Takes an existing unit, unlike Run, because breakpoints refer to addresses in that unit's
  // buffer.
  RValue RunUnit(CCode* code, int argc = 0, RValue* args = nullptr) {
    RValue result;
    RValue_SetUndefined(&result);
    VM::Exec(code, nullptr, nullptr, &result, nullptr, argc, args);
    return result;
  }
};

TEST_F(VMRuns, MissingArgumentsAreUndefinedAndOnlyGivenOnesGoBack) {
  CCode code(0, false);
  code.m_argumentCount = 3;
  Program program;
  // Pushes an int and drops it, so nothing is left on the stack and the result stays undefined.
  // The breakpoint at offset 0 shows the arguments before any instruction has run.
  program.W(Word(VM_OP_PUSH_IMMEDIATE, 0, 0, 1)).W(Word(VM_OP_POP_NULL, 0, I));
  Prepare(&code, program, 0);
  VM::WriteBreakpointsToMemory();
  RValue args[3];
  RValue_SetReal(&args[0], 7);
  RValue_SetReal(&args[1], 8);  // not given: must come back untouched
  RValue_SetReal(&args[2], 9);
  g_ArgumentCount = 0;
  // One argument is given and three are declared. Copying all three back would overwrite args[1]
  // and args[2] with undefined, which the checks on 8 and 9 would show.
  RValue result = RunUnit(&code, 1, args);
  EXPECT_EQ(g_seen.conditions, 1);
  EXPECT_EQ(g_seen.argumentCount, 3);
  EXPECT_EQ(g_seen.kinds[0], VALUE_REAL);
  EXPECT_EQ(g_seen.kinds[1], VALUE_UNDEFINED);
  EXPECT_EQ(g_seen.kinds[2], VALUE_UNDEFINED);
  EXPECT_EQ(args[0].val, 7);
  EXPECT_EQ(args[1].val, 8);
  EXPECT_EQ(args[2].val, 9);
  EXPECT_EQ(g_ArgumentCount, 0);
  EXPECT_EQ(g_pCurrentExec, nullptr);
  EXPECT_EQ(result.Kind(), VALUE_UNDEFINED);
}

TEST_F(VMRuns, TheTopEntryIsTheResultAndAnEmptyStackLeavesItAlone) {
  VM_SetDebuggerLink(nullptr);
  Program left;
  left.PushI(1).PushD(2.5);
  // The stack ends with the int 1 below the double 2.5, and only the top entry becomes the result.
  RValue result = Run(left);
  EXPECT_EQ(result.Kind(), VALUE_REAL);
  EXPECT_EQ(result.val, 2.5);

  Program empty;
  empty.W(Word(VM_OP_PUSH_IMMEDIATE, 0, 0, 1)).W(Word(VM_OP_POP_NULL, 0, I));
  CCode code(0, false);
  code.m_pName = "test";
  empty.Into(&code);
  RValue untouched;
  // Preset to 42 so that any write to the result, even of undefined, would be noticed.
  RValue_SetReal(&untouched, 42);
  VM::Exec(&code, nullptr, nullptr, &untouched, nullptr, 0, nullptr);
  EXPECT_EQ(untouched.Kind(), VALUE_REAL);
  EXPECT_EQ(untouched.val, 42);
}

TEST_F(VMRuns, DeepPushesGrowTheStackAndMoveTheFrameAndArguments) {
  // 2100 * 8 = 16800 bytes, just above the 16384 the stack starts with, so it has to grow once.
  constexpr int kPushes = 2100;  // 16800 bytes of doubles
  Program program;
  for (int i = 0; i < kPushes; ++i) program.PushD(1);
  for (int i = 0; i < kPushes - 2; ++i) program.Op(VM_OP_ADD, D, D);
  // Byte offset of the final addition. A breakpoint there lets Condition look at the run after the
  // growth and before the end; the 2099 additions reduce 2100 ones to the sum 2100.
  const int last = program.Size();
  program.Op(VM_OP_ADD, D, D);
  CCode code(0, false);
  Prepare(&code, program, last);
  VM::WriteBreakpointsToMemory();
  const uint32_t usedBefore = stackPages.Counts().used;
  RValue argument;
  RValue_SetReal(&argument, 5);
  RValue result = RunUnit(&code, 1, &argument);
  EXPECT_EQ(result.val, kPushes);
  // The initial size plus one growth step: 32768 bytes.
  EXPECT_EQ(g_seen.stackSize, 16384 + 16384);
  EXPECT_TRUE(g_seen.frameAtEnd);
  EXPECT_TRUE(g_seen.argumentsFollow);
  EXPECT_EQ(g_seen.firstArgument, 5);
  EXPECT_EQ(stackPages.Counts().used, usedBefore);  // the pool block went back when the stack moved
}

TEST_F(VMRuns, AnErrorLeavesTheRunUnchangedOutside) {
  VM_SetDebuggerLink(nullptr);
  const uint32_t usedBefore = stackPages.Counts().used;
  // An arbitrary value that must survive the failing run; it is set back to 0 at the end because
  // the variable outlives the test.
  g_ArgumentCount = 2;
  Program program;
  program.PushS(2).PushI(7).PushI(0).Op(VM_OP_DIV, I, I);  // the string must not leak
  EXPECT_EQ(ErrorOfRun(program), "DoDiv :: Divide by zero");
  EXPECT_EQ(g_ArgumentCount, 2);
  EXPECT_EQ(g_pCurrentExec, nullptr);
  EXPECT_EQ(stackPages.Counts().used, usedBefore);
  g_ArgumentCount = 0;
}

TEST_F(VMRuns, ConditionsStopOnAnErrorOrAboveOneHalf) {
  struct Case {
    const char* name;
    bool conditional;
    double answer;
    bool raise;
    bool stops;
  };
  // The limit itself does not stop: 0.75 does and 0.5 does not. A condition that raises stops even
  // though its answer is 0.
  const Case cases[] = {
      {"no condition", false, 0, false, true},
      {"answer above one half", true, 0.75, false, true},
      {"answer of one half", true, 0.5, false, false},
      {"condition raises an error", true, 0, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_seen = Seen{};
    g_seen.answer = c.answer;
    g_seen.raise = c.raise;
    CCode code(0, false);
    Program program;
    program.PushI(4).PushI(5).Op(VM_OP_ADD, I, I);
    // Each PushI takes 8 bytes, so the addition starts at offset 16.
    Prepare(&code, program, 16, c.conditional);
    VM::WriteBreakpointsToMemory();
    RValue result = RunUnit(&code);
    EXPECT_EQ(result.v32, 9);  // the replaced instruction still ran
    EXPECT_EQ(g_seen.stops, c.stops ? 1 : 0);
    EXPECT_EQ(g_seen.pauses, c.stops ? 1 : 0);
    // The error flag set by the condition must not leak into the run or the next case.
    EXPECT_FALSE(Code_Error_Occured);
    EXPECT_EQ(*Address(&code, 16), kVMBreakpointWord);  // written again for the next run
    // Puts the addition back and forgets the breakpoint before code, whose buffer it points into,
    // is destroyed at the end of this pass.
    VM::ResetBreakpoints();
    EXPECT_EQ(*Address(&code, 16), Word(VM_OP_ADD, I, I));
  }
}

TEST_F(VMRuns, ABreakpointClearedBeforeTheWordsAreWrittenDoesNotStop) {
  CCode code(0, false);
  Program program;
  program.PushI(4).PushI(5).Op(VM_OP_ADD, I, I);
  Prepare(&code, program, 16, false);
  // Setting a breakpoint only records it; the break word reaches the buffer with
  // WriteBreakpointsToMemory. Clearing it in between must leave nothing to write.
  VM::ClearBreakpoint(Address(&code, 16));
  VM::WriteBreakpointsToMemory();
  RValue result = RunUnit(&code);
  EXPECT_EQ(result.v32, 9);
  EXPECT_EQ(g_seen.stops, 0);
}

TEST_F(VMRuns, AWrittenBreakpointWithoutADebugServerStillRunsItsInstruction) {
  CCode code(0, false);
  Program program;
  program.PushI(4).PushI(5).Op(VM_OP_ADD, I, I);
  Prepare(&code, program, 16, false);
  VM::WriteBreakpointsToMemory();
  // serverActive is left unset. The break word is already in the buffer, so the run still meets it
  // and must carry out the saved addition to reach 9.
  VMDebuggerLink noServer;
  noServer.messageLoop = [] { ++g_seen.stops; };
  VM_SetDebuggerLink(&noServer);
  RValue result = RunUnit(&code);
  EXPECT_EQ(result.v32, 9);
  EXPECT_EQ(g_seen.stops, 0);  // no server: nothing waits
}

TEST_F(VMRuns, BreakpointsTakeOnlyInstructionStartsAndAtMost255Entries) {
  CCode code(0, false);
  Program program;
  // Each pair takes 12 bytes, an 8-byte push and a 4-byte drop, so i * 12 is an instruction start
  // for all 300 pairs.
  for (int i = 0; i < 300; ++i) program.PushI(i).W(Word(VM_OP_POP_NULL, 0, I));
  Prepare(&code, program, 4);  // inside an operand: ignored
  EXPECT_EQ(VM::GetBreakpoint(Address(&code, 4)), nullptr);
  uint32_t outside = 0;
  VM::SetBreakpoint(&outside, 0, nullptr);
  EXPECT_EQ(VM::GetBreakpoint(&outside), nullptr);
  // 256 valid addresses are offered and the first 255 are kept: number 254 is found, number 255 is
  // not, and the table's last entry still holds the all-ones address.
  for (int i = 0; i < 256; ++i) VM::SetBreakpoint(Address(&code, i * 12), 0, nullptr);
  EXPECT_NE(VM::GetBreakpoint(Address(&code, 254 * 12)), nullptr);
  EXPECT_EQ(VM::GetBreakpoint(Address(&code, 255 * 12)), nullptr);
  EXPECT_EQ(VM::m_breakpoints[255].address, reinterpret_cast<uint32_t*>(~uintptr_t(0)));
}

}  // namespace

namespace {

TEST_F(VMRuns, SteppingIntoStopsWhenTheLineChanges) {
  static const char source[] = "first\nsecond";
  CCode code(0, false);
  code.m_pName = "test";
  code.m_text = source;
  Program program;
  program.PushI(1).PushI(2).Op(VM_OP_ADD, I, I);  // offsets 0, 8, 16
  program.Into(&code);
  VMWriteBuffer records(16);
  records.Add(4, 0u, 0u, 8u, 7u);  // offset 0 on line 1, from offset 8 on line 2
  code.m_pVMDebugInfo = records.Finish();
  g_DebugStepType = 0;
  g_SingleStepCurrentScript = source;
  g_SingleStepCurrentLine = 1;
  g_SingleStepSelf = nullptr;
  RValue result = RunUnit(&code);
  EXPECT_EQ(result.v32, 3);
  EXPECT_EQ(g_seen.stops, 1);  // at offset 8, once: stepping ends with the stop
  EXPECT_EQ(g_DebugStepType, -1);
  // The stepping state is global, so it is cleared for the tests that follow.
  g_SingleStepCurrentScript = nullptr;
  g_SingleStepCurrentLine = -1;
}

}  // namespace

namespace {

TEST_F(VMRuns, ClearingAWrittenBreakpointPutsItsInstructionBack) {
  CCode code(0, false);
  Program program;
  program.PushI(4).PushI(5).Op(VM_OP_ADD, I, I);
  Prepare(&code, program, 16, false);
  VM::WriteBreakpointsToMemory();
  // The break word has already replaced the addition in the buffer, so clearing must also write
  // the saved word back.
  VM::ClearBreakpoint(Address(&code, 16));
  EXPECT_EQ(*Address(&code, 16), Word(VM_OP_ADD, I, I));
  // Set again, it saves the instruction, not the break word.
  VM::SetBreakpoint(Address(&code, 16), 0, nullptr);
  // An ASSERT, because the next line dereferences the entry.
  ASSERT_NE(VM::GetBreakpoint(Address(&code, 16)), nullptr);
  EXPECT_EQ(VM::GetBreakpoint(Address(&code, 16))->savedWord, Word(VM_OP_ADD, I, I));
}

}  // namespace
