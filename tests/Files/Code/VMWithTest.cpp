// With-blocks of interpreted code over instances of a test world: the
// order of the visits, self and other inside and after the block, leaving
// early, and the forms that take a value or a struct.
#include <vector>

#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/ObjectCasts.h"
#include "Files/Code/VMVariables.h"
#include "tests/Files/Code/VMTestSupport.h"
#include "tests/Files/Variable/VariableTestSupport.h"

using namespace vmtest;

namespace {

// Runs with-blocks over a test world and records who was self and other at each call of a
// registered script function. The programs call it inside the block and once more after it, so the
// last record shows whether the caller's self and other came back. Jump distances are written by
// hand in words, so adding an instruction to a program means recounting them. The visit list is
// global and has to be cleared between runs that share a test.
struct Visit {
  QJObjectBase* self;
  QJObjectBase* other;
};
std::vector<Visit> g_visits;

void F_Visit(RValue& result, CInstance* self, CInstance* other, int, RValue*) {
  g_visits.push_back({AsObject(self), AsObject(other)});
  RValue_SetUndefined(&result);
}

// Holds only while visit is the first function added after SetUp empties the registry.
constexpr int kVisit = 0;

// The opcode fills the top byte, bit 23 marks the struct form and the low 23 bits hold the jump
// distance.
uint32_t PushEnv(int32_t words, bool structForm = false) {
  return VM_OP_PUSH_ENV << 24 | (structForm ? 1u << 23 : 0u) | (uint32_t(words) & 0x7FFFFFu);
}
// A backward distance is cut to 23 bits: -3 becomes 0x7FFFFD. The early mark covers bits 20 to 23,
// which overlap the distance, so it is used with a distance of 0.
uint32_t PopEnv(int32_t words, bool early = false) {
  return VM_OP_POP_ENV << 24 | (early ? 0xF0u << 16 : 0u) | (uint32_t(words) & 0x7FFFFFu);
}

// with (target on the stack already) { visit(); } visit();
Program& WithVisit(Program& program) {
  // Counted in words with PushEnv at 0, the call takes 1 and 2, the discard 3 and PopEnv 4. So
  // PushEnv jumps 4 ahead to PopEnv, and PopEnv jumps 3 back to the call.
  return program.W(PushEnv(4)).Call(kVisit, 0).W(Word(VM_OP_POP_NULL, 0, V)).W(PopEnv(-3)).Call(kVisit, 0);
}

class VMWith : public VMTest {
 protected:
  void SetUp() override {
    VMTest::SetUp();
    FINALIZE_Code_Function();
    Function_Add("visit", F_Visit, 0, true);
    Instance_SetWorld(&world);
    g_visits.clear();
    world.DefineObject(3, "obj_ball");
    world.DefineObject(4, "obj_wall");
    // Both callers are of object 4, so a block over object 3 visits just the instances a test adds
    // itself.
    me = world.Add(100001, 4);
    them = world.Add(100002, 4);
  }
  void TearDown() override {
    Instance_SetWorld(nullptr);
    FINALIZE_Code_Function();
    test_report_names::Clear();
    VMTest::TearDown();
  }
  // The script error of the run, "" when none.
  std::string RunAs(const Program& program) {
    CCode code(0, false);
    code.m_pName = "with";
    program.Into(&code);
    RValue result;
    RValue_SetUndefined(&result);
    // Script errors are caught and returned as text, so a test that ignores the return value
    // relies on its visit checks.
    const std::string error = ScriptErrorOf(
        [&] { VM::Exec(&code, AsInstance(me), AsInstance(them), &result, nullptr, 0, nullptr); });
    FREE_RValue(&result);
    return error;
  }
  // The selves visited, the last one being the visit after the block.
  std::vector<QJObjectBase*> Selves() const {
    std::vector<QJObjectBase*> selves;
    for (const Visit& visit : g_visits) selves.push_back(visit.self);
    return selves;
  }

  TestWorld world;
  QJObjectBase* me = nullptr;
  QJObjectBase* them = nullptr;
};

}  // namespace

TEST_F(VMWith, TwoInstancesOfAnObjectAreVisitedInListOrderWithTheCallerAsOther) {
  QJObjectBase* a = world.Add(100003, 3);
  world.Add(100004, 3, INSTANCE_FLAG_DEACTIVATED);
  QJObjectBase* b = world.Add(100005, 3);
  Program program;
  program.PushI(3);
  RunAs(WithVisit(program));
  EXPECT_EQ(Selves(), (std::vector<QJObjectBase*>{a, b, me}));
  EXPECT_EQ(g_visits[0].other, me);
  EXPECT_EQ(g_visits[1].other, me);
  EXPECT_EQ(g_visits[2].other, them);
}

