// What a script cannot call yet: after every built-in group has registered
// its names and every built family has bound its handlers, the names still
// bound to the "not available yet" handler are exactly those of
// tests/data/function/unbuilt_names.txt, per group; a group whose
// registration is not built at all is listed by its routine. An issue that
// builds a family removes its names there; a name that goes back to waiting
// fails here.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "Files/Code/CompiledCalls.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Function/Common/NotAvailableYet.h"
#include "Files/Runner/Startup.h"
#include "tests/Files/Code/ValueTestSupport.h"

namespace {

constexpr char kFile[] = "/function/unbuilt_names.txt";

std::string FilePath() { return std::string(RUNNER_TEST_DATA_DIR) + kFile; }

std::vector<std::string> ListedLines() {
  std::ifstream in(FilePath());
  EXPECT_TRUE(in.good()) << "missing " << FilePath();
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line))
    if (!line.empty() && line[0] != '#') lines.push_back(line);
  return lines;
}

// Registers every group as start-up does (InitKZLFunctions), keeping which
// group registered each registry index, and answers the waiting names as
// "<group> <name>" lines: groups in start-up order, names sorted, a group
// routine not built yet as "<group> [<routine>]".
std::vector<std::string> WaitingLines() {
  FINALIZE_Code_Function();
  std::vector<std::string> groupOf;
  std::vector<std::string> unregistered;
  for (int g = 0; g < g_BuiltinGroupCount; ++g) {
    const std::string group = g_BuiltinGroups[g].line;
    for (const SStartupRoutine& routine : g_BuiltinGroups[g].routines) {
      if (routine.name == nullptr) continue;
      if (routine.routine == nullptr) {
        unregistered.push_back(group + " [" + routine.name + "]");
        continue;
      }
      routine.routine();
    }
    groupOf.resize(static_cast<size_t>(the_numb), group);
  }
  std::vector<std::string> lines;
  for (int g = 0; g < g_BuiltinGroupCount; ++g) {
    const std::string group = g_BuiltinGroups[g].line;
    std::vector<std::string> names;
    for (int i = 0; i < the_numb; ++i)
      if (groupOf[static_cast<size_t>(i)] == group && the_functions[i].f_routine == F_NotAvailableYet)
        names.push_back(group + " " + the_functions[i].f_name);
    std::sort(names.begin(), names.end());
    lines.insert(lines.end(), names.begin(), names.end());
    for (const std::string& routine : unregistered)
      if (routine.compare(0, group.size() + 1, group + " ") == 0) lines.push_back(routine);
  }
  return lines;
}

TEST(UnbuiltNames, TheNamesStillWaitingAreTheListedOnes) {
  const std::vector<std::string> listed = ListedLines();
  const std::vector<std::string> waiting = WaitingLines();
  const std::set<std::string> listedSet(listed.begin(), listed.end());
  const std::set<std::string> waitingSet(waiting.begin(), waiting.end());
  for (const std::string& line : waiting)
    EXPECT_TRUE(listedSet.count(line)) << "waiting but not listed in " << kFile << ": " << line;
  for (const std::string& line : listed)
    EXPECT_TRUE(waitingSet.count(line)) << "listed in " << kFile << " but built: " << line;
  EXPECT_EQ(listed, waiting) << "same lines, other order: groups in start-up order, names sorted";
  FINALIZE_Code_Function();
}

// The file is not a list of guesses: each of its names, called as compiled
// code calls a built-in, raises "<name> is not available yet".
TEST(UnbuiltNames, EveryListedNameSaysItIsNotAvailableYetWhenCalled) {
  int waitingNames = 0;
  for (const std::string& line : WaitingLines())
    if (line[line.find(' ') + 1] != '[') ++waitingNames;
  int called = 0;
  for (const std::string& line : ListedLines()) {
    const std::string name = line.substr(line.find(' ') + 1);
    if (name.front() == '[') continue;  // a routine, not a registered name
    SCOPED_TRACE(name);
    const int index = Function_FindBuiltin(name.c_str());
    ASSERT_GE(index, 0);
    RValue result;
    RValue_SetUndefined(&result);
    EXPECT_EQ(ErrorOf([&] { QJKZL_CallLegacyFunction(nullptr, nullptr, result, 0, index, nullptr); }),
              name + " is not available yet");
    ++called;
  }
  // Every waiting name was called; once all are built there is none.
  EXPECT_EQ(called, waitingNames);
  FINALIZE_Code_Function();
}

// Names that were bound to the waiting handler in the tables while their
// families were already built: the walk sees their own handlers.
TEST(UnbuiltNames, BuiltFamiliesAreNotListed) {
  const std::vector<std::string> listed = ListedLines();
  for (const char* line : {"Quja.. tilemap_get_at_pixel", "Graphic.. draw_sprite_ext", "Quja.. layer_get_id"})
    EXPECT_EQ(std::count(listed.begin(), listed.end(), line), 0) << line;
}

}  // namespace
