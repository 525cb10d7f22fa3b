/*
 * Checks that the variable records in an SLLVMVars end up with the right ids and that the tables
 * get the right sizes. The calls go in a fixed order: Variable_SizeTables takes the counts,
 * Variable_BindGlobalRecords numbers the global records, and Variable_BindRecords handles the
 * rest. Results land in the records' own ids and in global counters, so the fixture clears that
 * shared state before each test.
 */
#include "Files/Base/Setting.h"
#include "Files/GameReader/HeaderFields.h"
#include "Files/GameReader/LLVMVars.h"
#include "Files/Variable/VariableHandOver.h"
#include "tests/Files/Variable/VariableTestSupport.h"

namespace {

class HandOverTest : public VariableTest {
 protected:
  void SetUp() override {
    VariableTest::SetUp();
    // The hand-over sizes the tables only while no global object exists.
    Variable_Global_Forget();
    Code_Variable_Reset();
  }
  void Bind(SLLVMVars& vars) {
    Variable_SizeTables(&vars);
    Variable_BindGlobalRecords(&vars);
    Variable_BindRecords(&vars);
  }
};

// As the game hands its records over: the user names in order, then the
// built-in names it uses.
TEST_F(HandOverTest, UserNamesTakeIdsInHandOverOrderAndBuiltInsTheirIndexes) {
  // An id of -1 means not yet bound. User names get 100000 plus their position, so beta at
  // position 1 becomes 100001, while x and room get the built-in indexes 0 and 116.
  SLLVMVarRecord alpha{"alpha", -1}, beta{"beta", -1}, gamma{"gamma", -1}, x{"x", -1}, room{"room", -1};
  SLLVMVarRecord* records[] = {&alpha, &beta, &gamma, &x, &room, nullptr};
  SLLVMVars vars{};
  vars.nGlobalVariables = 3;
  vars.nInstanceVariables = 3;
  vars.ppVars = records;
  Variable_SizeTables(&vars);
  EXPECT_EQ(g_nGlobalVariables, 3);
  EXPECT_EQ(g_nInstanceVariables, 3);
  Variable_BindGlobalRecords(&vars);
  EXPECT_EQ(alpha.id, 100000);
  EXPECT_EQ(gamma.id, 100002);
  EXPECT_EQ(x.id, -1);  // not a global record: bound after the chunks
  EXPECT_EQ(Code_Variable_Find_Slot_From_Global_Name("beta"), 1);
  Variable_BindRecords(&vars);
  EXPECT_EQ(beta.id, 100001);
  EXPECT_EQ(x.id, 0);
  EXPECT_EQ(room.id, 116);
  EXPECT_EQ(VarNumb, 3);
  for (bool option : {false, true}) {
    Setting<bool> layout(g_subFunctionsOption, option);
    EXPECT_STREQ(Code_Variable_Find_Name(nullptr, 100001), "beta");
  }
  // Members named later continue the sequence.
  EXPECT_EQ(Code_Variable_FindAlloc_Slot_From_Name(nullptr, "delta"), 100003);
  EXPECT_EQ(Code_Variable_FindAlloc_Slot_From_Name(nullptr, "alpha"), 100000);
}

TEST_F(HandOverTest, CountsThatUnderstateTheRecordsDoNotOverrun) {
  // The record far arrives with its id already set, well past what the counts 3 and 1 cover.
  // Binding has to keep that id and still resolve it in both directions.
  SLLVMVarRecord a{"a", -1}, b{"b", -1}, c{"c", -1}, far{"far", 100040};
  SLLVMVarRecord* records[] = {&a, &b, &c, &far, nullptr};
  SLLVMVars vars{};
  vars.nGlobalVariables = 3;
  vars.nInstanceVariables = 1;
  vars.ppVars = records;
  Bind(vars);
  EXPECT_EQ(c.id, 100002);
  EXPECT_EQ(far.id, 100040);
  EXPECT_STREQ(Code_Variable_Find_Name(nullptr, 100040), "far");
  EXPECT_EQ(Code_Variable_Find_Slot_From_Local_Name("far"), 100040);
}

TEST_F(HandOverTest, ExistingGlobalObjectKeepsTheCounts) {
  g_nGlobalVariables = 2;
  g_nInstanceVariables = 2;
  // The global object is created while the counts are 2, so the 50 handed over afterwards must be
  // ignored.
  Variable_CreateGlobalObject(nullptr);
  SLLVMVars vars{};
  vars.nGlobalVariables = 50;
  vars.nInstanceVariables = 50;
  Variable_SizeTables(&vars);
  EXPECT_EQ(g_nGlobalVariables, 2);
  EXPECT_EQ(g_pGlobal->m_numVars, 2u);
  EXPECT_EQ(g_pScopeHead, g_pGlobal);
}

}  // namespace
