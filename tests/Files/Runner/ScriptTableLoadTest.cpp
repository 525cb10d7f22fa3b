/*
 * Writes a small game file into memory, loads it, and checks how scripts find their compiled
 * functions and how ids and names lead back to them. The fixture fills a table of five compiled
 * functions in an order that differs from the code records, so a lookup that mixed up the two
 * orders would bind the wrong function. The stub functions report through g_calls, which SetUp
 * clears. Tests that use a game file must call WriteGame, then Load, then Script_Prepare before
 * they look at bound entries or run a script. The last two tests add scripts directly and need no
 * file.
 */
#include <gtest/gtest.h>

#include <memory>

#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/RValue.h"
#include "Files/Language/LangMan.h"
#include "Files/Option/Option.h"
#include "Files/Script/CodeBinding.h"
#include "Files/Variable/GlobalVariables.h"
#include "ScriptLoadSupport.h"
#include "tools/gamedata/CodeWriter.h"
#include "tools/gamedata/HeaderWriter.h"
#include "tools/gamedata/OptionWriter.h"
#include "tools/gamedata/ScriptWriter.h"

namespace {

using runner_test::Image;

// What the test "game" saw.
struct Calls {
  int first = 0;
  int second = 0;
  int init = 0;
  int end = 0;
  int builtin = 0;
  // Written by First and Init alone, so it holds the self of whichever of the two ran last.
  CInstance* self = nullptr;
  CInstance* other = nullptr;
  // Stays 0 when First runs without arguments.
  double argument = 0;
};
Calls g_calls;

// Hands the result back so that a stub can set and return it in one statement.
RValue& SetReal(RValue& result, double value) {
  RValue_SetReal(&result, value);
  return result;
}

// A compiled script gets its arguments as an array of pointers, while Builtin below gets a plain
// array of values. The result 11, against 22 from Second, shows which of the two ran.
RValue& First(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
  ++g_calls.first;
  g_calls.self = self;
  g_calls.other = other;
  if (argc > 0) g_calls.argument = args[0]->val;
  return SetReal(result, 11);
}
RValue& Second(CInstance*, CInstance*, RValue& result, int, RValue**) {
  ++g_calls.second;
  return SetReal(result, 22);
}
RValue& Init(CInstance* self, CInstance* other, RValue& result, int, RValue**) {
  ++g_calls.init;
  g_calls.self = self;
  g_calls.other = other;
  return result;
}
// Changing New_Room here is what should keep the global scripts listed after this one from
// running.
RValue& End(CInstance*, CInstance*, RValue& result, int, RValue**) {
  ++g_calls.end;
  New_Room = -100;  // the game asks to end
  return result;
}
RValue& Event(CInstance*, CInstance*, RValue& result, int, RValue**) { return result; }

// Doubles its first argument, so 4.5 comes back as 9; the -1 marks a call that arrived without
// arguments.
void Builtin(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
  ++g_calls.builtin;
  SetReal(result, argc > 0 ? args[0].val * 2 : -1);
}

constexpr uint32_t kNop = 0;

class ScriptTableTest : public ::testing::Test {
 protected:
  // One test also calls this by hand for each of its cases, so it has to set again whatever an
  // earlier load may have changed, such as the ids in m_records.
  void SetUp() override {
    script_test::ResetScripts();
    g_calls = Calls{};
    // The ids of the two script records are deliberately not the ones their places in the script
    // list give, 100000 and 100002, so the test can see that loading rewrites them.
    m_records[0] = {"kzl_Script_first", 100003};
    m_records[1] = {"kzl_Script_second", 100001};
    m_records[2] = {"kzl_Object_obj_Create_0", 100002};
    // The compiled table lists the functions in another order than the file's code records.
    m_table[0] = {"kzl_GlobalScript_end", End, nullptr};
    m_table[1] = {"kzl_Script_second", Second, &m_records[1]};
    m_table[2] = {"kzl_Object_obj_Create_0", Event, &m_records[2]};
    m_table[3] = {"kzl_Script_first", First, &m_records[0]};
    m_table[4] = {"kzl_GlobalScript_init", Init, nullptr};
    g_pLLVMVars = new SLLVMVars{};
    // Must match the length of m_table.
    g_pLLVMVars->nCodeFuncs = 5;
    g_pLLVMVars->pKZLFuncs = m_table;
    g_pLLVMVars->ppVars = m_noVars;
    g_pLLVMVars->ppFuncs = m_noFuncs;
  }
  void TearDown() override { script_test::ResetScripts(); }

