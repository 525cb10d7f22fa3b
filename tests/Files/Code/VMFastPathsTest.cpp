// The specialised and fused handlers the release loop runs for common words
// against the general handlers the debug loop runs: the same programs must
// give the same results and errors, whatever a variable operand holds.
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "Files/Code/CompiledCalls.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/MethodValues.h"
#include "Files/Code/RefString.h"
#include "Files/Code/VMVariables.h"
#include "Files/Script/Script.h"
#include "Files/Variable/BuiltInVariables.h"
#include "Files/Variable/VariableAccess.h"
#include "Files/Variable/VariableNames.h"
#include "tests/Files/Code/VMTestSupport.h"

using namespace vmtest;

namespace {

// ORed into a variable's id to form the reference word of a push or pop. The scope that goes with
// it is not in this word: PushVar and PopVar put it in the low 16 bits of the instruction word.
constexpr uint32_t kNoIndex = VM_REF_NO_INDEX | VM_REF_SCOPE_IN_WORD;

// Flattens a whole run into one string, so that the two loops can be compared with a single
// EXPECT_EQ whether they give a number, a text or an error. A real 4.5 becomes "0:4.500000", a
// true bool "13:1.000000", and undefined "5:" with nothing after the colon.
class VMFastPaths : public VMTest {
 protected:
  // Kind and number (or text) of the result, or the error's message.
  std::string Outcome(const Program& program, RValue* args, int argc) {
    std::string outcome;
    const std::string error = ScriptErrorOf([&] {
      // argc is passed both as the number given and as the number declared, so the outer run has
      // no missing arguments to fill in. Missing arguments are tested through the callees of
      // VMFastCalls instead.
      RValue result = Run(program, argc, args, argc);
      outcome = std::to_string(result.Kind()) + ":";
      if (result.Kind() == VALUE_STRING) {
        outcome += Text(result);
      } else if (result.Kind() == VALUE_REAL || result.Kind() == VALUE_BOOL) {
        // NaN is spelled out by hand because its printed form can carry a sign, and two NaN
        // results should compare equal here whatever their bits. Other numbers compare to the six
        // decimals std::to_string prints.
        outcome += std::isnan(result.val) ? "nan" : std::to_string(result.val);
      }
      // The text has already been copied into outcome, so the result can be released before the
      // string is compared.
      FREE_RValue(&result);
    });
    return error.empty() ? outcome : "error: " + error;
  }
};

// The arguments each program runs with: a plain real, whose outcome is
// checked, then what the specialised handlers leave to the general ones.
struct RunArguments {
  // Index 0 must stay the real 5.5: the tests recognise the checked argument by its address,
  // begin(). A new entry also needs the 5 in end() raised, or the loops would pass over it.
  RValue values[5];
  RunArguments() {
    RValue_SetReal(&values[0], 5.5);
    RValue_SetString(&values[1], RefString::CreateCopy("3"));
    RValue_SetBool(&values[2], true);
    RValue_SetUndefined(&values[3]);
    RValue_SetReal(&values[4], std::numeric_limits<double>::quiet_NaN());
  }
  // The destructor frees the values, the string among them, so they are kept to a single owner.
  RunArguments(const RunArguments&) = delete;
  RunArguments& operator=(const RunArguments&) = delete;
  ~RunArguments() {
    for (RValue& value : values) FREE_RValue(&value);
  }
  RValue* begin() { return values; }
  RValue* end() { return values + 5; }
};

// Argument 0 of the run, pushed as a whole variable.
Program& PushArgument(Program& p) {
  // Argument n has the id g_nStartGlobalVariables + 2 + n, hence the 2 for argument 0.
  return p.PushVar(VM_SCOPE_ARGUMENTS, uint32_t(g_nStartGlobalVariables + 2) | kNoIndex);
}

// Each program runs with the debugger link unset (release loop) and then with an active server
// (debug loop), once for each of the five arguments. Agreement is required for all five; a literal
// result only for 5.5, which catches both loops being wrong in the same way.
TEST_F(VMFastPaths, SpecialisedWordsAgreeWithTheGeneralHandlers) {
  struct Case {
    const char* name;
    std::function<void(Program&)> build;
    const char* expected;  // for an argument holding 5.5
  };
  // The value pushed first is the left operand: 5.5 minus 1 gives 4.5, and "double against a
  // variable" asks whether 9 is greater than 5.5. The type pair given to Op or Set must match what
  // was pushed, in that same order.
  const Case cases[] = {
      {"variable minus double", [](Program& p) { PushArgument(p).PushD(1).Op(VM_OP_SUB, V, D); },
       "0:4.500000"},
      {"double times variable", [](Program& p) { PushArgument(p.PushD(2)).Op(VM_OP_MUL, D, V); },
       "0:11.000000"},
      {"variable plus variable", [](Program& p) { PushArgument(PushArgument(p)).Op(VM_OP_ADD, V, V); },
       "0:11.000000"},
      {"constant added to a variable", [](Program& p) { PushArgument(p).PushD(0.5).Op(VM_OP_ADD, V, D); },
       "0:6.000000"},
      {"constant added to a double", [](Program& p) { p.PushD(1).PushD(0.5).Op(VM_OP_ADD, D, D); },
       "0:1.500000"},
      {"variable below a constant, branch taken",
       [](Program& p) {
         // Branch distances count words from the branch itself. The branch is 1 word, PushD(1) is
         // 3 (instruction and 8-byte operand) and Ret is 1, so 5 lands on PushD(2). As 5.5 < 6
         // holds, the branch is taken and 2 is returned.
         PushArgument(p).PushD(6).Set(1, V, D).Branch(VM_OP_BRANCH_TRUE, 5).PushD(1).Ret(D).PushD(2).Ret(D);
       },
       "0:2.000000"},
      {"variable below a constant, branch not taken",
       [](Program& p) {
         // 5.5 < 5 fails, so the run falls through to PushD(1) and returns 1.
         PushArgument(p).PushD(5).Set(1, V, D).Branch(VM_OP_BRANCH_TRUE, 5).PushD(1).Ret(D).PushD(2).Ret(D);
       },
       "0:1.000000"},
      {"variable equal within epsilon, false branch",
       [](Program& p) {
         // Kind 3 is equality. It holds for 5.5 against 5.5, so the branch on false is not taken
         // and the result is 1.
         PushArgument(p)
             .PushD(5.5)
             .Set(3, V, D)
             .Branch(VM_OP_BRANCH_FALSE, 5)
             .PushD(1)
             .Ret(D)
             .PushD(2)
             .Ret(D);
       },
       "0:1.000000"},
      {"variable against a variable", [](Program& p) { PushArgument(PushArgument(p)).Set(5, V, V); },
       "13:1.000000"},
      {"double against a variable", [](Program& p) { PushArgument(p.PushD(9)).Set(6, D, V); }, "13:1.000000"},
  };
  RunArguments arguments;
  VMDebuggerLink server;
  // An active server is enough to choose the debug loop. The other hooks stay unset, as no
  // breakpoint is placed here.
  server.serverActive = [] { return true; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Program program;
    c.build(program);
    for (RValue& argument : arguments) {
      SCOPED_TRACE(argument.Kind());
      VM_SetDebuggerLink(nullptr);
      // Run builds a new unit from the program's words on every call, so words converted for the
      // release loop are not reused by the debug loop. The argument is shared by both runs, so the
      // first must leave it as it was.
      const std::string release = Outcome(program, &argument, 1);
      VM_SetDebuggerLink(&server);
      EXPECT_EQ(release, Outcome(program, &argument, 1));
      // Compared by address and not by kind, because the NaN argument is a real as well.
      if (&argument == arguments.begin()) {
        EXPECT_EQ(release, c.expected);
      }
    }
  }
}

// The fused tests of an if or a loop are chosen by the comparison's kind
// when the words are converted: every kind, on a value equal to the
// constant and one below it, must branch as the general compare and branch
// do, for a variable, a double, a duplicated double and a counter just
// stepped (i += 1 then its test), and for a step that gives NaN.
TEST_F(VMFastPaths, EveryComparisonKindBranchesAsTheGeneralHandlers) {
  struct Form {
    const char* name;
    std::function<void(Program&)> left;  // pushes the value compared (5.5 for a real argument)
    // Type of the left operand in the compare word; it must be the type that left leaves on top of
    // the stack.
    uint32_t type;
    bool checked;  // whether the value is 5.5 (else only the two loops are compared)
  };
  // The steps are exact in binary: 4.5 + 1 and 6.5 - 1 both give 5.5, so equality against the
  // constant 5.5 is reliable. The forms with a DUP leave the original double under the compared
  // one, so the return also has a value below its result to discard.
  const Form forms[] = {
      {"variable", [](Program& p) { PushArgument(p); }, V, true},
      {"double", [](Program& p) { p.PushD(5.5); }, D, true},
      {"duplicated double", [](Program& p) { p.PushD(5.5).Op(VM_OP_DUP, 0, D); }, D, true},
      {"counter stepped", [](Program& p) { p.PushD(4.5).PushD(1).Op(VM_OP_ADD, D, D).Op(VM_OP_DUP, 0, D); },
       D, true},
      {"counter stepped down",
       [](Program& p) { p.PushD(6.5).PushD(1).Op(VM_OP_SUB, D, D).Op(VM_OP_DUP, 0, D); }, D, true},
      {"counter stepped to NaN",
       [](Program& p) {
         // Infinity times zero is NaN, for which the equal and below columns of the kinds table do
         // not apply. This form is therefore marked unchecked and only the two loops are compared.
         p.PushD(std::numeric_limits<double>::infinity()).PushD(0).Op(VM_OP_MUL, D, D).Op(VM_OP_DUP, 0, D);
       },
       D, false},
  };
  // Whether kind holds for 5.5 against 5.5 and against 6.
  struct Kind {
    uint32_t kind;
    bool equal;
    bool below;
  };
  // Read from the two columns, kinds 1 to 6 are less, less or equal, equal, not equal, greater or
  // equal, and greater. Kind 0 holds in neither case, so its branch on true must fall through.
  const Kind kinds[] = {{0, false, false}, {1, false, true}, {2, true, true},  {3, true, false},
                        {4, false, true},  {5, true, false}, {6, false, false}};
  // A plain array without a destructor, so the string in it is released by the loop at the end of
  // the test. The checks in between are EXPECTs, which do not leave the function, so that loop is
  // reached after a failed comparison too.
  RValue arguments[3];
  RValue_SetReal(&arguments[0], 5.5);
  RValue_SetString(&arguments[1], RefString::CreateCopy("3"));
  RValue_SetReal(&arguments[2], std::numeric_limits<double>::quiet_NaN());
  VMDebuggerLink server;
  server.serverActive = [] { return true; };
  for (const Form& form : forms) {
    for (const Kind& kind : kinds) {
      for (const double constant : {5.5, 6.0}) {
        SCOPED_TRACE(std::string(form.name) + " kind " + std::to_string(kind.kind) + " against " +
                     std::to_string(constant));
        Program program;
        form.left(program);
        // The constant, the compare and the branch must stay next to each other, since that
        // sequence is what gets fused. The distance 5 skips PushD(1) and its Ret, so a taken
        // branch returns 2 and one not taken returns 1.
        program.PushD(constant)
            .Set(kind.kind, form.type, D)
            .Branch(VM_OP_BRANCH_TRUE, 5)
            .PushD(1)
            .Ret(D)
            .PushD(2)
            .Ret(D);
        for (RValue& argument : arguments) {
          VM_SetDebuggerLink(nullptr);
          const std::string release = Outcome(program, &argument, 1);
          VM_SetDebuggerLink(&server);
          EXPECT_EQ(release, Outcome(program, &argument, 1));
          if (form.checked && &argument == &arguments[0]) {
            // For example, kind 2 against 6 uses below, which is true, and expects 2; kind 5
            // against 6 is false and expects 1. Comparing constant with == is exact because it is
            // one of the two literals of the loop.
            EXPECT_EQ(release, (constant == 5.5 ? kind.equal : kind.below) ? "0:2.000000" : "0:1.000000");
          }
        }
      }
    }
  }
  for (RValue& argument : arguments) FREE_RValue(&argument);
}

// Calls of bytecode scripts enter them directly when nothing needs the
// general call, returns of a variable pop the frame directly, and a whole
// variable pushed then dropped or returned, arithmetic then returned and a
// computed argument then a script call each run as one step. The callee is
// given the argument of the run (each of the kinds above), and runs in the
// release loop (fast handlers) and the debug loop (general handlers).
class VMFastCalls : public VMFastPaths {
 public:
  // The tables are cleared once the base fixture is up, so scripts left by earlier tests cannot
  // shift the numbers AddScript hands out.
  void SetUp() override {
    VMFastPaths::SetUp();
    Reset();
    // A NaN argument recurses without end: the overflow comes soon.
    m_stackMaximum = g_VMStackMaximum;
    g_VMStackMaximum = 256 * 1024;
  }
  // The stack limit and the constructor flag are process-wide, so both are put back before other
  // tests run. Reset comes before the base TearDown, while the state set up by the base still
  // exists.
  void TearDown() override {
    g_VMStackMaximum = m_stackMaximum;
    Reset();
    g_QJCConstructorCalledFromNew = 0;
    VMFastPaths::TearDown();
  }
  // Drops the scripts and what is derived from them, such as the method cache. The test calls it
  // before building each case; function numbers obtained earlier mean nothing afterwards.
  static void Reset() {
    Code_FreeEntries();
    FINALIZE_Code_Function();
    Script_StubClear();
    QJKZL_ResetScriptTable();
    Code_ResetStaticObjects();
    F_Method_ClearCache();
  }
  // Adds a bytecode script; answers its function number.
  int AddScript(const Program& program, int declared, uint32_t flags = 0) {
    // The script starts from the shared stub entry, then has its compiled entry cleared and a unit
    // attached, which makes it a bytecode script that a call can enter directly.
    const int index = Script_StubAdd(&m_entry, false);
    CScript* script = Script_Data(index);
    script->m_pCompiledEntry = nullptr;
    script->m_pCode = new CCode(index, false);
    script->m_pCode->m_pName = "callee";
    // May differ from the number of arguments a call passes. With 2 declared and 1 passed,
    // argument 1 exists in the callee and reads as undefined.
    script->m_pCode->m_argumentCount = declared;
    script->m_pCode->m_flags = flags;
    // Into gives the unit its own copy of the words, so a body built in a local or temporary
    // Program may go away after this.
    program.Into(script->m_pCode);
    return FUNCTION_ID_SCRIPT_BASE + index;
  }

