// The "Misc.." group registers exactly the flex-panel names of
// tests/data/function/flexpanel_names.txt and then those of misc_names.txt,
// in that order (registry indices follow from it), leaving out the native
// library calls in workshop mode.
#include <set>
#include <string>
#include <vector>

#include "Files/Function/Misc/MiscFunctions.h"
#include "Files/GameReader/HeaderFields.h"
#include "tests/Files/Function/Common/BuiltinTestSupport.h"
#include "tests/Files/Function/Common/NameListSupport.h"

namespace {

std::vector<NameCount> ReadFlexPanelList() { return ReadNameList("flexpanel_names.txt"); }

// What the group registers: the flex-panel names first, then its own.
std::vector<NameCount> ReadMiscList() {
  std::vector<NameCount> list = ReadFlexPanelList();
  for (const NameCount& entry : ReadNameList("misc_names.txt")) list.push_back(entry);
  return list;
}

std::vector<NameCount> Registered() { return RegisteredNames(); }

class MiscRegistration : public ::testing::Test {
 protected:
  void SetUp() override { FINALIZE_Code_Function(); }
  void TearDown() override {
    g_bSteamWorkshop = false;
    FINALIZE_Code_Function();
  }
};

TEST_F(MiscRegistration, RegistersTheListedNamesInOrderWithTheirCounts) {
  const std::vector<NameCount> list = ReadMiscList();
  ASSERT_EQ(ReadFlexPanelList().size(), 66u);
  ASSERT_EQ(list.size(), 66u + 115u);
  InitMiscFunctions();
  EXPECT_EQ(Registered(), list);
  std::set<std::string> seen;
  for (const NameCount& entry : list)
    EXPECT_TRUE(seen.insert(entry.first).second) << "twice: " << entry.first;
}

TEST_F(MiscRegistration, WorkshopModeLeavesOutTheThreeNativeLibraryCalls) {
  std::vector<NameCount> expected;
  for (const NameCount& entry : ReadMiscList())
    if (entry.first.rfind("external_", 0) != 0) expected.push_back(entry);
  ASSERT_EQ(expected.size(), 66u + 112u);
  g_bSteamWorkshop = true;
  InitMiscFunctions();
  EXPECT_EQ(Registered(), expected);
}

class MiscHandlers : public BuiltinTest {
 protected:
  void SetUp() override {
    BuiltinTest::SetUp();
    InitMiscFunctions();
  }
};

// The native library calls are bound to their own handlers, which answer a
// call without arguments without reading past them.
TEST_F(MiscHandlers, TheNativeLibraryCallsAnswerACallWithoutArguments) {
  EXPECT_EQ(ErrorOf([&] { Call("external_define"); }), "Wrong number of arguments to external_define()");
  EXPECT_EQ(Call("external_call").val, -1);
  EXPECT_EQ(Call("external_free").Kind(), VALUE_UNDEFINED);
}

}  // namespace
