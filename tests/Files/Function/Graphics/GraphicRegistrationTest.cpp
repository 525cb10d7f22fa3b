// The "Graphic.." group registers exactly the names of
// tests/data/function/graphic_names.txt in that order (registry indices
// follow from it); every family that is built has bound its handlers, and
// the names of the others say they are not available yet.
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "Files/Function/Common/NotAvailableYet.h"
#include "Files/Function/Graphics/GraphicFamilies.h"
#include "Files/Function/Graphics/GraphicFunctions.h"
#include "tests/Files/Code/ValueTestSupport.h"
#include "tests/Files/Function/Common/NameListSupport.h"

namespace {

// The display and window names lead the list; the skeleton names follow the
// surfaces, and the debug-overlay names follow them.
constexpr size_t kWindowNames = 73;
constexpr size_t kFirstSkeletonName = 233;
constexpr size_t kSkeletonNames = 54;
constexpr size_t kOverlayNames = 24;

// The group's names that unbuilt_names.txt lists.
std::set<std::string> UnbuiltGraphicNames() {
  std::ifstream in(std::string(RUNNER_TEST_DATA_DIR) + "/function/unbuilt_names.txt");
  EXPECT_TRUE(in.good());
  std::set<std::string> names;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string group, name;
    if (fields >> group >> name && group == "Graphic..") names.insert(name);
  }
  return names;
}

class GraphicRegistration : public ::testing::Test {
 protected:
  void SetUp() override { FINALIZE_Code_Function(); }
  void TearDown() override { FINALIZE_Code_Function(); }
};

TEST_F(GraphicRegistration, RegistersTheListedNamesInOrderWithTheirCounts) {
  const std::vector<NameCount> list = ReadNameList("graphic_names.txt");
  ASSERT_EQ(list.size(), 314u);
  InitGraphicFunctions();
  EXPECT_EQ(RegisteredNames(), list);
  std::set<std::string> seen;
  for (const NameCount& entry : list)
    EXPECT_TRUE(seen.insert(entry.first).second) << "twice: " << entry.first;
  EXPECT_EQ(list[kWindowNames].first, "screen_save");
  EXPECT_EQ(list[kFirstSkeletonName].first, "skeleton_animation_set");
  EXPECT_EQ(list[kFirstSkeletonName + kSkeletonNames].first, "ref_create");
  EXPECT_EQ(list[kFirstSkeletonName + kSkeletonNames + kOverlayNames].first, "sprite_get_convex_hull");
}

// A family whose Install function misses a name, or misspells it, leaves
// the placeholder bound: every name outside the unbuilt families has a
// handler of its own.
TEST_F(GraphicRegistration, BuiltFamiliesBindEveryNameAndTheRestSayTheyAreNotAvailableYet) {
  const std::vector<NameCount> list = ReadNameList("graphic_names.txt");
  const std::set<std::string> unbuiltNames = UnbuiltGraphicNames();
  InitGraphicFunctions();
  for (size_t i = 0; i < list.size(); ++i) {
    const std::string& name = list[i].first;
    SCOPED_TRACE(name);
    // Only skeleton names may still be waiting for their handlers.
    const bool unbuilt = unbuiltNames.count(name) != 0;
    if (unbuilt) {
      EXPECT_TRUE(i >= kFirstSkeletonName && i < kFirstSkeletonName + kSkeletonNames);
    }
    const TRoutine routine = the_functions[i].f_routine;
    EXPECT_EQ(routine == F_NotAvailableYet, unbuilt);
    if (!unbuilt) continue;
    RValue result;
    RValue_SetUndefined(&result);
    RFunction* saved = g_pFunction;
    g_pFunction = &the_functions[i];
    EXPECT_EQ(ErrorOf([&] { routine(result, nullptr, nullptr, 0, nullptr); }),
              name + " is not available yet");
    g_pFunction = saved;
  }
}

}  // namespace
