// The "Math.." group registers exactly the names listed in
// tests/data/function/math_names.txt, in that order: registry indices follow
// from it.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/Files/Function/Common/BuiltinTestSupport.h"

namespace {

// Compares the function registry after InitMathFunctions with a text file, entry by entry:
// position, name and argument count. ReadList turns each line of the file into a Listed, and the
// test empties the registry before and after, so that indices start at 0.
struct Listed {
  std::string name;
  bool counted = false;
  int count = 0;
};

std::vector<Listed> ReadList(const std::string& path) {
  std::ifstream in(path);
  EXPECT_TRUE(in.good()) << "missing " << path;
  std::vector<Listed> list;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    Listed entry;
    fields >> entry.name;
    // Tells a line without a number from one that says 0, since count is 0 in both.
    entry.counted = static_cast<bool>(fields >> entry.count);
    list.push_back(entry);
  }
  return list;
}

TEST(MathRegistration, RegistersExactlyTheListedNamesInOrderWithTheirCounts) {
  FINALIZE_Code_Function();
  InitMathFunctions();
  const std::vector<Listed> list = ReadList(std::string(RUNNER_TEST_DATA_DIR) + "/function/math_names.txt");
  // Both sizes must match before the loop indexes the two lists together.
  ASSERT_EQ(list.size(), 178u);
  ASSERT_EQ(the_numb, 178);
  for (int i = 0; i < the_numb; ++i) {
    const Listed& entry = list[static_cast<size_t>(i)];
    SCOPED_TRACE(entry.name);
    EXPECT_EQ(the_functions[i].f_name, entry.name) << "registry index " << i;
    EXPECT_TRUE(entry.counted);
    EXPECT_EQ(the_functions[i].f_argnumb, entry.count);
  }
  FINALIZE_Code_Function();
}

}  // namespace
