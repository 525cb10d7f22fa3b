// Variable pushes and pops through every scope kind that a test world can
// reach: arguments, locals, noone, instances on the stack, and the store
// forms of the two pop layouts.
#include "Files/Code/VMVariables.h"
#include "Files/Variable/ScriptArguments.h"
#include "tests/Files/Code/VMTestSupport.h"
#include "tests/Files/Variable/VariableTestSupport.h"

using namespace vmtest;

namespace {

constexpr uint32_t kNoIndex = VM_REF_NO_INDEX | VM_REF_SCOPE_IN_WORD;

class VMVariables : public VMTest {
 protected:
  void SetUp() override {
    VMTest::SetUp();
    INITIALIZE_Variable_BuiltIn();
    Code_Variable_Reset();
    g_testWorld = &world;
    Instance_SetWorld(&world);
    g_fInstanceNotFound = false;
    g_subFunctionsOption = true;
    g_nGlobalVariables = 4;
    g_nInstanceVariables = 4;
    Variable_CreateGlobalObject(nullptr);
    Variable_Global_Init();
  }
  void TearDown() override {
    Instance_SetWorld(nullptr);
    g_testWorld = nullptr;
    Variable_Global_Forget();
    Variable_Global_ReleaseDeclarations();
    g_nGlobalVariables = 0;
    g_nInstanceVariables = 0;
    HeaderFields_Reset();
    test_report_names::Clear();
    VMTest::TearDown();
  }
  // Runs program with locals slots of its own.
  RValue RunWithLocals(const Program& program, int locals) {
    CCode code(0, false);
    code.m_pName = "test";
    code.m_localsCount = locals;
    program.Into(&code);
    RValue result;
    RValue_SetUndefined(&result);
    VM::Exec(&code, nullptr, nullptr, &result, nullptr, 0, nullptr);
    return result;
  }
  static int Id(const char* name) { return Code_Variable_FindAlloc_Slot_From_Name(nullptr, name); }
  static uint32_t Argument(int n) { return uint32_t(g_nStartGlobalVariables + 2 + n) | kNoIndex; }

  TestWorld world;
};

}  // namespace

TEST_F(VMVariables, AnArgumentBeyondTheCountReadsUndefinedAndCannotBeWritten) {
  RValue args[2];
  RValue_SetReal(&args[0], 4);
  RValue_SetReal(&args[1], 5);
  RValue result = Run(Program().PushVar(VM_SCOPE_ARGUMENTS, Argument(5)), 2, args);
  EXPECT_EQ(result.Kind(), uint32_t(VALUE_UNDEFINED));
  result = Run(Program().PushVar(VM_SCOPE_ARGUMENTS, Argument(1)), 2, args);
  EXPECT_EQ(result.val, 5.0);

  const std::string error = ScriptErrorOf(
      [&] { Run(Program().PushVarD(1).PopVar(V, V, VM_SCOPE_ARGUMENTS, Argument(5)), 2, args); });
  EXPECT_NE(error.find("Pop :: Execution Error - Variable Index [5] out of range [2]"), std::string::npos)
      << error;
  Run(Program().PushVarD(8).PopVar(V, V, VM_SCOPE_ARGUMENTS, Argument(0)), 2, args);
  EXPECT_EQ(args[0].val, 8.0);
}

TEST_F(VMVariables, FailedReadsRaiseTheirFirstApplicableMessage) {
  const int speed = Id("bounciness");
  struct Case {
    int16_t scope;
    uint32_t reference;
    const char* error;
  } cases[] = {
      {OWNER_NOONE, uint32_t(speed) | kNoIndex, "not set before reading it."},
      {VM_SCOPE_NEVER_SET, uint32_t(speed) | kNoIndex, "not set before reading it."},
      // No locals in the unit: the read fails without leaving the value unset.
      {VM_SCOPE_LOCAL, 0 | kNoIndex, "Push :: Execution Error - Variable Get -7."},
      {VM_SCOPE_LOCAL, 5 | kNoIndex, "Push :: Execution Error - Variable Get -7."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scope);
    const std::string error = ErrorOfRun(Program().PushVar(c.scope, c.reference));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
  EXPECT_EQ(ErrorOfRun(Program().PushVar(OWNER_NOONE, uint32_t(speed) | kNoIndex)),
            "Variable <unknown_object>.bounciness(" + std::to_string(speed) +
                ", -2147483648) not set before reading it.");
}

TEST_F(VMVariables, ALongStoresAsARealWithTheValueOnTopAndAsAnInt64UnderTheReference) {
  struct Case {
    uint32_t layout;
    uint32_t kind;
  } cases[] = {{I, VALUE_REAL}, {V, VALUE_INT64}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layout);
    RValue result = RunWithLocals(Program()
                                      .PushL(7)
                                      .PopVar(c.layout, L, VM_SCOPE_LOCAL, 0 | kNoIndex)
                                      .PushVar(VM_SCOPE_LOCAL, 0 | kNoIndex),
                                  1);
    EXPECT_EQ(result.Kind(), c.kind);
    EXPECT_EQ(c.kind == VALUE_REAL ? result.val : double(result.v64), 7.0);
  }
}

TEST_F(VMVariables, PrepareArrayReplacesANumberInALocalByAnEmptyArray) {
  VMExec exec{};
  exec.pLocals = QJAllocLocalStackNew(1);
  RValue_SetReal(VM_ObjectSlot(exec.pLocals, 0), 3);
  VMReference ref;
  ref.id = 0;
  ref.scope = VM_SCOPE_LOCAL;
  ref.prepare = true;
  RValue result;
  RValue_SetUnset(&result);
  EXPECT_TRUE(VM_ReadVariable(&exec, ref, nullptr, &result));
  const RValue* slot = VM_ObjectSlot(exec.pLocals, 0);
  ASSERT_EQ(slot->Kind(), uint32_t(VALUE_ARRAY));
  EXPECT_EQ(slot->pRefArray->m_length, 0);
  EXPECT_EQ(result.Kind(), uint32_t(VALUE_ARRAY));
  FREE_RValue(&result);
}

TEST_F(VMVariables, AnInstanceOnTheStackSkipsDeactivatedOnesAndStoresGoToIt) {
  world.DefineObject(3, "obj_ball");
  QJObjectBase* asleep = world.Add(100001, 3, INSTANCE_FLAG_DEACTIVATED);
  QJObjectBase* awake = world.Add(100002, 3);
  const int speed = Id("bounciness");
  RValue four;
  RValue_SetReal(&four, 4);
  Variable_SetValue_Direct(asleep, speed, ARRAY_INDEX_NO_INDEX, &four);
  RValue_SetReal(&four, 6);
  Variable_SetValue_Direct(awake, speed, ARRAY_INDEX_NO_INDEX, &four);
  RValue result = Run(Program().PushVarD(3).PushVar(VM_SCOPE_STACK, uint32_t(speed) | kNoIndex));
  EXPECT_EQ(result.val, 6.0);
  // value-on-top: the value, then the instance below it.
  Run(Program().PushVarD(100001).PushVarD(9).PopVar(I, V, VM_SCOPE_STACK, uint32_t(speed) | kNoIndex));
  RValue read;
  RValue_SetUnset(&read);
  Variable_GetValue_Direct(asleep, speed, ARRAY_INDEX_NO_INDEX, &read, false, false);
  EXPECT_EQ(read.val, 9.0);
  EXPECT_EQ(ErrorOfRun(Program().PushVarD(7).PushVar(VM_SCOPE_STACK, uint32_t(speed) | kNoIndex)),
            "Unable to find instance for object index 7");
}
