/*
 * Checks the table of built-in variables: the id each name gets, which entries can be assigned,
 * reads and writes by id, the table's limit and the name file written from it.
 * Variable_BuiltIn_Find turns a name into an id, and that id is the index into builtin_variables.
 * The table and its count, builtin_numb, are global state that some tests change by replacing
 * routines, filling the table or emptying it. The tests that expect 206 entries therefore need a
 * freshly registered table.
 */
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "Files/Base/MessageWindow.h"
#include "Files/Variable/BuiltInPlaceholders.h"
#include "tests/Files/Variable/VariableTestSupport.h"

namespace {

using BuiltInTest = VariableTest;

// The ids compiled code and saved states depend on.
TEST_F(BuiltInTest, IdsFollowTheRegistrationOrder) {
  // An id is a position in the table, so an entry added or removed in the middle shifts every id
  // after it. Names from both halves and both ends are pinned to show such a shift.
  const struct {
    const char* name;
    int id;
  } pinned[] = {
      {"x", 0},
      {"y", 1},
      {"alarm", 16},
      {"bbox_left", 22},
      {"drawn_by_sequence", 90},  // the last instance built-in
      {"argument_relative", 91},  // the first global built-in
      {"argument0", 93},
      {"argument15", 108},
      {"argument_count", 109},
      {"undefined", 113},
      {"room", 116},
      {"score", 121},
      {"fps", 173},
      {"current_time", 175},
      {"audio_bus_main", 191},
      {"os_type", 192},
      {"rollback_current_frame", 198},
      {"wallpaper_subscription_data", 205},
  };
  for (const auto& entry : pinned) {
    EXPECT_EQ(Variable_BuiltIn_Find(entry.name), entry.id) << entry.name;
    EXPECT_STREQ(Variable_BuiltIn_Find_Name(entry.id), entry.name);
  }
  // The first global built-in has id 91, so ids 0 to 90 belong to instances. The count is one more
  // than the last id, 205.
  EXPECT_EQ(g_nStartGlobalVariables, 91);
  EXPECT_EQ(builtin_numb, 206);
  EXPECT_EQ(Variable_BuiltIn_Find("not_a_built_in"), -1);
  // 206 is the first id past the end and -1 is what a failed lookup returns. Both give a fixed
  // text, so the result of a failed lookup can be passed on directly.
  EXPECT_STREQ(Variable_BuiltIn_Find_Name(206), "<unknown built-in variable>");
  EXPECT_STREQ(Variable_BuiltIn_Find_Name(-1), "<unknown built-in variable>");
}

TEST_F(BuiltInTest, AssignableExactlyWhenASetterIsGiven) {
  const struct {
    const char* name;
    bool assignable;
  } cases[] = {
      {"x", true},
      {"bbox_left", false},
      {"id", false},
      {"object_index", false},
      {"alarm", true},
      {"phy_speed", false},
      {"phy_active", true},
      {"argument", true},
      {"argument_count", false},
      {"score", true},
      {"fps", false},
      {"room_first", false},
      {"view_current", false},
      {"keyboard_string", true},
      {"os_type", false},
      {"font_texture_page_size", true},
  };
  for (const auto& c : cases) {
    const int id = Variable_BuiltIn_Find(c.name);
    // This has to stop the test: an id of -1 would index before the start of the table in the next
    // lines.
    ASSERT_GE(id, 0) << c.name;
    EXPECT_EQ(builtin_variables[id].f_canset, c.assignable) << c.name;
    EXPECT_EQ(builtin_variables[id].f_set != nullptr, c.assignable) << c.name;
  }
}

TEST_F(BuiltInTest, DirectAccessOutsideTheTableCallsNothing) {
  // The value starts as 42 so that the failed read can be seen to reset it to unset.
  QJRValue result(42.0);
  EXPECT_FALSE(Variable_GetBuiltIn_Direct(nullptr, 10000, ARRAY_INDEX_NO_INDEX, &result));
  EXPECT_EQ(result.Kind(), VALUE_UNSET);
  EXPECT_FALSE(Variable_GetBuiltIn_Direct(nullptr, 300, ARRAY_INDEX_NO_INDEX, &result));
  EXPECT_FALSE(Variable_GetBuiltIn_Direct(nullptr, -1, ARRAY_INDEX_NO_INDEX, &result));
  QJRValue value(1.0);
  EXPECT_FALSE(Variable_SetBuiltIn_Direct(nullptr, 10000, ARRAY_INDEX_NO_INDEX, &value));
  // A read-only built-in has no setter to call.
  EXPECT_FALSE(
      Variable_SetBuiltIn_Direct(nullptr, Variable_BuiltIn_Find("bbox_left"), ARRAY_INDEX_NO_INDEX, &value));
}

TEST_F(BuiltInTest, ReplacingRoutinesKeepsTheId) {
  QJObjectBase* instance = world.Add(100001, 0);
  world.Of(instance).x = 12.5;
  QJRValue result;
  // Id 0 is "x", so the getter returns the 12.5 just put into the instance.
  EXPECT_TRUE(
      Variable_GetBuiltIn_Direct(reinterpret_cast<CInstance*>(instance), 0, ARRAY_INDEX_NO_INDEX, &result));
  EXPECT_EQ(result.val, 12.5);
  // bbox_left is registered without a setter. Replacing its routines with a pair that has one
  // makes entry 22 assignable, while an unknown name is refused.
  EXPECT_TRUE(Variable_BuiltIn_Replace("bbox_left", GV_Placeholder, SV_Placeholder));
  EXPECT_TRUE(builtin_variables[22].f_canset);
  EXPECT_FALSE(Variable_BuiltIn_Replace("nope", GV_Placeholder, nullptr));
}

TEST_F(BuiltInTest, TableRefusesThe501stEntry) {
  // Static, so that the lambda below can reach it without a capture.
  static std::vector<std::string> shown;
  shown.clear();
  MessageWindow_Install([](const char* text) { shown.push_back(text); });
  std::vector<std::string> names;
  // The upper bound is included, which makes exactly one name more than there are free slots.
  for (int i = builtin_numb; i < MAX_BUILTIN_VARIABLES + 1; ++i)
    names.push_back("extra_" + std::to_string(i));
  for (const std::string& name : names) Variable_BuiltIn_Add(name.c_str(), GV_Placeholder, nullptr);
  MessageWindow_Install(nullptr);
  EXPECT_EQ(shown, std::vector<std::string>{"INTERNAL ERROR: Adding too many variables"});
  EXPECT_EQ(builtin_numb, MAX_BUILTIN_VARIABLES);
  // The last name but one took the last slot, and the name after it was not stored.
  EXPECT_EQ(Variable_BuiltIn_Find(names[names.size() - 2].c_str()), MAX_BUILTIN_VARIABLES - 1);
  EXPECT_EQ(Variable_BuiltIn_Find(names.back().c_str()), -1);
}

TEST_F(BuiltInTest, NameFileMarksReadOnlyBuiltIns) {
  // A writable array, because mkdtemp puts the directory's real name over the X characters.
  char directory[] = "/tmp/vnamesXXXXXX";
  ASSERT_NE(mkdtemp(directory), nullptr);
  ASSERT_TRUE(CreateNameFile(directory));
  const std::string path = std::string(directory) + "/vnames.txt";
  std::ifstream file(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  // There is one line for each built-in in id order, so a line's index is the id. A star follows
  // names that cannot be assigned.
  ASSERT_EQ(lines.size(), 206u);
  EXPECT_EQ(lines[0], "x");
  EXPECT_EQ(lines[22], "bbox_left*");
  EXPECT_EQ(lines[173], "fps*");
  EXPECT_EQ(lines[121], "score");
  // The file goes first, since rmdir removes only an empty directory.
  std::remove(path.c_str());
  rmdir(directory);
}

TEST_F(BuiltInTest, FinalizeEmptiesTheTable) {
  FINALIZE_Variable_Main();
  EXPECT_EQ(builtin_numb, 0);
  EXPECT_EQ(Variable_BuiltIn_Find("x"), -1);
  EXPECT_EQ(globdecl.length, 0);
  // Registering again starts the ids from 0, so "x" gets its old id back.
  INITIALIZE_Variable_BuiltIn();
  EXPECT_EQ(Variable_BuiltIn_Find("x"), 0);
}

}  // namespace
