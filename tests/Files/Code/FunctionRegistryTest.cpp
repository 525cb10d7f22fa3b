// The built-in registry: growth, duplicate names and the shared id space.
#include "Files/Code/ExtensionCalls.h"
#include "tests/Files/Code/GameTestSupport.h"

namespace {

// Fills the built-in registry through Function_Add and reads it back by name, by index and by id.
// The routines are empty because no case runs them; they serve as distinct addresses to compare.
// Cases refer to records by fixed index, which works because the fixture finalizes the registry
// before and after a test, so the first add lands at index 0.
void F_One(RValue&, CInstance*, CInstance*, int, RValue*) {}
void F_Two(RValue&, CInstance*, CInstance*, int, RValue*) {}
RValue& kzl_Script_shadow(CInstance*, CInstance*, RValue& result, int, RValue**) { return result; }

using Registry = GameTest;

TEST_F(Registry, GrowsByFiveHundredRecords) {
  EXPECT_EQ(Function_Capacity(), 0);
  // Equal names do not merge: 500 adds of "f" take 500 records, which is what fills the first
  // block.
  for (int i = 0; i < 500; ++i) Function_Add("f", F_One, 0, true);
  EXPECT_EQ(Function_Capacity(), 500);
  // Record 501 no longer fits, so the capacity goes from 500 to 1000 while the_numb counts the
  // records in use.
  Function_Add("last", F_Two, 2, false);
  EXPECT_EQ(Function_Capacity(), 1000);
  EXPECT_EQ(the_numb, 501);
  int id = -1;
  EXPECT_TRUE(Code_Function_Find("last", &id));
  EXPECT_EQ(id, 500);
  FINALIZE_Code_Function();
  EXPECT_EQ(the_numb, 0);
  EXPECT_EQ(Function_Capacity(), 0);
}

TEST_F(Registry, ADuplicateNameIsFoundAtItsFirstIndexAndReplacedThere) {
  Function_Add("other", F_One, 0, true);
  Function_Add("twice", F_One, 1, true);
  Function_Add("twice", F_One, 2, true);
  int id = -1;
  EXPECT_TRUE(Code_Function_Find("twice", &id));
  EXPECT_EQ(id, 1);
  // Replacing stops at the first match, so index 1 changes and index 2 keeps its routine.
  Function_Replace("twice", F_Two);
  EXPECT_EQ(the_functions[1].f_routine, F_Two);
  EXPECT_EQ(the_functions[2].f_routine, F_One);
  Function_Replace("absent", F_Two);
  // A failed lookup also writes the output: id still held 1 from the search above and is now -1.
  EXPECT_FALSE(Code_Function_Find("absent", &id));
  EXPECT_EQ(id, -1);
  EXPECT_FALSE(Code_Function_Find("", &id));
  EXPECT_FALSE(Code_Function_Find(nullptr, &id));
}

TEST_F(Registry, IdSpacesOfBuiltInsScriptsAndExtensions) {
  Function_Add("builtin", F_One, 3, true);
  Function_Add("kzl_Script_shadow", F_One, 0, true);
  QJCompiledFunction entry{"kzl_Script_shadow", kzl_Script_shadow, nullptr};
  AddScript(&entry);
  int id = -1;
  EXPECT_TRUE(Code_Function_Find("kzl_Script_shadow", &id));
  EXPECT_EQ(id, 100000);  // a script hides the built-in of the same name
  EXPECT_EQ(Function_GetArguments(0), 3);
  EXPECT_EQ(Function_GetArguments(100003), -1);
  // Two built-ins occupy ids 0 and 1, so 2 and -5 name no record and give -100, unlike the -1 for
  // a script id.
  EXPECT_EQ(Function_GetArguments(-5), -100);
  EXPECT_EQ(Function_GetArguments(2), -100);
  // Id 500000 is passed on to the extensions as their index 0.
  EXPECT_EQ(Function_GetArguments(500000), Extension_Function_GetArguments(0));
}

TEST_F(Registry, ReadingARecordOutsideTheRegistryLeavesTheOutputs) {
  Function_Add("only", F_One, 4, true);
  const char* name = "kept";
  TRoutine routine = F_Two;
  int count = 9;
  // Index 1 is one past the single record, so name, routine and count must keep their start
  // values.
  Code_Function_GET_the_function(1, &name, &routine, &count);
  EXPECT_STREQ(name, "kept");
  EXPECT_EQ(routine, F_Two);
  EXPECT_EQ(count, 9);
  Code_Function_GET_the_function(0, &name, &routine, &count);
  EXPECT_STREQ(name, "only");
  EXPECT_EQ(count, 4);
  EXPECT_STREQ(GetFunctionName(nullptr), "Unknown Function");
}

TEST(ConstantNames, LettersDigitsAndUnderscoresOnly) {
  // A digit may follow but not lead, hence "_x1" passes and "1abc" fails.
  struct Case {
    const char* text;
    bool valid;
  } cases[] = {{"spr_player", true}, {"_x1", true},  {"A", true},  {"1abc", false},
               {"", false},          {"a-b", false}, {"é", false}, {"a b", false}};
  for (const Case& c : cases) EXPECT_EQ(CheckConstName(c.text), c.valid) << c.text;
}

}  // namespace