 protected:
  // A member and not a local of AddScript, so that it is still there when TearDown clears the
  // script table.
  QJCompiledFunction m_entry{"callee", nullptr, nullptr};
  int32_t m_stackMaximum = 0;
};

// Argument number of the running script, pushed as a whole variable.
Program& PushArgumentNumber(Program& p, int number) {
  // number is not checked against the callee's count: some cases ask for an argument past it on
  // purpose.
  return p.PushVar(VM_SCOPE_ARGUMENTS, uint32_t(g_nStartGlobalVariables + 2 + number) | kNoIndex);
}
// The same on a program being built in place (it lives to the end of the
// statement).
Program& PushArgument(Program&& p) { return PushArgument(p); }
Program& PushArgumentNumber(Program&& p, int number) { return PushArgumentNumber(p, number); }
// The run's argument 0 passed on to function.
Program& PassArgument(Program& p, int function) { return PushArgument(p).Call(function, 1); }

// As in the tests above, both loops must agree for every argument. The callees are chosen so that
// a fused step or a direct entry meets its edges: values left below the result, undefined
// arguments, reads that raise, odd stack alignment and scripts that cannot be called.
TEST_F(VMFastCalls, DirectCallsReturnsAndFusedPairsAgreeWithTheGeneralHandlers) {
  // A member no self holds, named here: its id is whatever the shared name
  // table gives it, which depends on what ran before in this process.
  const int lineId = Code_Variable_FindAlloc_Slot_From_Name(nullptr, "line");
  ASSERT_GE(lineId, VARIABLE_ID_FIRST_USER);
  const uint32_t line = uint32_t(lineId) | kNoIndex;
  // Built at run time because the message contains the id found above. It must outlive the cases,
  // which keep only its c_str(). The -2147483648 stands where an index would be printed, the
  // reference having none.
  const std::string lineUnset = "error: Variable <unknown_object>.line(" + std::to_string(lineId) +
                                ", -2147483648) not set before reading it.";
  struct Case {
    const char* name;
    // Builds the callee (given AddScript) and the calling program.
    std::function<void(VMFastCalls&, Program&)> build;
    // Null means that an error is required but its text is left open.
    const char* expected;  // for an argument holding 5.5
  };
  constexpr uint32_t kConstructor = 0x80000000u;
  const Case cases[] = {
      {"return of the argument",
       [](VMFastCalls& t, Program& p) { PassArgument(p, t.AddScript(PushArgument(Program()).Ret(), 1)); },
       "0:5.500000"},
      {"return of an argument never given",
       [](VMFastCalls& t, Program& p) {
         // Two arguments are declared and one is passed, so returning argument 1 gives undefined,
         // printed as "5:".
         PassArgument(p, t.AddScript(PushArgumentNumber(Program(), 1).Ret(), 2));
       },
       "5:"},
      {"argument never given written and returned",
       [](VMFastCalls& t, Program& p) {
         // Copies argument 0 into argument 1 and returns the latter. The write must be visible to
         // the return that reads the variable directly, so 5.5 is expected and not undefined.
         Program body;
         PushArgument(body).PopVar(V, V, VM_SCOPE_ARGUMENTS,
                                   uint32_t(g_nStartGlobalVariables + 3) | kNoIndex);
         PassArgument(p, t.AddScript(PushArgumentNumber(body, 1).Ret(), 2));
       },
       "0:5.500000"},
      {"return of an argument past the count",
       [](VMFastCalls& t, Program& p) {
         // Argument 4 of a callee that declares one: the read gives undefined and raises nothing.
         PassArgument(p, t.AddScript(PushArgumentNumber(Program(), 4).Ret(), 1));
       },
       "5:"},
      {"return with a value below it",
       [](VMFastCalls& t, Program& p) {
         // Leaves the string "ab" under the returned argument. The caller must get the top value,
         // 5.5, and the return has to discard the string with the frame.
         PassArgument(p, t.AddScript(PushArgument(Program().PushVarS(2)).Ret(), 1));
       },
       "0:5.500000"},
      {"return of a computed value",
       [](VMFastCalls& t, Program& p) {
         PassArgument(p, t.AddScript(PushArgument(Program()).PushD(1).Op(VM_OP_ADD, V, D).Ret(), 1));
       },
       "0:6.500000"},
      {"argument read and dropped",
       [](VMFastCalls& t, Program& p) {
         PassArgument(p, t.AddScript(PushArgument(Program()).Op(VM_OP_POP_NULL, 0, V).PushD(3).Ret(D), 1));
       },
       "0:3.000000"},
      {"unset argument read and dropped",
       [](VMFastCalls& t, Program& p) {
         // An undefined argument may be read and dropped without an error, unlike the unset member
         // in the next case.
         PassArgument(
             p, t.AddScript(PushArgumentNumber(Program(), 3).Op(VM_OP_POP_NULL, 0, V).PushD(3).Ret(D), 1));
       },
       "0:3.000000"},
      {"member of no self read and dropped",
       [line](VMFastCalls& t, Program& p) {
         // The value is thrown away, but the read must still raise: fusing the push with the drop
         // may not skip the check that the variable exists.
         PassArgument(
             p, t.AddScript(Program().PushVar(OWNER_SELF, line).Op(VM_OP_POP_NULL, 0, V).PushD(3).Ret(D), 1));
       },
       nullptr},
      {"member of no self returned",
       [line](VMFastCalls& t, Program& p) {
         PassArgument(p, t.AddScript(Program().PushVar(OWNER_SELF, line).Ret(), 1));
       },
       nullptr},
      {"local of a script without locals returned",
       [](VMFastCalls& t, Program& p) {
         PassArgument(p, t.AddScript(Program().PushVar(VM_SCOPE_LOCAL, 3u | kNoIndex).Ret(), 1));
       },
       nullptr},
      {"read dropped, then arithmetic on the values below it",
       [](VMFastCalls& t, Program& p) {
         Program body;
         // The stack holds 5.5, then the double 1, then 5.5 again. Dropping the last must leave
         // the 1 exactly on top, so that the subtraction gives 4.5.
         PushArgument(PushArgument(body).PushD(1)).Op(VM_OP_POP_NULL, 0, V).Op(VM_OP_SUB, V, D).Ret();
         PassArgument(p, t.AddScript(body, 1));
       },
       "0:4.500000"},
      {"read dropped, then a branch",
       [](VMFastCalls& t, Program& p) {
         Program body;
         // The distance 5 again skips PushD(1) and its return, so 2 comes back if the jump after
         // the fused pair starts from the right word.
         PushArgument(body).Op(VM_OP_POP_NULL, 0, V).Branch(VM_OP_BRANCH, 5).PushD(1).Ret(D).PushD(2).Ret(D);
         PassArgument(p, t.AddScript(body, 1));
       },
       "0:2.000000"},
      {"read dropped, then a call of its value below it",
       [](VMFastCalls& t, Program& p) {
         const int callee = t.AddScript(PushArgument(Program()).PushD(2).Op(VM_OP_MUL, V, D).Ret(), 1);
         Program body;
         // Pushes the argument twice and drops one copy; the other is passed to a callee that
         // doubles it, giving 11.
         PushArgument(PushArgument(body)).Op(VM_OP_POP_NULL, 0, V).Call(callee, 1).Ret();
         PassArgument(p, t.AddScript(body, 1));
       },
       "0:11.000000"},
      {"reads dropped one after the other, then a return",
       [](VMFastCalls& t, Program& p) {
         Program body;
         PushArgument(body).Op(VM_OP_POP_NULL, 0, V);
         // Argument 1 was declared but not passed, so the middle read of the three drops an
         // undefined value.
         PushArgumentNumber(body, 1).Op(VM_OP_POP_NULL, 0, V);
         PushArgument(body).Op(VM_OP_POP_NULL, 0, V).PushD(3).Ret(D);
         PassArgument(p, t.AddScript(body, 2));
       },
       "0:3.000000"},
      {"read dropped, then a call of a script that does not exist",
       [](VMFastCalls& t, Program& p) {
         Program body;
         PushArgument(PushArgument(body))
             .Op(VM_OP_POP_NULL, 0, V)
             .Call(FUNCTION_ID_SCRIPT_BASE + 50, 1)
             .Ret();
         PassArgument(p, t.AddScript(body, 1));
       },
       nullptr},
      {"read of the argument dropped in the run itself",
       [](VMFastCalls&, Program& p) { PushArgument(p).Op(VM_OP_POP_NULL, 0, V).PushD(3); }, "0:3.000000"},
      {"the argument returned by the run itself", [](VMFastCalls&, Program& p) { PushArgument(p).Ret(); },
       "0:5.500000"},
      {"call whose arguments sit off the 8-byte boundary",
       [](VMFastCalls& t, Program& p) {
         // The int takes 4 bytes where a double takes 8, so the argument pushed after it starts
         // off the 8-byte boundary. The call must still read 5.5, and the int stays below the
         // result.
         PassArgument(p.PushI(7), t.AddScript(PushArgument(Program()).Ret(), 1));
       },
       "0:5.500000"},
      {"call of a constructor",
       [](VMFastCalls& t, Program& p) {
         PassArgument(p, t.AddScript(PushArgument(Program()).Ret(), 1, kConstructor));
       },
       nullptr},
      {"call of a script that falls off its end",
       [](VMFastCalls& t, Program& p) {
         // The callee ends without a return instruction. The caller still receives a value, the
         // real 0.
         PassArgument(p, t.AddScript(PushArgument(Program()).Op(VM_OP_POP_NULL, 0, V), 1));
       },
       "0:0.000000"},
      {"return of a variable minus a constant",
       [](VMFastCalls& t, Program& p) {
         PassArgument(p, t.AddScript(PushArgument(Program()).PushD(1).Op(VM_OP_SUB, V, D).Ret(), 1));
       },
       "0:4.500000"},
      {"return of a constant times a variable",
       [](VMFastCalls& t, Program& p) {
         PassArgument(p, t.AddScript(PushArgument(Program().PushD(2)).Op(VM_OP_MUL, D, V).Ret(), 1));
       },
       "0:11.000000"},
      {"return of a sum of a value and a variable below it",
       [](VMFastCalls& t, Program& p) {
         // The sum uses only the two upper values, 1 + 5.5 = 6.5. The string "ab" below them is
         // left for the return to discard.
         PassArgument(
             p, t.AddScript(PushArgument(Program().PushVarS(2).PushVarD(1)).Op(VM_OP_ADD, V, V).Ret(), 1));
       },
       "0:6.500000"},
      {"call of a computed argument",
       [](VMFastCalls& t, Program& p) {
         PushArgument(p).PushD(1).Op(VM_OP_ADD, V, D).Call(t.AddScript(PushArgument(Program()).Ret(), 1), 1);
       },
       "0:6.500000"},
      {"call of a computed argument off the 8-byte boundary",
       [](VMFastCalls& t, Program& p) {
         // Combines the two difficulties: 5.5 * 3 = 16.5 is computed and passed on in one step
         // while an int below keeps the stack off the 8-byte boundary.
         PushArgument(p.PushI(7))
             .PushD(3)
             .Op(VM_OP_MUL, V, D)
             .Call(t.AddScript(PushArgument(Program()).Ret(), 1), 1);
       },
       "0:16.500000"},
      {"call of a computed argument with a script that does not exist",
       [](VMFastCalls&, Program& p) {
         PushArgument(p).PushD(1).Op(VM_OP_SUB, V, D).Call(FUNCTION_ID_SCRIPT_BASE + 50, 1);
       },
       nullptr},
      {"call of a computed argument with a constructor",
       [](VMFastCalls& t, Program& p) {
         PushArgument(p)
             .PushD(1)
             .Op(VM_OP_SUB, V, D)
             .Call(t.AddScript(PushArgument(Program()).Ret(), 1, kConstructor), 1);
       },
       nullptr},
      // A call, a return and a branch start the next instruction themselves;
      // that instruction raising must unwind as if the loop had started it.
      {"call of a script whose first instruction raises",
       [](VMFastCalls& t, Program& p) {
         // The callee's first instruction calls the missing script, so the error arises just after
         // entry. The string pushed by the caller gives the unwinding a value to release.
         PushArgument(p.PushVarS(2))
             .Call(t.AddScript(Program().Call(FUNCTION_ID_SCRIPT_BASE + 50, 0).Ret(), 1), 1);
       },
       "error: attempting to call invalid function with script index 100050"},
      {"return into a call that raises",
       [](VMFastCalls& t, Program& p) {
         PassArgument(p.PushVarS(2), t.AddScript(PushArgument(Program()).Ret(), 1))
             .Call(FUNCTION_ID_SCRIPT_BASE + 50, 1);
       },
       "error: attempting to call invalid function with script index 100050"},
      {"return into a read of a member of no self",
       [line](VMFastCalls& t, Program& p) {
         // The callee returns 6.5, then the read of the unset member raises; the addition after it
         // is not reached.
         PassArgument(p.PushVarS(2),
                      t.AddScript(PushArgument(Program()).PushD(1).Op(VM_OP_ADD, V, D).Ret(), 1))
             .PushVar(OWNER_SELF, line)
             .Op(VM_OP_ADD, V, V);
       },
       lineUnset.c_str()},
      {"return into an addition that raises",
       [](VMFastCalls& t, Program& p) {
         // Adds the string "ab" and the returned 5.5, a mix the addition refuses. With the other
         // arguments only the agreement of the loops is checked.
         PassArgument(p.PushVarS(2), t.AddScript(PushArgument(Program()).Ret(), 1)).Op(VM_OP_ADD, V, V);
       },
       "error: DoAdd :: Execution Error"},
      {"branch into a call that raises",
       [](VMFastCalls& t, Program& p) {
         Program body;
         // The distance 4 is the branch itself, the 2 words of the variable push and the return.
         // 5.5 < 2 fails, so the branch on false is taken and lands on the string push before the
         // failing call.
         PushArgument(body).PushD(2).Set(1, V, D).Branch(VM_OP_BRANCH_FALSE, 4);
         PushArgument(body).Ret();
         body.PushVarS(2).Call(FUNCTION_ID_SCRIPT_BASE + 50, 1).Ret();
         PassArgument(p, t.AddScript(body, 1));
       },
       "error: attempting to call invalid function with script index 100050"},
      {"return into a call and on, further than a handler may go before the loop",
       [](VMFastCalls& t, Program& p) {
         const int identity = t.AddScript(PushArgument(Program()).Ret(), 1);
         PushArgument(p);
         // Each return is followed directly by the next call, 40 times over, so handlers that
         // start the next instruction themselves must hand back to the loop on the way. The value
         // passes through unchanged.
         for (int i = 0; i < 40; ++i) p.Call(identity, 1);
       },
       "0:5.500000"},
      {"recursion",  // f(n) = n < 2 ? n : f(n - 1) + f(n - 2), with n = 5.5
       [](VMFastCalls& t, Program& p) {
         // The body calls itself and so needs its function number before it is added.
         // Script_Number() is the index the next script will take, which the EXPECT_EQ on
         // AddScript confirms.
         const int f = FUNCTION_ID_SCRIPT_BASE + Script_Number();
         Program body;
         PushArgument(body).PushD(2).Set(1, V, D).Branch(VM_OP_BRANCH_FALSE, 4);
         PushArgument(body).Ret();
         PushArgument(body).PushD(1).Op(VM_OP_SUB, V, D).Call(f, 1);
         // The result of f(n - 1) waits on the stack during the second call. f(1.5) = 1.5 and
         // f(0.5) = 0.5 give f(2.5) = 2, then f(3.5) = 3.5, f(4.5) = 5.5 and f(5.5) = 9. For NaN
         // the test n < 2 never holds, so only the lowered stack limit ends the recursion.
         PushArgument(body).PushD(2).Op(VM_OP_SUB, V, D).Call(f, 1).Op(VM_OP_ADD, V, V).Ret();
         EXPECT_EQ(t.AddScript(body, 1), f);
         PassArgument(p, f);
       },
       "0:9.000000"},
  };
  RunArguments arguments;
  VMDebuggerLink server;
  server.serverActive = [] { return true; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Must come before build, which adds the callees and writes their numbers into the program.
    Reset();
    Program program;
    c.build(*this, program);
    for (RValue& argument : arguments) {
      SCOPED_TRACE(argument.Kind());
      VM_SetDebuggerLink(nullptr);
      // The calling program becomes a new unit for each run, but the callees were added once by
      // build: the same script units serve all ten runs of a case, alternating between the loops.
      const std::string release = Outcome(program, &argument, 1);
      VM_SetDebuggerLink(&server);
      EXPECT_EQ(release, Outcome(program, &argument, 1));
      if (&argument == arguments.begin()) {
        if (c.expected != nullptr) {
          EXPECT_EQ(release, c.expected);
        } else {
          // rfind with position 0 can only match at the start, so this tests for the prefix
          // "error: " and prints the outcome when it is absent.
          EXPECT_EQ(release.rfind("error: ", 0), 0u) << release;
        }
      }
    }
  }
}

}  // namespace
