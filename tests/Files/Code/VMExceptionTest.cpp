// Try, catch, finally and throw of interpreted code: values caught in the
// same or a calling script, finally blocks that pass the throw on, host
// script errors passing through interpreted frames, unhandled throws, error
// objects and the unhandled-exception handler.
#include "Files/Code/ContextStack.h"
#include "Files/Code/ErrorReport.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/InterpretedExceptions.h"
#include "Files/Code/MethodValues.h"
#include "Files/Code/RefString.h"
#include "Files/Script/Script.h"
#include "Files/Variable/ScriptArguments.h"
#include "tests/Files/Code/VMTestSupport.h"

using namespace vmtest;

namespace {

// Numbers of the built-ins, counted from 0 in the order SetUp adds them. Adding one means changing
// both lists in the same place.
enum : int32_t {
  kTryHook,
  kTryUnhook,
  kThrow,
  kFinishCatch,
  kFinishFinally,
  kRaise,
  kProbe,
  kMakeError,
  kHandler
};

// What the probe saw, once per call.
struct Seen {
  int argumentCount;
  // Kept for comparing addresses; the arguments may be gone by the time a test looks at the
  // record.
  RValue* arguments;
  int contextDepth;
  // The run that was current during the call, which shows whether an unwound throw came back to
  // the same one.
  VMExec* run;
};
// Filled by F_Probe and emptied in SetUp, so its size is the number of probe calls in a test.
std::vector<Seen> g_seen;

void F_Probe(RValue& result, CInstance*, CInstance*, int, RValue*) {
  // The context depth without the probe call's own entry.
  g_seen.push_back({g_ArgumentCount, g_pVMArguments, GetContextStackDepth() - 1, g_pCurrentExec});
  RValue_SetReal(&result, double(g_seen.size()));
}
void F_Raise(RValue&, CInstance*, CInstance*, int, RValue*) { QJError("raised by a built-in"); }
void F_MakeError(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args) {
  F_JSReferenceErrorCall(result, self, other, argc, args);
}

RValue& kzl_Script_Raises(CInstance*, CInstance*, RValue& result, int, RValue**) {
  QJError("compiled code failed");
  return result;
}
// Enters the script table as a compiled script, which lets a host error start below an interpreted
// caller.
QJCompiledFunction g_raises{"kzl_Script_Raises", kzl_Script_Raises, nullptr};
QJCompiledFunction g_bytecodeEntry{"bytecode", nullptr, nullptr};

// Calls leave a variable behind even when nobody wants it. Dropping it keeps the stack level for
// the words that follow.
Program& Discard(Program& program) { return program.W(Word(VM_OP_POP_NULL, 0, V)); }

// Lays out: hook(catch or -1, finally or -1); body; unhook; "none" returned;
// handler: the thrown value on top.
void BuildTry(Program& p, int32_t handlerAt, bool isFinally, void (*body)(Program&)) {
  // Arguments are pushed last first, so the finally offset goes down before the catch offset. The
  // one that is not wanted is -1.
  p.PushI(isFinally ? handlerAt : -1)
      .Conv(I, V)
      .PushI(isFinally ? -1 : handlerAt)
      .Conv(I, V)
      .Call(kTryHook, 2);
  Discard(p);
  body(p);
  // Reached when the body did not throw. The return of "none" keeps this path out of the handler,
  // which starts at the very next word.
  p.Call(kTryUnhook, 0);
  Discard(p);
  p.PushVarS(5).Ret();
}

// try { body } catch (e) { return e }, or try { body } finally { probe() }
// whose finally block ends with @@finish_finally@@.
void MakeTry(Program& made, bool isFinally, void (*body)(Program&)) {
  // The handler's offset is not known until the words before it are laid out. A first pass with
  // offset 0 measures them, the second writes the real offset; a pushed int takes the same space
  // whatever its value. The body is therefore called twice and must add the same words both times.
  // The offset counts from the start of the unit, so made has to come in empty.
  Program measure;
  BuildTry(measure, 0, isFinally, body);
  BuildTry(made, measure.Size(), isFinally, body);
  if (isFinally) {
    // The thrown value lies on top and is dropped before the probe runs. The throw itself is still
    // pending and is passed on by @@finish_finally@@.
    made.W(Word(VM_OP_POP_NULL, 0, V)).Call(kProbe, 0);
    Discard(made);
    made.Call(kFinishFinally, 0).Ret();
  } else {
    // The result of this call is dropped, which puts the thrown value back on top for the return.
    made.Call(kFinishCatch, 0);
    Discard(made);
    made.Ret();
  }
}

class VMExceptions : public VMTest {
 protected:
  void SetUp() override {
    VMTest::SetUp();
    // Clearing the table first makes the numbering start at 0, as the enum expects.
    FINALIZE_Code_Function();
    Script_StubClear();
    Function_Add("@@try_hook@@", F_JSTryHook, 2, false);
    Function_Add("@@try_unhook@@", F_JSTryUnHook, 0, false);
    Function_Add("@@throw@@", F_JSThrow, 1, false);
    Function_Add("@@finish_catch@@", F_JSFinishCatch, 0, false);
    Function_Add("@@finish_finally@@", F_JSFinishFinally, 0, false);
    Function_Add("raise", F_Raise, 0, false);
    Function_Add("probe", F_Probe, 0, false);
    Function_Add("make_error", F_MakeError, 1, false);
    Function_Add("exception_unhandled_handler", F_ExceptionUnhandledHandler, 1, false);
    g_seen.clear();
  }
  void TearDown() override {
    RValue none;
    RValue_SetUndefined(&none);
    // An undefined value takes out whatever handler a test installed.
    QJSetUnhandledExceptionHandler(none, nullptr);
    FREE_RValue(&g_exceptionVar);
    // Freeing alone would leave the old kind and pointer in the global, to be released again
    // later.
    RValue_SetUndefined(&g_exceptionVar);
    // A test that stops halfway can leave a throw under way; both marks are cleared so that the
    // next run does not start by unwinding.
    g_fThrownExceptionUnwinding = false;
    g_fDoExceptionUnwind = false;
    Script_StubClear();
    FINALIZE_Code_Function();
    F_Method_ClearCache();
    VMTest::TearDown();
  }
  int AddScript(const Program& program) {
    const int index = Script_StubAdd(&g_bytecodeEntry, false);
    CScript* script = Script_Data(index);
    script->m_pCompiledEntry = nullptr;
    script->m_pCode = new CCode(index, false);
    script->m_pCode->m_pName = "thrower";
    program.Into(script->m_pCode);
    return FUNCTION_ID_SCRIPT_BASE + index;
  }
};

void ThrowAb(Program& p) {
  // The throw does not come back, but the discard after it is still needed: the words are checked
  // when they are converted, and the stack has to be right there too.
  p.PushVarS(2).Call(kThrow, 1);
  Discard(p);
}

}  // namespace

