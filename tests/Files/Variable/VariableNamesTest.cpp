/*
 * Checks how variable names become ids and how ids become names again. A name is tried against the
 * built-in table first, and a name found nowhere gets a new id from VARIABLE_ID_FIRST_USER upward
 * when the call may allocate. User names live in separate stores: the instance and global name
 * lists, the name-to-id map and the all-names table, and the tests check which call reads or fills
 * which store. The fixture resets these tables before each test, so expected counts are taken
 * relative to the state at the start or after an explicit Code_Variable_Init.
 */
#include <cstdio>
#include <string>
#include <unordered_map>

#include "Files/Base/MurmurHash.h"
#include "Files/Base/Setting.h"
#include "Files/Code/QJMemory.h"
#include "Files/GameReader/HeaderFields.h"
#include "Files/Variable/BuiltInPlaceholders.h"
#include "tests/Files/Variable/VariableTestSupport.h"

namespace {

using NamesTest = VariableTest;

TEST_F(NamesTest, BuiltInNameResolvesToItsIndexEverywhereAndStaysOutOfTheUserTables) {
  // Taken first, so the last check shows that none of the lookups, not even the allocating one,
  // added a user entry for a built-in name.
  const int before = g_VarNamesInstance.m_count;
  EXPECT_EQ(Code_Variable_FindAlloc_Slot_From_Name(nullptr, "x"), 0);
  EXPECT_EQ(Code_Variable_Find_Slot_From_Name(nullptr, "room"), 116);
  EXPECT_EQ(Code_Variable_Find_Set("score", 0, 0), 121);
  EXPECT_EQ(Code_Variable_Find("x"), 0);
  EXPECT_EQ(New_Code_Variable_Find("x", 3), 0);
  // The map and the all-names table hold user names only, so both answer -1 for a name the
  // built-in lookups resolve to 0.
  EXPECT_EQ(Code_Variable_Find_Slot_From_Local_Name("x"), -1);
  EXPECT_EQ(Variable_FindNameNoAlloc("x"), -1);
  EXPECT_EQ(g_VarNamesInstance.m_count, before);
}

TEST_F(NamesTest, RunTimeMemberNameGetsOneNewIdOnce) {
  const int before = g_VarNamesInstance.m_count;
  const int first = Code_Variable_FindAlloc_Slot_From_Name(nullptr, "vida_maxima");
  // The id is the base plus the position in the instance list, and a new name lands at the old
  // count.
  EXPECT_EQ(first, VARIABLE_ID_FIRST_USER + before);
  EXPECT_EQ(g_VarNamesInstance.m_count, before + 1);
  EXPECT_EQ(Code_Variable_FindAlloc_Slot_From_Name(nullptr, "vida_maxima"), first);
  EXPECT_EQ(g_VarNamesInstance.m_count, before + 1);
  EXPECT_EQ(Code_Variable_Find_Slot_From_Name(nullptr, "vida_maxima"), first);
  // The plain find does not allocate: an unknown name gives -1 and stays unknown.
  EXPECT_EQ(Code_Variable_Find_Slot_From_Name(nullptr, "never_seen"), -1);
  Setting<bool> newLayout(g_subFunctionsOption, true);
  EXPECT_STREQ(Code_Variable_Find_Name(nullptr, first), "vida_maxima");
}

TEST_F(NamesTest, NameOfAnIdFollowsTheFormatOption) {
  EXPECT_STREQ(Code_Variable_Find_Name(nullptr, 0), "x");
  // 99999 and -1 both lie below the user range, so they get the built-in wording, not the
  // "<unknown variable>" text of user ids.
  EXPECT_STREQ(Code_Variable_Find_Name(nullptr, 99999), "<unknown built-in variable>");
  EXPECT_STREQ(Code_Variable_Find_Name(nullptr, -1), "<unknown built-in variable>");
  // Id registers in the instance list while Code_Variable_Find registers in the all-names table,
  // so each name can show which table the format option selects.
  const int member = Id("only_in_instance_table");
  const int listed = Code_Variable_Find("only_in_all_names");
  {
    Setting<bool> newLayout(g_subFunctionsOption, true);
    EXPECT_STREQ(Code_Variable_Find_Name(nullptr, member), "only_in_instance_table");
    EXPECT_STREQ(Code_Variable_Find_Name(nullptr, 150000), "<unknown variable>");
    // 150000 is far past the end of the instance list; once the map holds it, the name is found by
    // searching the map for the id.
    InsertToInstanceVarLookup("found_by_map_search", 150000);
    EXPECT_STREQ(Code_Variable_Find_Name(nullptr, 150000), "found_by_map_search");
  }
  Setting<bool> oldLayout(g_subFunctionsOption, false);
  EXPECT_STREQ(Code_Variable_Find_Name(nullptr, listed), "only_in_all_names");
  // Fifty past the last listed entry: outside the table, and no other store knows the id.
  EXPECT_STREQ(Code_Variable_Find_Name(nullptr, listed + 50), "<unknown variable>");
  // Without an entry in the all-names table, the instance table answers.
  const int later = Id("named_at_run_time");
  EXPECT_STREQ(Code_Variable_Find_Name(nullptr, later), "named_at_run_time");
  EXPECT_STREQ(Variable_GetName(listed), "only_in_all_names");
  // These two functions do not consult the built-in table, so an id below the user range gets the
  // plain unknown text.
  EXPECT_STREQ(Variable_GetName(5), "<unknown variable>");
  EXPECT_STREQ(Variable_GetName_Scope(nullptr, 5), "<unknown variable>");
}

TEST_F(NamesTest, AllNamesTableSearchesThenAppends) {
  const int id = Variable_FindName("health_bar");
  // VarNumb is read after the append, so the new entry's position is VarNumb - 1.
  EXPECT_EQ(id, VARIABLE_ID_FIRST_USER + VarNumb - 1);
  EXPECT_EQ(Variable_FindName("health_bar"), id);
  EXPECT_EQ(Variable_FindNameNoAlloc("health_bar"), id);
  EXPECT_EQ(Variable_FindNameNoAlloc("absent"), -1);
  // The all-names table is separate from the name-to-id map.
  EXPECT_EQ(Code_Variable_Find_Slot_From_Local_Name("health_bar"), -1);
}

TEST_F(NamesTest, LookupByKindFiltersNegativeIds) {
  InsertToInstanceVarLookup("negative", -7);
  Id("positive");
  // Kind 0 takes an id of either sign, kind 1 wants a non-negative one and kind 2 accepts a
  // negative one; the other kinds listed turn down the ids they are tried with.
  const struct {
    const char* name;
    int kind;
    bool found;
  } cases[] = {
      {"negative", 0, true}, {"negative", 1, false}, {"negative", 2, true},  {"negative", 4, false},
      {"positive", 1, true}, {"positive", 3, false}, {"positive", 5, false}, {"absent", 0, false},
  };
  for (const auto& c : cases) {
    const int id = New_Code_Variable_Find(c.name, c.kind);
    // Compared with -1 and not by sign, because -7 is a valid find here.
    EXPECT_EQ(id != -1, c.found) << c.name << " kind " << c.kind;
  }
  // A negative map id does not answer the slot lookup either.
  EXPECT_EQ(Code_Variable_Find_Slot_From_Name(nullptr, "negative"), -1);
  // The allocating lookup returns the stored -7 instead of giving the name a second id.
  EXPECT_EQ(Code_Variable_FindAlloc_Slot_From_Name(nullptr, "negative"), -7);
}

TEST_F(NamesTest, ReinsertingANameReplacesItsIdWithoutAddingAnEntry) {
  Code_Variable_Init(0, 0, 0);
  const char* names[] = {"a", "b", "c", "d", "e"};
  for (int i = 0; i < 5; ++i) InsertToInstanceVarLookup(names[i], 100000 + i);
  EXPECT_EQ(g_instanceVarLookup->GetSize(), 8);
  // An existing key only has its value overwritten, so the count stays 5.
  InsertToInstanceVarLookup("c", 123456);
  EXPECT_EQ(g_instanceVarLookup->GetCount(), 5);
  EXPECT_EQ(Code_Variable_Find_Slot_From_Local_Name("c"), 123456);
  InsertToInstanceVarLookup("f", 100005);
  // The sixth distinct name doubles the table from 8 slots to 16, and at that size the growth
  // threshold is 9.
  EXPECT_EQ(g_instanceVarLookup->GetSize(), 16);
  EXPECT_EQ(g_instanceVarLookup->GetGrowThreshold(), 9);
}

TEST_F(NamesTest, NameListGrowsByHalfAgain) {
  cARRAY_OF_POINTERS list;
  list.Reserve(8);
  std::vector<int> capacities;
  for (int i = 0; i < 31; ++i) {
    char name[8];
    std::snprintf(name, sizeof name, "n%d", i);
    EXPECT_EQ(list.AddPointer(QJStrDup(name)), i);
    if (capacities.empty() || capacities.back() != list.m_capacity) capacities.push_back(list.m_capacity);
  }
  // Each step is capacity + capacity / 2 + 1 in whole numbers: 8 + 4 + 1 = 13, 13 + 6 + 1 = 20, 20
  // + 10 + 1 = 31. The 31 names fill the last block exactly.
  EXPECT_EQ(capacities, (std::vector<int>{8, 13, 20, 31}));
  list.Clear();
}

TEST_F(NamesTest, LoadTimeLookupGrowsAnUndersizedInstanceTable) {
  // Room for one instance name only, so the second and third lookups must enlarge the list and
  // still hand out consecutive ids.
  Code_Variable_Init(0, 1, 0);
  EXPECT_EQ(Code_Variable_Find_Set("first", 0, 0), 100000);
  EXPECT_EQ(Code_Variable_Find_Set("second", 0, 0), 100001);
  EXPECT_EQ(Code_Variable_Find_Set("third", 0, 0), 100002);
  EXPECT_GE(g_VarNamesInstance.m_capacity, 3);
  Setting<bool> newLayout(g_subFunctionsOption, true);
  EXPECT_STREQ(Code_Variable_Find_Name(nullptr, 100002), "third");
}

TEST_F(NamesTest, LoadTimeLookupPrefersTheGlobalNameTable) {
  Code_Variable_Init(2, 2, 0);
  g_VarNamesGlobal.AddPointer(QJStrDup("alpha"));
  g_VarNamesGlobal.AddPointer(QJStrDup("beta"));
  // A global name answers with its position in the global list, here 1, and not with an id from
  // the user range.
  EXPECT_EQ(Code_Variable_Find_Set("beta", 0, 0), 1);
  EXPECT_EQ(Code_Variable_Find_Slot_From_Global_Name("alpha"), 0);
  EXPECT_EQ(Code_Variable_Find_Slot_From_Global_Name("gamma"), -1);
}

// Two names with the same 31-bit hash must not answer for each other.
TEST_F(NamesTest, BuiltInLookupComparesTextNotOnlyTheHash) {
  // Searches for a colliding pair instead of hard-coding one. With 2^31 possible hashes a repeat
  // is expected after some tens of thousands of names.
  std::unordered_map<uint32_t, std::string> seen;
  std::string first, second;
  char name[32];
  for (int i = 0; first.empty(); ++i) {
    std::snprintf(name, sizeof name, "collide_%d", i);
    uint32_t hash = murmurhash(name) & 0x7FFFFFFFu;
    auto [it, inserted] = seen.emplace(hash, name);
    // emplace leaves an existing entry alone, so it->second is the earlier name with this hash.
    // The counter makes every name different, so the two texts differ.
    if (!inserted) {
      first = it->second;
      second = name;
    }
  }
  Variable_BuiltIn_Add(first.c_str(), GV_Placeholder, nullptr);
  EXPECT_EQ(Variable_BuiltIn_Find(first.c_str()), builtin_numb - 1);
  EXPECT_EQ(Variable_BuiltIn_Find(second.c_str()), -1);
  // The second name is not a built-in despite its equal hash, so it must get a user id.
  EXPECT_GE(Code_Variable_FindAlloc_Slot_From_Name(nullptr, second.c_str()), VARIABLE_ID_FIRST_USER);
}

}  // namespace
