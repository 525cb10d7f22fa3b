// Calls inside a run: built-ins, bytecode scripts entered on the run's own
// stack, compiled scripts, returns and exits, and errors leaving frames.
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/MethodValues.h"
#include "Files/Code/RefString.h"
#include "Files/Code/StandardObjects.h"
#include "Files/Code/VMVariables.h"
#include "Files/Script/Script.h"
#include "Files/Variable/BuiltInVariables.h"
#include "Files/Variable/ScriptArguments.h"
#include "Files/Variable/VariableAccess.h"
#include "tests/Files/Code/GameTestSupport.h"
#include "tests/Files/Code/VMTestSupport.h"

using namespace vmtest;

namespace {

// What the probe built-in saw of the script that called it.
struct Probe {
  int calls = 0;
  // -1 tells a probe that has not run from one called by a script without arguments.
  int argumentCount = -1;
  // Kinds of the first four arguments; entries past the script's count stay 0.
  uint32_t kinds[4] = {};
  double first = 0;
};
// Written by F_Probe and cleared in SetUp alone, so a test with several runs sees the calls add
// up.
Probe g_probe;

// Reads the argument globals instead of its own parameters. They still belong to the calling
// script while a built-in runs, so Call(kProbe, 0) reports the caller's arguments and not the
// probe's own none. The result is the running number of calls, so a result of 1 means that the
// probe ran once.
void F_Probe(RValue& result, CInstance*, CInstance*, int, RValue*) {
  ++g_probe.calls;
  g_probe.argumentCount = g_ArgumentCount;
  for (int i = 0; i < 4 && i < g_ArgumentCount; ++i) g_probe.kinds[i] = g_pVMArguments[i].Kind();
  if (g_ArgumentCount > 0) g_probe.first = g_pVMArguments[0].val;
  RValue_SetReal(&result, double(g_probe.calls));
}

// The sum of its arguments.
void F_Sum(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
  double sum = 0;
  // Takes val as it is, so the arguments have to be reals; an int keeps its value in v32.
  for (int i = 0; i < argc; ++i) sum += args[i].val;
  RValue_SetReal(&result, sum);
}

void F_Raise(RValue&, CInstance*, CInstance*, int, RValue*) { QJError("raised by a built-in"); }

// Compiled scripts get an array of pointers to values, where built-ins get the values in a row.
// The -1 shows up a call that lost its argument.
RValue& kzl_Script_Twice(CInstance*, CInstance*, RValue& result, int argc, RValue** args) {
  RValue_SetReal(&result, argc > 0 ? 2 * args[0]->val : -1);
  return result;
}
QJCompiledFunction g_twice{"kzl_Script_Twice", kzl_Script_Twice, nullptr};
// Has no function behind it. AddScript needs an entry to register a script with, then takes the
// compiled entry away and attaches words.
QJCompiledFunction g_bytecodeEntry{"bytecode", nullptr, nullptr};

// Built-ins are numbered from 0 in the order they are added, so these must follow the order of the
// Function_Add calls in SetUp.
constexpr int kProbe = 0, kSum = 1, kRaise = 2;

void ResetCalls() {
  Code_FreeEntries();
  FINALIZE_Code_Function();
  Script_StubClear();
  QJKZL_ResetScriptTable();
  Code_ResetStaticObjects();
  F_Method_ClearCache();
}

class VMCalls : public VMTest {
 protected:
  void SetUp() override {
    VMTest::SetUp();
    // The function table has to be empty here, or the probe would not get number 0; the script
    // table too, since tests count on the first script being 100000.
    ResetCalls();
    Function_Add("probe", F_Probe, 0, true);
    Function_Add("sum", F_Sum, -1, true);
    Function_Add("raise", F_Raise, 0, true);
    g_probe = Probe{};
  }
  void TearDown() override {
    ResetCalls();
    // The constructor test leaves this at 1, which would let a later test call a constructor
    // directly.
    g_QJCConstructorCalledFromNew = 0;
    VMTest::TearDown();
  }

