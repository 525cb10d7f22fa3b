// The physics group: its names in order with their counts, the world and
// fixture names built, the others still waiting.
#include <gtest/gtest.h>

#include "Files/Code/ScriptException.h"
#include "Files/Function/Physics/PhysicsRegistration.h"
#include "Files/Instance/PhysicsHooks.h"
#include "Files/Room/RoomSeams.h"
#include "tests/Files/Function/Common/NameListSupport.h"

namespace {

// Registers the physics group in a freshly cleared function table, then compares the table with
// the stored list and checks the hooks; TearDown clears both so later tests see neither.
class PhysicsRegistration : public ::testing::Test {
 protected:
  void SetUp() override {
    FINALIZE_Code_Function();
    InitPhysicsFunctions();
  }
  void TearDown() override {
    FINALIZE_Code_Function();
    Instance_SetPhysicsHooks(nullptr);
    Room_SetSeams(nullptr);
  }
};

TEST_F(PhysicsRegistration, RegistersTheGroupInOrderWithItsCounts) {
  EXPECT_EQ(RegisteredNames(), ReadNameList("physics_names.txt"));
}

TEST_F(PhysicsRegistration, InstallsTheWorldInTheSeamsOfInstancesRoomsAndTheStep) {
  // Registration by itself must fill these pointers, because no test code sets them. Checking for
  // non-null shows that they are connected, not what they do.
  const InstancePhysicsHooks& hooks = Instance_PhysicsHooks();
  EXPECT_NE(hooks.createBody, nullptr);
  EXPECT_NE(hooks.destroyBody, nullptr);
  EXPECT_NE(hooks.deleteWorld, nullptr);
  EXPECT_NE(hooks.update, nullptr);
  EXPECT_NE(hooks.pixelToMetre, nullptr);
  EXPECT_NE(Room_Seams().createPhysicsWorld, nullptr);
  EXPECT_NE(Room_Seams().copyPhysicsWorld, nullptr);
}

}  // namespace