TEST_F(VMExceptions, AThrownValueIsCaughtByTheCatchBlockAfterUnwindingTheStack) {
  // The body leaves two entries of its own on the stack before throwing.
  Program made;
  MakeTry(made, false, [](Program& p) {
    // A string and an int lie below the throw. The pops after it name the types in reverse order,
    // int first, to satisfy the check on conversion.
    p.PushVarS(3).PushI(4);
    ThrowAb(p);
    p.W(Word(VM_OP_POP_NULL, 0, I));
    Discard(p);
  });
  RValue result = Run(made);
  EXPECT_EQ(Text(result), "ab");
  FREE_RValue(&result);
  // A finished catch must leave no throw pending, or later calls would unwind as well.
  EXPECT_FALSE(g_fThrownExceptionUnwinding);
  EXPECT_FALSE(g_fDoExceptionUnwind);
}

TEST_F(VMExceptions, AFinallyOnlyTryRunsItsFinallyAndTheCallerCatches) {
  Program inner;
  MakeTry(inner, true, ThrowAb);
  // MakeTry takes a plain function pointer, so the lambda cannot capture the number and reads it
  // from a static.
  static int s_callee;
  s_callee = AddScript(inner);
  Program outer;
  MakeTry(outer, false, [](Program& p) {
    p.Call(s_callee, 0);
    Discard(p);
  });
  RValue result = Run(outer);
  // The inner script's finally block ended with the throw passed on, so "ab" and not "none"
  // arrives here.
  EXPECT_EQ(Text(result), "ab");
  EXPECT_EQ(g_seen.size(), 1u);  // the finally block ran once
  FREE_RValue(&result);
}

