// The "Math.." group keeps the registration order listed in
// tests/data/function/math_names.txt: registry indices follow from it.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/Files/Function/BuiltinTestSupport.h"

namespace {

// One line of the list. When counted is false the line held only a name, and the argument count of
// that built-in is not compared.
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
    // The extraction fails on a line with a name alone, which leaves counted false; a negative
    // number still counts as given.
    entry.counted = static_cast<bool>(fields >> entry.count);
    list.push_back(entry);
  }
  return list;
}

TEST(MathRegistration, RegisteredNamesKeepTheListedOrderAndCounts) {
  // Starting from an empty registry makes the loop below see only what InitMathFunctions adds.
  FINALIZE_Code_Function();
  InitMathFunctions();
  const std::vector<Listed> list = ReadList(RUNNER_TEST_DATA_DIR "/function/math_names.txt");
  size_t next = 0;
  for (int i = 0; i < the_numb; ++i) {
    const std::string name = the_functions[i].f_name;
    SCOPED_TRACE(name);
    // The search only moves forward from the last match. Listed names that are not registered are
    // skipped, but a name registered too early or twice is no longer found and fails the
    // assertion.
    size_t at = next;
    while (at < list.size() && list[at].name != name) ++at;
    ASSERT_LT(at, list.size()) << "registered out of order, or not listed";
    if (list[at].counted) {
      EXPECT_EQ(the_functions[i].f_argnumb, list[at].count);
    }
    next = at + 1;
  }
  // Every counted name is one this module registers; none may be missing.
  for (const Listed& entry : list) {
    if (entry.counted) {
      EXPECT_GE(Function_FindBuiltin(entry.name.c_str()), 0) << entry.name;
    }
  }
  FINALIZE_Code_Function();
}

}  // namespace
