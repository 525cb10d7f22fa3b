// Instance ids in the started bundle: the data file's header names the
// highest id its rooms place, so the runner never hands a made instance an
// id that a placed instance of some room already has.
#include <gtest/gtest.h>

#include "Files/Code/GameCodeApi.h"
#include "Files/Instance/Instance.h"
#include "tests/tools/gamebuild/StartedBundle.h"

namespace {

using game_bundle_test::Builtin;
using game_bundle_test::StartedBundle;

// Placed instances take the ids up to the header's highest; one made while
// the game runs takes an id no placed instance has.
TEST_F(StartedBundle, InstancesMadeWhileRunningTakeIdsOfTheirOwn) {
  const QJRValue id = Builtin("instance_create_depth", {0.0, 0.0, 0.0, 97.0});
  CInstance* made = CInstance::Find(id.asInt32());
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(Builtin("variable_instance_get", {id, "object_index"}).asReal(), 97);
  EXPECT_EQ(Builtin("instance_number", {97.0}).asReal(), 1);
  Builtin("instance_destroy", {id, false});  // a bare instance: no lists to free
}

}  // namespace