TEST_F(VMExceptions, UnhandledThrowsRaiseWithTheirTextAndAnErrorObjectsCallstack) {
  Program plain;
  ThrowAb(plain);
  EXPECT_EQ(ErrorOfRun(plain), "Unable to find a handler for exception ab\n");

  Program error;
  error.PushVarS(3).Call(kMakeError, 1).Call(kThrow, 1);
  const std::string message = ErrorOfRun(error);
  // rfind from position 0 finds the text only at the very start, so this checks a prefix.
  EXPECT_EQ(message.rfind("Unable to find a handler for exception ", 0), 0u) << "[" << message << "]";
  EXPECT_NE(message.find("abc"), std::string::npos) << message;
  EXPECT_NE(message.find("\ntest\n"), std::string::npos) << message;  // the callstack: the run's name
}

TEST_F(VMExceptions, AHostScriptErrorPassesThroughInterpretedFramesOrIsCaught) {
  // No try anywhere: the same host error leaves.
  const int raiser = AddScript(Program().Call(kRaise, 0).Ret());
  // The text is the built-in's own, without the "Unable to find a handler" that a script's own
  // throw gets.
  EXPECT_EQ(ErrorOfRun(Program().Call(raiser, 0)), "raised by a built-in");
  // A finally-only try passes it on and it leaves as the host error again.
  static int s_raiser;
  s_raiser = raiser;
  Program passing;
  MakeTry(passing, true, [](Program& p) {
    p.Call(s_raiser, 0);
    Discard(p);
  });
  EXPECT_EQ(ErrorOfRun(passing), "raised by a built-in");
  // The run before this one had no probe, so the single record shows that the finally block ran
  // for a host error and ran once.
  EXPECT_EQ(g_seen.size(), 1u);
  // A catch gets the host exception's struct.
  Program caught;
  MakeTry(caught, false, [](Program& p) {
    p.Call(s_raiser, 0);
    Discard(p);
  });
  RValue result = Run(caught);
  ASSERT_EQ(result.Kind(), uint32_t(VALUE_OBJECT));
  // A script catches a host error as an object, where its own throw arrives as the very value
  // thrown.
  EXPECT_STREQ(result.pObj->m_class, "QJKZLException");
  FREE_RValue(&result);
}

TEST_F(VMExceptions, UnwindingFromCompiledCodeRestoresTheContextStackArgumentsAndRuns) {
  const int raises = FUNCTION_ID_SCRIPT_BASE + Script_StubAdd(&g_raises, false);
  static int s_raises;
  s_raises = raises;
  // probe(); try { raises() } catch (e) { probe(); return e }
  Program measure;
  BuildTry(measure, 0, false, [](Program& p) {
    p.Call(s_raises, 0);
    Discard(p);
  });
  Program body;
  body.Call(kProbe, 0);
  Discard(body);
  // The probe call comes before the try, so the handler's offset is the words already in place
  // plus the measured try. MakeTry cannot be used here, as it counts from the start of the unit.
  const int32_t handler = body.Size() + measure.Size();
  BuildTry(body, handler, false, [](Program& p) {
    p.Call(s_raises, 0);
    Discard(p);
  });
  body.Call(kProbe, 0);
  Discard(body);
  body.Ret();
  // Two arguments give the probes something to compare: after unwinding out of the compiled
  // script, the count and the address must again be those of this run.
  RValue args[2];
  RValue_SetReal(&args[0], 1);
  RValue_SetReal(&args[1], 2);
  // Taken before the run, to check that nothing it entered is still in place once it has returned.
  VMExec* before = g_pCurrentExec;
  const int depth = GetContextStackDepth();
  RValue result = Run(body, 2, args);
  ASSERT_EQ(g_seen.size(), 2u);
  EXPECT_EQ(g_seen[1].argumentCount, g_seen[0].argumentCount);
  EXPECT_EQ(g_seen[1].arguments, g_seen[0].arguments);
  EXPECT_EQ(g_seen[1].contextDepth, g_seen[0].contextDepth);
  EXPECT_EQ(g_seen[1].run, g_seen[0].run);
  EXPECT_EQ(g_pCurrentExec, before);
  EXPECT_EQ(GetContextStackDepth(), depth);
  ASSERT_EQ(result.Kind(), uint32_t(VALUE_OBJECT));
  FREE_RValue(&result);
}