  // Adds a bytecode script; answers its function number.
  int AddScript(const Program& program, int declared = 0, uint32_t flags = 0) {
    // The index counts from 0 within the script table. Calls use the base plus the index, so the
    // first three scripts added are 100000, 100001 and 100002.
    const int index = Script_StubAdd(&g_bytecodeEntry, false);
    CScript* script = Script_Data(index);
    // Without a compiled entry the script is run from the words in m_pCode.
    script->m_pCompiledEntry = nullptr;
    script->m_pCode = new CCode(index, false);
    script->m_pCode->m_pName = "script";
    // The count the script declares, not the count it is called with; a call that gives fewer is
    // filled up with undefined.
    script->m_pCode->m_argumentCount = declared;
    script->m_pCode->m_flags = flags;
    program.Into(script->m_pCode);
    return FUNCTION_ID_SCRIPT_BASE + index;
  }
};

}  // namespace

TEST_F(VMCalls, MissingArgumentsOfAScriptAreUndefinedAndCounted) {
  // Three arguments declared and one given: the probe inside must see 4, undefined, undefined and
  // a count of 3.
  const int callee = AddScript(Program().Call(kProbe, 0).Ret(), 3);
  RValue result = Run(Program().PushVarD(4).Call(callee, 1));
  EXPECT_EQ(result.val, 1.0);
  EXPECT_EQ(g_probe.argumentCount, 3);
  EXPECT_EQ(g_probe.first, 4.0);
  EXPECT_EQ(g_probe.kinds[1], uint32_t(VALUE_UNDEFINED));
  EXPECT_EQ(g_probe.kinds[2], uint32_t(VALUE_UNDEFINED));
  // Back in the caller: its own (no) arguments again.
  EXPECT_EQ(g_ArgumentCount, 0);
}

TEST_F(VMCalls, FunctionNumber499999CallsTheScriptItsFirstArgumentNames) {
  // These two return negative numbers, so picking the wrong script would show in the result, which
  // should be the probe's 1.
  AddScript(Program().PushVarD(-1).Ret());
  AddScript(Program().PushVarD(-2).Ret());
  const int third = AddScript(Program().Call(kProbe, 0).Ret(), 0);
  // The number is pushed as data further down, so the test means nothing unless this script really
  // is the third.
  ASSERT_EQ(third, 100002);
  // Arguments are pushed last first: 100002 ends on top as argument 0.
  RValue result = Run(Program().PushVarD(9).PushVarD(5).PushVarD(third).Call(499999, 3));
  EXPECT_EQ(result.val, 1.0);
  // The script number is used up by the call. Of 100002, 5 and 9 the script gets 5 and 9, and 5
  // moves up to be argument 0.
  EXPECT_EQ(g_probe.argumentCount, 2);
  EXPECT_EQ(g_probe.first, 5.0);
}

TEST_F(VMCalls, ReturnsGiveTheValueZeroAtTheEndOrUndefined) {
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    void (*build)(Program&);
    uint32_t kind;
    double value;
  };
  const Case cases[] = {
      {"variable", [](Program& p) { p.PushVarD(3).Ret(); }, VALUE_REAL, 3},
      {"double", [](Program& p) { p.PushD(2.5).Ret(D); }, VALUE_REAL, 2.5},
      {"int", [](Program& p) { p.PushI(6).Ret(I); }, VALUE_INT32, 6},
      {"end of the words", [](Program& p) { p.PushVarS(3).PushVarD(3); }, VALUE_REAL, 0},
      {"exit", [](Program& p) { p.PushVarS(3).Exit(); }, VALUE_UNDEFINED, 0},
      {"type 9", [](Program& p) { p.Ret(9); }, VALUE_UNDEFINED, 0},
      {"type 15", [](Program& p) { p.Ret(15); }, VALUE_UNDEFINED, 0},
  };
  // The callee runs with two arguments and, in some cases, values of its own still on the stack.
  // Running off the end of the words gives 0 even though a 3 lies on top, unlike the outermost
  // run, which hands back what is left on its stack.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Program callee;
    c.build(callee);
    const int number = AddScript(callee);
    RValue result;
    RValue_SetUndefined(&result);
    EXPECT_EQ(ScriptErrorOf([&] { result = Run(Program().PushVarD(1).PushVarD(2).Call(number, 2)); }), "");
    EXPECT_EQ(result.Kind(), c.kind);
    if (c.kind != VALUE_UNDEFINED) {
      // Ints live in v32 and reals in val, so the kind decides which one to read; the int is
      // widened for the comparison.
      EXPECT_EQ(c.kind == VALUE_INT32 ? result.v32 : result.val, c.value);
    }
    FREE_RValue(&result);
  }
}

