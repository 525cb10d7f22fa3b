// Variable pushes and pops through every scope kind that a test world can
// reach: arguments, locals, noone, instances on the stack, the store forms
// of the two pop layouts, and the element operations of nested indexing.
#include "Files/Code/ArrayAccess.h"
#include "Files/Code/MethodValues.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/VMVariables.h"
#include "Files/Variable/ScriptArguments.h"
#include "tests/Files/Code/VMTestSupport.h"
#include "tests/Files/Variable/VariableTestSupport.h"

using namespace vmtest;

namespace {

// Checks how interpreted code reads and writes variables, by running short programs against a
// small test world and then looking at the result, the caller's arguments or the instances. The
// fixture rebuilds the variable tables, the global object and the world around each test, so slot
// numbers must be asked for inside a test. References combine a slot number with the flags in this
// constant, which mark them as having no index and their scope in the instruction word. Two tests
// also drive element access, where a prepare step has to come before a nested store.
constexpr uint32_t kNoIndex = VM_REF_NO_INDEX | VM_REF_SCOPE_IN_WORD;

class VMVariables : public VMTest {
 protected:
  // The base set-up runs first, and the tables are reset before a test can allocate names in them.
  // Both world pointers are given the same TestWorld, so the test helpers and the interpreter look
  // at the same instances.
  void SetUp() override {
    VMTest::SetUp();
    INITIALIZE_Variable_BuiltIn();
    Code_Variable_Reset();
    MethodPrototype_Reset();  // its members were named in the tables just dropped
    g_testWorld = &world;
    Instance_SetWorld(&world);
    g_fInstanceNotFound = false;
    g_subFunctionsOption = true;
    g_nGlobalVariables = 4;
    g_nInstanceVariables = 4;
    Variable_CreateGlobalObject(nullptr);
    Variable_Global_Init();
  }
  // Undoes the set-up while the fixture still exists. The world is a member and dies with the
  // fixture, so the global pointers to it are cleared here; the base class, set up first, is torn
  // down last.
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
    // Has to be set before the run: in a unit without locals, a read of local 0 fails with
    // "Variable Get -7".
    code.m_localsCount = locals;
    program.Into(&code);
    RValue result;
    // Exec gets a result that already holds a valid value. The caller of this helper owns what
    // comes back and frees it if it holds a count.
    RValue_SetUndefined(&result);
    VM::Exec(&code, nullptr, nullptr, &result, nullptr, 0, nullptr);
    return result;
  }
  // Finds the slot of a name or allocates one, so repeated calls with one name in a test agree.
  static int Id(const char* name) { return Code_Variable_FindAlloc_Slot_From_Name(nullptr, name); }
  // Arguments are addressed by slot number, beginning two after g_nStartGlobalVariables: argument
  // 5 is that start plus 7. No check is made against the argument count, which lets the tests name
  // arguments that were not passed.
  static uint32_t Argument(int n) { return uint32_t(g_nStartGlobalVariables + 2 + n) | kNoIndex; }

  TestWorld world;
};

}  // namespace

// Reading and writing differ past the end: with two arguments, reading argument 5 quietly gives
// undefined, while storing to it raises an error that names index 5 and count 2.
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
  // The store shows up in the caller's own array, so the interpreter works on the arguments in
  // place and not on copies.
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
  // The whole message is compared here. The slot number depends on what was allocated before, so
  // it is put in at run time; the second number is what a reference without an index prints.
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
    // Stores and reads back in one run, because the local slots belong to that run.
    RValue result = RunWithLocals(Program()
                                      .PushL(7)
                                      .PopVar(c.layout, L, VM_SCOPE_LOCAL, 0 | kNoIndex)
                                      .PushVar(VM_SCOPE_LOCAL, 0 | kNoIndex),
                                  1);
    EXPECT_EQ(result.Kind(), c.kind);
    // The member read must match the kind, as a real's bits taken as an int64 would not give 7.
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
  // Turns the read into a preparing one: the 3 in the slot gives way to an array of length 0,
  // which is also what the read returns.
  ref.prepare = true;
  RValue result;
  RValue_SetUnset(&result);
  EXPECT_TRUE(VM_ReadVariable(&exec, ref, nullptr, &result));
  const RValue* slot = VM_ObjectSlot(exec.pLocals, 0);
  // Fatal on failure, because the next line follows pRefArray, which is only meaningful for an
  // array.
  ASSERT_EQ(slot->Kind(), uint32_t(VALUE_ARRAY));
  EXPECT_EQ(slot->pRefArray->m_length, 0);
  EXPECT_EQ(result.Kind(), uint32_t(VALUE_ARRAY));
  FREE_RValue(&result);
}

// The two instances hold 4 and 6, so the value read tells which was chosen. Object index 3 passes
// over the deactivated one and gives 6, but the instance id 100001 still reaches it, so the store
// of 9 lands there.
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

namespace {

// An argument holding a one-element array of the number 4.
RValue ArrayOfFour() {
  RValue value;
  value.kind = VALUE_ARRAY;
  value.flags = 0;
  // The caller owns this array and releases it by freeing the value.
  value.pRefArray = ARRAY_RefAlloc(1);
  RValue_SetReal(&value.pRefArray->m_Array[0], 4);
  return value;
}

}  // namespace

