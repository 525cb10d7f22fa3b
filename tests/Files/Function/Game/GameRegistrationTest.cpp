// The "Game.." group registers exactly the names listed in
// tests/data/function/game_names.txt, in that order: registry indices follow
// from it.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Files/Code/FunctionRegistry.h"
#include "Files/Function/Game/RoomGameBuiltins.h"
#include "tests/Files/Function/Common/BuiltinTestSupport.h"

namespace {

// One line of the list: a name and its argument count, separated by whitespace.
struct Listed {
  std::string name;
  int count = 0;
};

std::vector<Listed> ReadList(const std::string& path) {
  std::ifstream in(path);
  // A missing file does not stop here: it gives an empty list, and the size assertion in the test
  // then ends it.
  EXPECT_TRUE(in.good()) << "missing " << path;
  std::vector<Listed> list;
  std::string line;
  while (std::getline(in, line)) {
    // Skipped lines must add no entry, since an entry's position is compared with the registry
    // index.
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    Listed entry;
    fields >> entry.name >> entry.count;
    list.push_back(entry);
  }
  return list;
}

TEST(GameRegistration, RegistersExactlyTheListedNamesInOrderWithTheirCounts) {
  FINALIZE_Code_Function();
  InitGameFunctions();
  const std::vector<Listed> list = ReadList(std::string(RUNNER_TEST_DATA_DIR) + "/function/game_names.txt");
  // Both sizes are asserted, not just expected, so that the loop cannot index past the end of the
  // list.
  ASSERT_EQ(list.size(), 99u);
  ASSERT_EQ(the_numb, 99);
  for (int i = 0; i < the_numb; ++i) {
    const Listed& entry = list[size_t(i)];
    SCOPED_TRACE(entry.name);
    EXPECT_EQ(the_functions[i].f_name, entry.name) << "registry index " << i;
    EXPECT_EQ(the_functions[i].f_argnumb, entry.count);
  }
  // The table is global; clearing it leaves nothing registered for the tests that follow.
  FINALIZE_Code_Function();
}

}  // namespace