  // CODE records: 0 first, 1 init, 2 second, 3 end, 4 a record nothing compiled answers.
  void WriteCode() {
    std::vector<gamedata::CodeRecordSpec> records = {
        {"kzl_Script_first", {kNop}},
        {"kzl_GlobalScript_init", {kNop}},
        {"kzl_Script_second", {kNop, 0x59020000u | 0x40000000u, 0}},
        {"kzl_GlobalScript_end", {kNop}},
        {"kzl_Script_missing", {kNop}}};
    // Kept in a member because WriteVariables and WriteFunctions take the code writer afterwards.
    m_code = std::make_unique<gamedata::CodeChunkWriter>(m_writer, true, records);
  }

  // The code chunk has to be written before the variables and functions, which are given m_code to
  // work with. The finished bytes go to m_image and live as long as the fixture.
  void WriteGame(const std::vector<gamedata::ScriptSpec>& scripts, const std::vector<uint32_t>& globals) {
    gamedata::HeaderSpec header;
    gamedata::WriteHeader(m_writer, header);
    gamedata::OptionsSpec options;
    options.windowColour = 0x123456;
    options.constants = {{"LIMIT", "10"}};
    gamedata::WriteOptions(m_writer, options);
    gamedata::WriteLanguages(m_writer, {"hello"}, {{"English", "GB", {"Hello"}}});
    gamedata::WriteScripts(m_writer, scripts);
    gamedata::WriteGlobalScripts(m_writer, globals);
    WriteCode();
    gamedata::WriteVariables(m_writer, *m_code, {1, 0, 0}, {{"score", -5, -1, {}}, {"lives", -5, -1, {}}});
    // The use {2, 1} points at word 1 of code record 2, the instruction word that WriteCode places
    // after the first kNop.
    gamedata::WriteFunctions(m_writer, *m_code, {{"test_script_builtin", {{2, 1}}}});
    m_image = std::make_unique<Image>(m_writer.Finish());
  }

  // Runs the resolution pass over the same bytes before the real load, in the order start-up uses.
  // Only the outcome of the real load is returned.
  bool Load() {
    GetResolution(m_image->data(), m_image->size());
    return LoadGameData(m_image->data(), m_image->size());
  }