// The caller appears twice at the end: once as a member of the room inside the block and once for
// the call after it.
TEST_F(VMWith, TheWholeRoomIsVisitedFromTheLastInstanceToTheFirst) {
  QJObjectBase* a = world.Add(100003, 3);
  Program program;
  program.PushI(OWNER_ALL);
  RunAs(WithVisit(program));
  EXPECT_EQ(Selves(), (std::vector<QJObjectBase*>{a, them, me, me}));
}

// The single visit is the call after the block, made with the original self and other. Global is
// different: it raises an error instead of running zero times.
TEST_F(VMWith, TargetsThatNameNothingRunTheBlockZeroTimes) {
  for (int32_t target : {int32_t(OWNER_NOONE), -8, 7, 100077}) {
    SCOPED_TRACE(target);
    g_visits.clear();
    Program program;
    program.PushI(target);
    RunAs(WithVisit(program));
    ASSERT_EQ(g_visits.size(), 1u);
    EXPECT_EQ(g_visits[0].self, me);
    EXPECT_EQ(g_visits[0].other, them);
  }
  Program global;
  global.PushI(OWNER_GLOBAL);
  EXPECT_EQ(RunAs(WithVisit(global)), "Cannot use global in with statement");
}

TEST_F(VMWith, OtherAndSelfTradePlacesAndAnInstanceIdSelectsOne) {
  struct Case {
    int32_t target;
    QJObjectBase* self;
  } cases[] = {{OWNER_SELF, me}, {OWNER_OTHER, them}, {100002, them}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    g_visits.clear();
    Program program;
    program.PushI(c.target);
    RunAs(WithVisit(program));
    ASSERT_EQ(g_visits.size(), 2u);
    EXPECT_EQ(g_visits[0].self, c.self);
    // Other is the caller even when the target is the caller itself.
    EXPECT_EQ(g_visits[0].other, me);
  }
}

TEST_F(VMWith, LeavingEarlyOverThreeInstancesFreesTheTargetArrayAndRestoresSelf) {
  world.Add(100003, 3);
  world.Add(100004, 3);
  QJObjectBase* last = world.Add(100005, 3);
  // with (3) { visit(); break; } visit();
  Program program;
  // By words: PushEnv is 0, the early PopEnv 4, the branch 5, the looping PopEnv 6 and the last
  // call 7. The branch of 2 therefore skips the looping PopEnv, which would go back to word 1.
  program.PushI(3)
      .W(PushEnv(6))
      .Call(kVisit, 0)
      .W(Word(VM_OP_POP_NULL, 0, V))
      .W(PopEnv(0, true))
      .Branch(VM_OP_BRANCH, 2)
      .W(PopEnv(-5))
      .Call(kVisit, 0);
  RunAs(program);
  // With three instances the first visit is to the last one added, while the two in the earlier
  // test go in the order they were added.
  EXPECT_EQ(Selves(), (std::vector<QJObjectBase*>{last, me}));
  EXPECT_EQ(g_visits[1].other, them);
}

TEST_F(VMWith, AValueOnTheStackOrAStructNamesTheTarget) {
  QJObjectBase* a = world.Add(100003, 3);
  // pushi -9 before the push-environment: the value below is the target.
  Program byValue;
  // 0xFFF7 sign-extends to -9, which sends the push-environment to the value beneath it, here 3
  // for the object.
  byValue.PushVarD(3).W(Word(VM_OP_PUSH_IMMEDIATE, 0, 0, 0xFFF7u));
  RunAs(WithVisit(byValue));
  EXPECT_EQ(Selves(), (std::vector<QJObjectBase*>{a, me}));

  g_visits.clear();
  QJObjectBase* plain = NewStruct();
  RValue holder;
  holder.flags = 0;
  holder.kind = VALUE_OBJECT;
  holder.pObj = plain;
  RValue args[1] = {holder};
  CCode code(0, false);
  code.m_pName = "with";
  code.m_argumentCount = 1;
  Program byStruct;
  // Spelled out instead of using WithVisit because the push-environment needs its struct form; the
  // distances are the same.
  byStruct
      .PushVar(VM_SCOPE_ARGUMENTS,
               uint32_t(g_nStartGlobalVariables + 2) | VM_REF_NO_INDEX | VM_REF_SCOPE_IN_WORD)
      .W(PushEnv(4, true))
      .Call(kVisit, 0)
      .W(Word(VM_OP_POP_NULL, 0, V))
      .W(PopEnv(-3))
      .Call(kVisit, 0);
  byStruct.Into(&code);
  RValue result;
  RValue_SetUndefined(&result);
  // Called directly, as RunAs passes no arguments and the struct arrives as argument 0.
  VM::Exec(&code, AsInstance(me), AsInstance(them), &result, nullptr, 1, args);
  FREE_RValue(&result);
  EXPECT_EQ(Selves(), (std::vector<QJObjectBase*>{plain, me}));
}