TEST_F(VMCalls, ScriptsCallBuiltInsCompiledScriptsAndEachOtherAndTheCallerGoesOn) {
  const int twice = FUNCTION_ID_SCRIPT_BASE + Script_StubAdd(&g_twice, false);
  // inner(a, b) = sum(a, b, twice(a)); outer() = inner(10, 1) + 100
  const int inner = AddScript(Program()
                                  .Call(kProbe, 0)
                                  .W(Word(VM_OP_POP_NULL, 0, V))
                                  .PushVarD(1)
                                  .PushVarD(10)
                                  .PushVarD(10)
                                  .Call(twice, 1)
                                  .Call(kSum, 3)
                                  .Ret());
  // twice(10) leaves 20 on top of 10 and 1, the sum is 31, and 100 added in the caller makes 131.
  // The addition works only if the caller's stack and place in the words are intact after the
  // calls.
  RValue result = Run(Program().PushVarD(1).PushVarD(10).Call(inner, 2).PushVarD(100).Op(VM_OP_ADD, V, V));
  EXPECT_EQ(result.val, 131.0);
  EXPECT_EQ(g_probe.argumentCount, 2);
}

TEST_F(VMCalls, DeepRecursionGrowsTheStackAndUnwindsEveryFrame) {
  // down(): calls itself until the probe has run 3000 times, then returns
  // "ab" through every frame.
  Program body;
  // The body must name its own number before it is added, so it takes the next free index. The
  // assertion after the body holds the two together.
  const int self = FUNCTION_ID_SCRIPT_BASE + Script_Number();
  // The probe's result is the number of calls so far, which is compared with 3000. The branch
  // skips itself, the two words of the call and the one of the return, 4 in all, and lands on the
  // push of "ab".
  body.Call(kProbe, 0)
      .PushVarD(3000)
      .Set(3, V, V)
      .Branch(VM_OP_BRANCH_TRUE, 4)
      .Call(self, 0)
      .Ret()
      .PushVarS(2)
      .Ret();
  ASSERT_EQ(AddScript(body), self);
  RValue result = Run(Program().Call(self, 0));
  EXPECT_EQ(g_probe.calls, 3000);
  EXPECT_EQ(Text(result), "ab");
  FREE_RValue(&result);
}

TEST_F(VMCalls, RunawayRecursionEndsInAStackOverflowErrorAndUnwinds) {
  const int self = FUNCTION_ID_SCRIPT_BASE + Script_Number();
  ASSERT_EQ(AddScript(Program().Call(kProbe, 0).Call(self, 0).Ret()), self);
  // A ceiling of one megabyte makes the recursion without an end run out soon.
  Setting<int32_t> ceiling(g_VMStackMaximum, 1024 * 1024);
  const std::string error = ErrorOfRun(Program().Call(self, 0));
  EXPECT_NE(error.find("Stack overflow"), std::string::npos) << error;
  // 1048576 bytes over 5000 calls leaves about 209 bytes a call, so a frame that grew well past
  // that would fail here.
  EXPECT_GT(g_probe.calls, 5000) << "the whole megabyte is used first";
  // No run may be left as the current one once the error has passed through all the frames.
  EXPECT_EQ(g_pCurrentExec, nullptr);
  // Suppressed, the run ends soon after the stack ran out (a call already
  // under way still gets the room it needs).
  Setting<bool> suppress(g_fSuppressErrors, true);
  // The probe still holds the calls of the first run, so the second run is measured as a
  // difference from here. It may make fewer than twice as many calls as the first.
  const int calls = g_probe.calls;
  RValue result = Run(Program().Call(self, 0));
  EXPECT_EQ(result.Kind(), uint32_t(VALUE_UNDEFINED));
  EXPECT_LT(g_probe.calls - calls, 2 * calls);
}

TEST_F(VMCalls, AnErrorInACalledScriptReleasesEveryFrameAndItsStrings) {
  // Both levels hold strings when the built-in raises: this one has two pushed and one argument
  // declared but not given.
  const int inner = AddScript(Program().PushVarS(3).PushVarS(2).Call(kRaise, 0).Ret(), 2);
  // One of the two strings goes to the inner script as its argument, the other stays beneath the
  // call. The outermost run keeps a third string, and its addition is never reached.
  const int outer = AddScript(Program().PushVarS(5).PushVarS(4).Call(inner, 1).Ret());
  EXPECT_EQ(ErrorOfRun(Program().PushVarS(0).Call(outer, 0).Op(VM_OP_ADD, V, V)), "raised by a built-in");
  EXPECT_EQ(g_pCurrentExec, nullptr);
  // Suppressed, the run ends after the built-in and the frames still go.
  Setting<bool> suppress(g_fSuppressErrors, true);
  RValue result = Run(Program().PushVarS(0).Call(outer, 0));
  EXPECT_EQ(result.Kind(), uint32_t(VALUE_UNDEFINED));
}

