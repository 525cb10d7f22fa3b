// The "File.." group registers exactly the names of
// tests/data/function/file_names.txt in that order (registry indices follow
// from it).
#include <set>
#include <string>

#include "Files/Code/FunctionRegistry.h"
#include "Files/Function/File/FileFunctions.h"
#include "tests/Files/Function/Common/NameListSupport.h"

namespace {

class FileRegistration : public ::testing::Test {
 protected:
  void SetUp() override { FINALIZE_Code_Function(); }
  void TearDown() override { FINALIZE_Code_Function(); }
};

TEST_F(FileRegistration, RegistersTheListedNamesInOrderWithTheirCounts) {
  const std::vector<NameCount> list = ReadNameList("file_names.txt");
  ASSERT_EQ(list.size(), 70u);
  InitFileFunctions();
  EXPECT_EQ(RegisteredNames(), list);
  std::set<std::string> seen;
  for (const NameCount& entry : list)
    EXPECT_TRUE(seen.insert(entry.first).second) << "twice: " << entry.first;
}

}  // namespace
