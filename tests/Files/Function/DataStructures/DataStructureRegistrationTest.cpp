// The "DS.." group registers exactly the names listed in
// tests/data/function/ds_names.txt, in that order: registry indices follow
// from it.
#include <fstream>
#include <string>
#include <vector>

#include "Files/Function/DataStructures/DataStructureBuiltins.h"
#include "tests/Files/Function/Common/BuiltinTestSupport.h"

namespace {

// An entry's position among the lines kept here becomes its expected registry index, so blank and
// '#' lines can be added freely while moving a name cannot.
std::vector<std::string> ReadNames(const std::string& path) {
  std::ifstream in(path);
  EXPECT_TRUE(in.good()) << "missing " << path;
  std::vector<std::string> names;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line[0] != '#') names.push_back(line);
  }
  return names;
}

TEST(DataStructureRegistration, RegistersExactlyTheListedNamesInOrder) {
  // Index i is compared with name i, so the group has to start in an empty registry.
  FINALIZE_Code_Function();
  InitDataStructuresFunctions();
  const std::vector<std::string> names =
      ReadNames(std::string(RUNNER_TEST_DATA_DIR) + "/function/ds_names.txt");
  // Both counts are asserted before the loop, which indexes names up to the_numb.
  ASSERT_EQ(names.size(), 137u);
  ASSERT_EQ(the_numb, 137);
  for (int i = 0; i < the_numb; ++i) {
    SCOPED_TRACE(names[static_cast<size_t>(i)]);
    EXPECT_EQ(the_functions[i].f_name, names[static_cast<size_t>(i)]) << "registry index " << i;
  }
  FINALIZE_Code_Function();
}

}  // namespace