TEST_F(VMCalls, CallsThatNameNothingOrAConstructorRaise) {
  // The top bit in the flags is what makes this script a constructor.
  const int constructor = AddScript(Program().PushVarD(1).Ret(), 0, 0x80000000u);
  struct Case {
    int32_t function;
    const char* error;
  } cases[] = {
      {77, "attempting to call invalid function with script index 77"},
      {100040, "attempting to call invalid function with script index 100040"},
      {-3, "attempting to call invalid function with script index -3"},
      {constructor, "calling a constructor directly - constructors should only be called using new"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.function);
    // The string argument is already on the stack when the call is refused, so the error has a
    // value to release on its way out.
    EXPECT_EQ(ErrorOfRun(Program().PushVarS(3).Call(c.function, 1)), c.error);
  }
  // With the mark set that a use of new leaves, the same script runs and returns its 1. TearDown
  // clears the mark.
  g_QJCConstructorCalledFromNew = 1;
  RValue result = Run(Program().Call(constructor, 0));
  EXPECT_EQ(result.val, 1.0);
}

TEST_F(VMCalls, AnUnboundMethodOnAReceiverOfNoGroupRunsWithoutASelf) {
  // The method's script reads self.bounciness: with no self that is the
  // "not set before reading" error, not a read through a null instance.
  const uint32_t selfRead = 100007u | VM_REF_NO_INDEX | VM_REF_SCOPE_IN_WORD;
  const int script = AddScript(Program().PushVar(OWNER_SELF, selfRead).Ret());
  RValue made;
  RValue_SetUndefined(&made);
  RValue methodArguments[2];
  RValue_SetUndefined(&methodArguments[0]);
  RValue_SetReal(&methodArguments[1], script);
  // Argument 0 is the instance to bind and is undefined; argument 1 is the script number. The
  // result is a method value bound to nothing.
  F_Method(made, nullptr, nullptr, 2, methodArguments);
  ASSERT_TRUE(IsMethodValue(made));
  // Names the first argument of the running unit, so that the words can fetch the method value
  // handed to the run.
  const uint32_t firstArgument =
      uint32_t(g_nStartGlobalVariables + 2) | VM_REF_NO_INDEX | VM_REF_SCOPE_IN_WORD;
  const std::string error = ScriptErrorOf([&] {
    RValue result =
        Run(Program().PushVarS(2).PushVar(VM_SCOPE_ARGUMENTS, firstArgument).CallValue(0), 1, &made);
    FREE_RValue(&result);
  });
  // Only the end of the message is compared.
  EXPECT_NE(error.find("not set before reading it."), std::string::npos) << error;
}

TEST_F(VMCalls, TheStaticInitialisedMarkIsReadAndSetOnTheUnitsStaticObject) {
  Setting<int> slot(g_staticSlotIndex, 100050);
  // One unit serves both runs, because the mark is kept for the unit and the second run has to
  // find it.
  CCode code(0, false);
  code.m_pName = "statics";
  // Each check leaves a bool, converted to a variable so that the addition can take both. The
  // first check comes before the mark is set, the second after it.
  Program()
      .Break(VM_BREAK_IS_STATIC_OK)
      .Conv(B, V)
      .Break(VM_BREAK_SET_STATIC_OK)
      .Break(VM_BREAK_IS_STATIC_OK)
      .Conv(B, V)
      .Op(VM_OP_ADD, V, V)
      .Into(&code);
  RValue result;
  RValue_SetUndefined(&result);
  VM::Exec(&code, nullptr, nullptr, &result, nullptr, 0, nullptr);
  // false, then true after the mark: 0 + 1.
  EXPECT_EQ(result.val, 1.0);
  RValue second;
  RValue_SetUndefined(&second);
  VM::Exec(&code, nullptr, nullptr, &second, nullptr, 0, nullptr);
  // Both checks are true this time: 1 + 1.
  EXPECT_EQ(second.val, 2.0);  // the mark stays with the unit
}
