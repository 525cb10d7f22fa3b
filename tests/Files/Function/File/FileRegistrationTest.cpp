// The "File.." group registers exactly the names of
// tests/data/function/file_names.txt in that order (registry indices follow
// from it); names whose modules are not built raise a clear error.
#include <set>
#include <string>

#include "Files/Code/FunctionRegistry.h"
#include "Files/Function/File/FileFunctions.h"
#include "tests/Files/Code/ValueTestSupport.h"
#include "tests/Files/Function/Common/NameListSupport.h"
#include "tests/Files/Function/Math/StringTestSupport.h"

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

TEST_F(FileRegistration, UnbuiltNamesSayTheyAreNotAvailableYet) {
  InitFileFunctions();
  for (const char* name : {"http_get", "http_set_connect_timeout"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(ErrorOf([&] { CallBuiltin(name, {}); }), std::string(name) + " is not available yet");
  }
}

}  // namespace
