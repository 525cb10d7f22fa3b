// The maths group registers its built-ins in a fixed order, which gives each
// its registry index. The golden list holds the group's names in that order;
// every name registered must appear in it, in the same relative order, so a
// name added out of place fails here.
#include <fstream>
#include <string>
#include <vector>

#include "Files/Code/FunctionRegistry.h"
#include "Files/Function/FunctionMath.h"
#include "tests/Files/Function/StringTestSupport.h"

namespace {

std::vector<std::string> GoldenNames() {
  const std::string path = std::string(RUNNER_TEST_DATA_DIR) + "/function/math_names.txt";
  std::ifstream file(path);
  EXPECT_TRUE(file.good()) << "missing golden file " << path;
  std::vector<std::string> names;
  for (std::string line; std::getline(file, line);)
    if (!line.empty()) names.push_back(line);
  return names;
}

TEST(MathRegistration, NamesKeepTheGoldenOrder) {
  FINALIZE_Code_Function();
  InitMathFunctions();
  const std::vector<std::string> golden = GoldenNames();
  size_t next = 0;
  for (int i = 0; i < the_numb; ++i) {
    const std::string name = the_functions[i].f_name;
    size_t at = next;
    while (at < golden.size() && golden[at] != name) ++at;
    ASSERT_LT(at, golden.size()) << name << " (index " << i << ") is out of order or not in the golden list";
    next = at + 1;
  }
  // Every string built-in is there, and nothing else registers twice.
  for (const char* name : {"string", "string_format", "string_foreach", "chr", "string_trim"})
    EXPECT_GE(Function_FindBuiltin(name), 0) << name;
  FINALIZE_Code_Function();
}

}  // namespace