// The store grows both levels: the outer array goes from length 1 to 3 with a real 0 in the gap,
// and the new inner array goes from 0 to 2. The value is pushed first, then container and outer
// index for the prepare, then the inner index for the store.
TEST_F(VMVariables, NestedElementsAreStoredThroughAPreparedContainerAndReadBack) {
  RValue args[1] = {ArrayOfFour()};
  const uint32_t array = Argument(0);
  // a[2][1] = "ab", then a[2][1] read level by level.
  RValue result = Run(Program()
                          .PushVarS(2)
                          .PushVar(VM_SCOPE_ARGUMENTS, array)
                          .PushI(2)
                          .Break(VM_BREAK_PREPARE_CONTAINER)
                          .PushI(1)
                          .Break(VM_BREAK_POP_ELEMENT)
                          .PushVar(VM_SCOPE_ARGUMENTS, array)
                          .PushI(2)
                          .Break(VM_BREAK_PUSH_ELEMENT)
                          .PushI(1)
                          .Break(VM_BREAK_PUSH_ELEMENT),
                      1, args);
  EXPECT_EQ(Text(result), "ab");
  EXPECT_EQ(g_pArraySetContainer, nullptr);
  const RefDynamicArrayOfRValue* outer = args[0].pRefArray;
  ASSERT_EQ(outer->m_length, 3);
  EXPECT_EQ(outer->m_Array[0].val, 4.0);
  EXPECT_EQ(outer->m_Array[1].Kind(), uint32_t(VALUE_REAL));
  EXPECT_EQ(outer->m_Array[1].val, 0.0);
  ASSERT_EQ(outer->m_Array[2].Kind(), uint32_t(VALUE_ARRAY));
  const RefDynamicArrayOfRValue* inner = outer->m_Array[2].pRefArray;
  ASSERT_EQ(inner->m_length, 2);
  EXPECT_EQ(inner->m_Array[0].val, 0.0);
  // The stored string is the one the result shares: the stack let go of its
  // own count when the store released the value's entry.
  ASSERT_EQ(inner->m_Array[1].pRefString, result.pRefString);
  EXPECT_EQ(result.pRefString->m_refCount, 2);
  // Gives back the result's count before result is assigned again; the array element keeps its
  // own.
  FREE_RValue(&result);

  // A container that is an array already stays; its element is read through
  // the reference the prepare left.
  result = Run(Program()
                   .PushVarD(7)
                   .PushVar(VM_SCOPE_ARGUMENTS, array)
                   .PushI(2)
                   .Break(VM_BREAK_PREPARE_CONTAINER)
                   .PushI(0)
                   .Break(VM_BREAK_POP_ELEMENT)
                   .PushVar(VM_SCOPE_ARGUMENTS, array)
                   .PushI(2)
                   .Break(VM_BREAK_PREPARE_CONTAINER)
                   .PushI(1)
                   .Break(VM_BREAK_PUSH_ELEMENT),
               1, args);
  EXPECT_EQ(Text(result), "ab");
  EXPECT_EQ(inner->m_Array[0].val, 7.0);
  // The same pointer as before shows that preparing an element that is already an array keeps it,
  // along with the "ab" stored at index 1.
  EXPECT_EQ(outer->m_Array[2].pRefArray, inner);
  FREE_RValue(&result);
  // Releases the outer array and what it holds, so outer and inner must not be followed
  // afterwards.
  FREE_RValue(&args[0]);
}

TEST_F(VMVariables, ElementOperationsRaiseOnMissesAndMisuse) {
  struct Case {
    const char* name;
    // The argument reference comes in as a parameter, so the lambdas capture nothing and convert
    // to plain function pointers.
    void (*build)(Program&, uint32_t array);
    const char* error;
  };
  // The number in the second brackets is the length of the array being indexed: 1 for the argument
  // itself, 0 for an inner array that was just prepared.
  const Case cases[] = {
      {"a read past the end",
       [](Program& p, uint32_t a) { p.PushVar(VM_SCOPE_ARGUMENTS, a).PushI(5).Break(VM_BREAK_PUSH_ELEMENT); },
       "Variable Index [5] out of range [1]"},
      {"a read of a number",
       [](Program& p, uint32_t) { p.PushVarD(1).PushI(0).Break(VM_BREAK_PUSH_ELEMENT); },
       "trying to index a variable which is not an array"},
      {"a store without a reference",
       [](Program& p, uint32_t a) {
         p.PushVarD(1).PushVar(VM_SCOPE_ARGUMENTS, a).PushI(0).Break(VM_BREAK_POP_ELEMENT);
       },
       "Array setup incorrect"},
      {"a store at a negative index",
       [](Program& p, uint32_t a) {
         // Preparing element 0 replaces its 4 by an empty array, so the store at -1 is measured
         // against length 0.
         p.PushVarD(1)
             .PushVar(VM_SCOPE_ARGUMENTS, a)
             .PushI(0)
             .Break(VM_BREAK_PREPARE_CONTAINER)
             .PushI(-1)
             .Break(VM_BREAK_POP_ELEMENT);
       },
       "Variable Index [-1] out of range [0]"},
      {"a prepare of a number",
       [](Program& p, uint32_t) { p.PushVarD(1).PushI(0).Break(VM_BREAK_PREPARE_CONTAINER); },
       "variable is not an array"},
      {"a prepare at a negative index",
       [](Program& p, uint32_t a) {
         p.PushVar(VM_SCOPE_ARGUMENTS, a).PushI(-1).Break(VM_BREAK_PREPARE_CONTAINER);
       },
       "Variable Index [-1] out of range [1]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Program program;
    c.build(program, Argument(0));
    // Made anew for each case, because a prepare changes the array it works on.
    RValue args[1] = {ArrayOfFour()};
    const std::string error = ScriptErrorOf([&] {
      RValue result = Run(program, 1, args);
      FREE_RValue(&result);
    });
    EXPECT_EQ(error, c.error);
    FREE_RValue(&args[0]);
  }
}