TEST_F(VMExceptions, TheUnhandledHandlerIsInstalledReplacedAndRemoved) {
  // Installs the argument as the handler and answers the one that was there before, undefined if
  // there was none.
  auto call = [](RValue argument) {
    RValue result;
    RValue_SetUndefined(&result);
    F_ExceptionUnhandledHandler(result, nullptr, nullptr, 1, &argument);
    return result;
  };
  RValue number;
  RValue_SetReal(&number, kProbe);
  RValue first = call(number);
  EXPECT_EQ(first.Kind(), uint32_t(VALUE_UNDEFINED));
  RValue undefined;
  RValue_SetUndefined(&undefined);
  RValue previous = call(undefined);
  EXPECT_TRUE(IsMethodValue(previous));
  // A plain function number was installed, yet it comes back as a method value that wraps the same
  // number.
  EXPECT_EQ(MethodGetIndex(&previous), kProbe);
  // The call before this one passed undefined and so removed the handler, which leaves nothing to
  // give back.
  RValue none = call(undefined);
  EXPECT_EQ(none.Kind(), uint32_t(VALUE_UNDEFINED));

  // A number that names no function is refused when it is installed, and not when an exception
  // first needs it.
  RValue_SetReal(&number, 99999);
  EXPECT_EQ(ScriptErrorOf([&] { call(number); }),
            "attempting to call invalid function with script index 99999");
  RValue text;
  RValue_SetString(&text, RefString::CreateCopy("x"));
  EXPECT_EQ(ScriptErrorOf([&] { call(text); }), "argument needs to be callable");
  FREE_RValue(&text);
}

TEST_F(VMExceptions, ErrorObjectsCarryMessageNameAndCallstackAndTestFailuresRaiseTheirText) {
  RValue text;
  RValue_SetString(&text, RefString::CreateCopy("went wrong"));
  RValue error;
  RValue_SetUndefined(&error);
  F_JSRangeErrorCall(error, nullptr, nullptr, 1, &text);
  ASSERT_EQ(error.Kind(), uint32_t(VALUE_OBJECT));
  EXPECT_STREQ(error.pObj->m_class, "Error");
  // The kind of error is told by the name value and not by a prototype; the class is "Error" for a
  // range error too.
  EXPECT_EQ(error.pObj->m_pPrototype, nullptr);
  EXPECT_EQ(Text(*error.pObj->FindValue("message")), "went wrong");
  EXPECT_EQ(Text(*error.pObj->FindValue("name")), "RangeError");
  EXPECT_NE(error.pObj->FindValue("callstack"), nullptr);
  FREE_RValue(&error);

  RValue result;
  RValue_SetUndefined(&result);
  // This one raises the text as a script error at once instead of building an object. The string
  // is used by both calls, so it is freed after this one.
  EXPECT_EQ(ScriptErrorOf([&] { F_JSError(result, nullptr, nullptr, 1, &text); }), "went wrong");
  FREE_RValue(&text);
}
