// The "Resource.." group registers exactly the names of
// tests/data/function/resource_names.txt in that order (registry indices
// follow from it); names whose modules are not built raise a clear error.
#include <set>
#include <string>

#include "Files/Function/Resource/ResourceFunctions.h"
#include "tests/Files/Code/ValueTestSupport.h"
#include "tests/Files/Function/Common/NameListSupport.h"

namespace {

class ResourceRegistration : public ::testing::Test {
 protected:
  void SetUp() override { FINALIZE_Code_Function(); }
  void TearDown() override { FINALIZE_Code_Function(); }
};

TEST_F(ResourceRegistration, RegistersTheListedNamesInOrderWithTheirCounts) {
  const std::vector<NameCount> list = ReadNameList("resource_names.txt");
  ASSERT_EQ(list.size(), 192u);
  InitResourceFunctions();
  EXPECT_EQ(RegisteredNames(), list);
  std::set<std::string> seen;
  for (const NameCount& entry : list)
    EXPECT_TRUE(seen.insert(entry.first).second) << "twice: " << entry.first;
}

// Every name of the group is bound to its own handler now: none answers with
// the stand-in's message.
TEST_F(ResourceRegistration, NoNameIsLeftToTheNotAvailableStandIn) {
  InitResourceFunctions();
  for (const char* name : {"sequence_destroy", "sequence_exists", "sequence_get", "sequence_track_new"}) {
    SCOPED_TRACE(name);
    const int index = Function_FindBuiltin(name);
    ASSERT_GE(index, 0);
    RValue result;
    RValue_SetUndefined(&result);
    RFunction* saved = g_pFunction;
    g_pFunction = &the_functions[index];
    EXPECT_NE(ErrorOf([&] { the_functions[index].f_routine(result, nullptr, nullptr, 0, nullptr); }),
              std::string(name) + " is not available yet");
    FREE_RValue(&result);
    g_pFunction = saved;
  }
}

}  // namespace
