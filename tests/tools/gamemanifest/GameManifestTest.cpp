#include <gtest/gtest.h>

#include "tools/gamemanifest/IndexMap.h"

namespace {

const std::string kGameData = std::string(RUNNER_TEST_DATA_DIR) + "/../../game/data";

// The game's own manifest meets every demand its code makes (pinned indices,
// names, parents, flags, rooms, content and text ids): the census of what the
// code relies on, kept true on every build.
TEST(GameManifest, MeetsEveryDemandOfTheGameCode) {
  manifest::Manifest m;
  manifest::AssignedManifest assigned;
  manifest::Problems problems;
  EXPECT_TRUE(manifest::LoadCheckedManifest(kGameData, m, assigned, problems)) << problems.Text();
  EXPECT_GE(assigned.objects.slots.size(), 140u);
  EXPECT_GE(assigned.spriteTable.slots.size(), 832u);
  EXPECT_GE(m.demands.objects.size(), 28u);  // the demands file itself was read
}

}  // namespace
