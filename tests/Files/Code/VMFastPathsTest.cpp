// The specialised and fused handlers the release loop runs for common words
// against the general handlers the debug loop runs: the same programs must
// give the same results and errors, whatever a variable operand holds.
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "Files/Code/RefString.h"
#include "Files/Code/VMVariables.h"
#include "Files/Variable/BuiltInVariables.h"
#include "tests/Files/Code/VMTestSupport.h"

using namespace vmtest;

namespace {

constexpr uint32_t kNoIndex = VM_REF_NO_INDEX | VM_REF_SCOPE_IN_WORD;

class VMFastPaths : public VMTest {
 protected:
  // Kind and number (or text) of the result, or the error's message.
  std::string Outcome(const Program& program, RValue* args, int argc) {
    std::string outcome;
    const std::string error = ScriptErrorOf([&] {
      RValue result = Run(program, argc, args, argc);
      outcome = std::to_string(result.Kind()) + ":";
      if (result.Kind() == VALUE_STRING) {
        outcome += Text(result);
      } else if (result.Kind() == VALUE_REAL || result.Kind() == VALUE_BOOL) {
        outcome += std::isnan(result.val) ? "nan" : std::to_string(result.val);
      }
      FREE_RValue(&result);
    });
    return error.empty() ? outcome : "error: " + error;
  }
};

// Argument 0 of the run, pushed as a whole variable.
Program& PushArgument(Program& p) {
  return p.PushVar(VM_SCOPE_ARGUMENTS, uint32_t(g_nStartGlobalVariables + 2) | kNoIndex);
}

TEST_F(VMFastPaths, SpecialisedWordsAgreeWithTheGeneralHandlers) {
  struct Case {
    const char* name;
    std::function<void(Program&)> build;
    const char* expected;  // for an argument holding 5.5
  };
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
         PushArgument(p).PushD(6).Set(1, V, D).Branch(VM_OP_BRANCH_TRUE, 5).PushD(1).Ret(D).PushD(2).Ret(D);
       },
       "0:2.000000"},
      {"variable below a constant, branch not taken",
       [](Program& p) {
         PushArgument(p).PushD(5).Set(1, V, D).Branch(VM_OP_BRANCH_TRUE, 5).PushD(1).Ret(D).PushD(2).Ret(D);
       },
       "0:1.000000"},
      {"variable equal within epsilon, false branch",
       [](Program& p) {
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
  // Each program also runs with the argument holding what the specialised
  // handlers leave to the general ones.
  RValue arguments[5];
  RValue_SetReal(&arguments[0], 5.5);
  RValue_SetString(&arguments[1], RefString::CreateCopy("3"));
  RValue_SetBool(&arguments[2], true);
  RValue_SetUndefined(&arguments[3]);
  RValue_SetReal(&arguments[4], std::numeric_limits<double>::quiet_NaN());
  VMDebuggerLink server;
  server.serverActive = [] { return true; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Program program;
    c.build(program);
    for (RValue& argument : arguments) {
      SCOPED_TRACE(argument.Kind());
      VM_SetDebuggerLink(nullptr);
      const std::string release = Outcome(program, &argument, 1);
      VM_SetDebuggerLink(&server);
      EXPECT_EQ(release, Outcome(program, &argument, 1));
      if (&argument == &arguments[0]) EXPECT_EQ(release, c.expected);
    }
  }
  for (RValue& argument : arguments) FREE_RValue(&argument);
}

}  // namespace