  // Only its address matters: it is passed as self and compared, and the stubs never look inside
  // it.
  int m_globalStandIn = 0;
  // m_table points into this array, so the two must live equally long.
  QJScriptRecord m_records[3];
  QJCompiledFunction m_table[5];
  SLLVMVarRecord* m_noVars[1] = {nullptr};
  SLLVMFuncRecord* m_noFuncs[1] = {nullptr};
  gamedata::GameDataWriter m_writer;
  std::unique_ptr<gamedata::CodeChunkWriter> m_code;
  std::unique_ptr<Image> m_image;
};

TEST_F(ScriptTableTest, AWholeGameLoadsBindsByNameAndRunsItsGlobalScripts) {
  Function_Add("test_script_builtin", Builtin, 1, false);
  // The second script is an empty entry that still takes a place, so "kzl_Script_second" gets
  // index 2 and id 100002. The global list names init, end and init again; the repeat shows
  // whether the run stops after end.
  WriteGame({{"kzl_Script_first", 0}, {"", 0, false}, {"kzl_Script_second", 2}}, {1, 3, 1});
  runner_test::ConsoleCapture console;
  ASSERT_TRUE(Load()) << console.Text();

  // Every script found its compiled function by name.
  ASSERT_EQ(Script_Number(), 3);
  // The empty entry counts towards Script_Number but has no data behind it.
  EXPECT_EQ(Script_Data(1), nullptr);
  EXPECT_EQ(Script_Data(0)->m_codeIndex, 0u);
  ASSERT_TRUE(Script_Prepare()) << console.Text();
  // Code record 0 is bound to table slot 3, which only a match by name can give.
  EXPECT_EQ(Script_Data(0)->m_pCompiledEntry, &m_table[3]);
  EXPECT_EQ(Script_Data(2)->m_pCompiledEntry, &m_table[1]);
  EXPECT_EQ(Script_FindCallQJC(Second), Script_Data(2));
  // Event is in the compiled table, but no script uses it.
  EXPECT_EQ(Script_FindCallQJC(Event), nullptr);
  // Script records take the script's id; an event keeps the id from the file.
  EXPECT_EQ(m_records[0].id, 100000);
  EXPECT_EQ(m_records[1].id, 100002);
  EXPECT_EQ(m_records[2].id, 100002);

  // The global scripts ran with the global object as self and other and
  // stopped once the game asked to end.
  EXPECT_EQ(g_calls.init, 1);
  EXPECT_EQ(g_calls.end, 1);
  ASSERT_NE(g_pGlobal, nullptr);
  EXPECT_EQ(g_calls.self, reinterpret_cast<CInstance*>(g_pGlobal));
  EXPECT_EQ(g_calls.other, reinterpret_cast<CInstance*>(g_pGlobal));
  // There is a unit for each of the three listed scripts, but the last slot stays null because the
  // run ended at the second.
  EXPECT_EQ(g_nGlobalScriptUnits, 3);
  EXPECT_NE(g_ppGlobalScripts[1], nullptr);
  EXPECT_EQ(g_ppGlobalScripts[2], nullptr);

  // The options and languages of the same file took effect.
  EXPECT_EQ(option_windowcolor, 0x123456u);
  EXPECT_EQ(option_const_name, std::vector<std::string>{"LIMIT"});
  EXPECT_EQ(CLangMan::m_NumLanguages, 1);
  EXPECT_STREQ(CLangMan::m_pLanguages[0].pStrings[0], "Hello");
}

TEST_F(ScriptTableTest, PerformRunsScriptsAndBuiltinsById) {
  Function_Add("test_script_builtin", Builtin, 1, false);
  // The id of a built-in comes from the registry, so it is looked up instead of written as a
  // number.
  int builtin = -1;
  ASSERT_TRUE(Code_Function_Find("test_script_builtin", &builtin));
  WriteGame({{"kzl_Script_first", 0}, {"", 0, false}, {"kzl_Script_second", 2}}, {});
  ASSERT_TRUE(Load());
  ASSERT_TRUE(Script_Prepare());

  CInstance* self = reinterpret_cast<CInstance*>(&m_globalStandIn);
  RValue arguments[1];
  SetReal(arguments[0], 4.5);
  RValue result;
  RValue_SetUndefined(&result);
  EXPECT_TRUE(Script_Perform(100000, self, nullptr, 1, &result, arguments));
  EXPECT_EQ(g_calls.first, 1);
  EXPECT_EQ(g_calls.self, self);
  EXPECT_EQ(g_calls.argument, 4.5);
  EXPECT_EQ(result.val, 11);
  EXPECT_TRUE(Script_Perform(builtin, self, nullptr, 1, &result, arguments));
  EXPECT_EQ(g_calls.builtin, 1);
  EXPECT_EQ(result.val, 9);
  std::vector<RValue> list(1, arguments[0]);
  // This overload takes the arguments as a vector and has no count.
  EXPECT_TRUE(Script_Perform(100002, self, nullptr, &result, &list));
  EXPECT_EQ(result.val, 22);

  // Empty entries, ids past the table, between the built-ins and the
  // scripts, and negative ids run nothing and leave the arguments alone.
  for (int id : {100001, 100003, the_numb, 99999, -1}) {
    SCOPED_TRACE(id);
    EXPECT_FALSE(Script_Perform(id, self, nullptr, 1, &result, arguments));
    EXPECT_EQ(arguments[0].val, 4.5);
  }
  // The three calls are the successful ones above, so none of the refused ids reached a function.
  EXPECT_EQ(g_calls.first + g_calls.second + g_calls.builtin, 3);
}

TEST_F(ScriptTableTest, CodeEntriesWithoutACompiledFunctionAreRefusedByName) {
  Function_Add("test_script_builtin", Builtin, 1, false);
  struct Case {
    const char* what;
    std::vector<gamedata::ScriptSpec> scripts;
    std::vector<uint32_t> globals;
    const char* message;
  };
  // Entry 4 has a record but no compiled function of its name, and entry 9 lies past the five
  // records. In the last case entry 1 is good, so the refusal must come from entry 4.
  const Case cases[] = {
      {"a script",
       {{"kzl_Script_missing", 4}},
       {},
       "kzl_Script_missing refers to code entry 4 (kzl_Script_missing)"},
      {"a script past the records",
       {{"kzl_Script_far", 9}},
       {},
       "kzl_Script_far refers to code entry 9, which has no record"},
      {"a global script",
       {},
       {1, 4},
       "Global initialisation script refers to code entry 4 (kzl_Script_missing)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    script_test::ResetScripts();
    // The loop reuses one fixture, so the table and counters are set up again and the writer,
    // already finished by the previous case, is replaced.
    SetUp();
    m_writer = gamedata::GameDataWriter();
    WriteGame(c.scripts, c.globals);
    runner_test::ConsoleCapture console;
    EXPECT_FALSE(Load());
    EXPECT_TRUE(console.Has(c.message)) << console.Text();
  }
}

TEST_F(ScriptTableTest, AScriptThatCannotBeBoundFailsThePreparation) {
  // Bound positionally by a test with no data file: entry 1 has no function.
  QJCompiledFunction table[2] = {{"kzl_Script_a", First, nullptr}, {"kzl_Script_b", nullptr, nullptr}};
  // The count is 1, so the second entry lies past the announced table as well as having a null
  // function.
  QJC_StubSetFunctionTable(table, 1);
  Script_StubAdd(&table[0], false);
  Script_StubAdd(&table[1], false);
  script_test::ErrorCatcher errors;
  EXPECT_FALSE(Script_Prepare());
  EXPECT_NE(script_test::ErrorCatcher::s_form.find("COMPILATION ERROR in Script: kzl_Script_b"),
            std::string::npos)
      << script_test::ErrorCatcher::s_form;
}

TEST_F(ScriptTableTest, LookupsByNameAndId) {
  QJCompiledFunction table[5] = {{"kzl_Script_walk", First, nullptr},
                                 {"walk", First, nullptr},
                                 {"kzl_Script_walk", Second, nullptr},
                                 {"run", Second, nullptr},
                                 {"kzl_Script_jump", Second, nullptr}};
  // Each added script takes the next index, and its id is 100000 plus that index.
  for (QJCompiledFunction& entry : table) Script_StubAdd(&entry, false);

  EXPECT_EQ(Script_Find("kzl_Script_walk"), 2);  // the last of equal names
  EXPECT_EQ(Script_Find("walk"), 1);
  EXPECT_EQ(Script_Find("fly"), -1);
  EXPECT_EQ(Script_Find_Id("walk"), 100002);  // "kzl_Script_walk" comes later than "walk"
  EXPECT_EQ(Script_Find_Id("run"), 100003);
  EXPECT_EQ(Script_Find_Id("jump"), 100004);
  EXPECT_EQ(Script_Find_Id("kzl_Script_jump"), 100004);
  EXPECT_EQ(Script_Find_Id("fly"), -1);

  // An index and the matching id are both accepted, so 3 and 100003 mean the same script.
  EXPECT_EQ(Script_Exists(100003), Script_Exists(3));
  EXPECT_TRUE(Script_Exists(3));
  EXPECT_FALSE(Script_Exists(100005));
  EXPECT_FALSE(Script_Exists(-1));
  EXPECT_STREQ(Script_Name(4), "kzl_Script_jump");
  EXPECT_STREQ(Script_Name(5), "<undefined>");
  // Script_Id_Name drops the "kzl_Script_" prefix that Script_Name keeps.
  EXPECT_STREQ(Script_Id_Name(100004), "jump");
  EXPECT_STREQ(Script_Id_Name(3), "run");
  EXPECT_STREQ(Script_Id_Name(7), "<undefined>");
  std::vector<int32_t> ids;
  Script_List(ids);
  EXPECT_EQ(ids, (std::vector<int32_t>{100000, 100001, 100002, 100003, 100004}));
  // Entries 2, 3 and 4 share this function, and the lookup gives the first of them.
  EXPECT_EQ(Script_FindCallQJC(Second), Script_Data(2));
  EXPECT_EQ(Script_FindCompileIndex(0), nullptr);  // natively compiled: no bytecode units
}

}  // namespace
