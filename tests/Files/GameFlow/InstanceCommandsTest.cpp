/*
 * Tests the commands that create, destroy and change instances, mainly through the order in which
 * events run. Each test issues commands against the fixture's room, then compares the recorded
 * trace with the exact lines expected and checks the instance's flags and object index. TakeTrace
 * empties the trace, so each comparison covers the commands since the last one. Failures are
 * checked in two modes: errors thrown as exceptions, and errors suppressed so that the command
 * returns.
 */
#include "Files/Code/QJObjectBase.h"
#include "Files/Code/ScriptError.h"
#include "Files/Code/ScriptRef.h"
#include "Files/Collision/CollisionTrees.h"
#include "Files/GameFlow/InstanceCommands.h"
#include "Files/Object/Event.h"
#include "tests/Files/GameFlow/InstanceCommandsFixture.h"

namespace commands_test {
namespace {

using InstanceCommands = CommandsGame;

// Never called here. Its address is needed to build a script reference that can be bound.
void BoundCall(CInstance*, CInstance*) {}

// Returns -1 when the variable is missing or not a real number, so a callback can tell "not set
// yet" from the struct's 5.
double HpOf(QJObjectBase* object) {
  RValue* value = object->FindValue("hp");
  return value != nullptr && value->Kind() == VALUE_REAL ? value->val : -1;
}

TEST_F(InstanceCommands, CreateRunsPreCreateWithDefaultsAndCreateWithTheStructsValues) {
  QJObjectBase* values = QJObjectBase::Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
  values->Add("hp", 5.0, 0);
  RValue method;
  // The method starts out bound to the struct itself, which lets the checks below tell a rebound
  // copy from the original.
  QJSetScriptRef(&method, reinterpret_cast<PFUNC_QJC>(reinterpret_cast<void*>(BoundCall)), values);
  values->Add("act", method, 0);
  FREE_RValue(&method);
  std::vector<std::string> seen;
  OnEvent() = [&](int type, CInstance* self) {
    // Records what the instance looks like from inside each event, which the trace alone cannot
    // show.
    seen.push_back(std::to_string(type) + " hp " + std::to_string(int(HpOf(self))) + " created " +
                   std::to_string(self->Is(INSTANCE_CREATED)));
  };
  CInstance* made = Command_Create_Depth(kChild, 4, 5, -10, nullptr, values);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"precreate 100001", "create 100001"}));
  // Type 14 is Pre-Create and 0 is Create. The struct's values and the created flag both arrive
  // between the two events, so hp reads -1 with the flag clear, then 5 with it set.
  EXPECT_EQ(seen, (std::vector<std::string>{"14 hp -1 created 0", "0 hp 5 created 1"}));
  EXPECT_EQ(made->i_x, 4);
  EXPECT_EQ(made->i_depth, -10);
  // The struct's method is copied bound to the instance; the struct keeps its own.
  RValue* act = made->FindValue("act");
  ASSERT_TRUE(act != nullptr && act->Kind() == VALUE_OBJECT);
  EXPECT_EQ(static_cast<CScriptRef*>(act->pObj)->m_boundThis.pObj, made);
  EXPECT_EQ(static_cast<CScriptRef*>(values->FindValue("act")->pObj)->m_boundThis.pObj, values);
  // A second instance from the same struct is bound to itself, not the first.
  CInstance* second = Command_Create_Depth(kChild, 0, 0, 0, nullptr, values);
  EXPECT_EQ(static_cast<CScriptRef*>(second->FindValue("act")->pObj)->m_boundThis.pObj, second);
  EXPECT_EQ(Command_Create(kWall, 1, 2)->i_objindex, kWall);
}

TEST_F(InstanceCommands, MissingObjectsAndLayersCreateNothing) {
  EXPECT_EQ(ErrorOf([] { Command_Create_Depth(42, 0, 0, 0, nullptr, nullptr); }),
            "Creating instance for non-existing object: 42");
  EXPECT_EQ(ErrorOf([] { Command_Create(-7, 0, 0); }), "Creating instance for non-existing object: -7");
  EXPECT_EQ(ErrorOf([] { Command_Create_Layer(kChild, 0, 0, 12, nullptr, nullptr); }),
            "instance_create_layer :: specified layer (12) does not exist");
  EXPECT_EQ(ErrorOf([] { Command_Create_Layer(kChild, 0, 0, "Missing", nullptr, nullptr); }),
            "instance_create_layer :: specified layer \"Missing\" does not exist");
  // The instance is null, yet the error names the object: the object index is checked before the
  // instance is used.
  EXPECT_EQ(ErrorOf([] { Command_Change(nullptr, 42, false); }),
            "Asking to change into non-existing object: 42");
  // With errors suppressed the same commands return null instead of throwing. The count of 0 below
  // also covers the throwing calls above, which must not leave a half-made instance in the room.
  g_fSuppressErrors = true;
  EXPECT_EQ(Command_Create_Layer(kChild, 0, 0, 12, nullptr, nullptr), nullptr);
  EXPECT_EQ(Command_Create(42, 0, 0), nullptr);
  EXPECT_EQ(m_room->m_Active.count(), 0);
  EXPECT_TRUE(TakeTrace().empty());
}

TEST_F(InstanceCommands, DestroyInCreateRunsDestroyAndCleanUpBeforeTheCallReturns) {
  OnEvent() = [](int type, CInstance* self) {
    // Destroys the instance while its creation is still under way. The nested Destroy and Clean Up
    // run at once, inside the Create call.
    if (type == EVENT_CREATE) Command_Destroy(self);
  };
  // The counter is static and not reset by the fixture, so the test compares it with its value
  // before the command.
  const int marked = CInstance::ms_markedCount;
  CInstance* made = Command_Create_Depth(kChild, 0, 0, 0, nullptr, nullptr);
  EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"precreate 100001", "create 100001", "destroy 100001",
                                                   "cleanup 100001"}));
  // The instance is marked, not freed, so the returned pointer can still be read and even passed
  // to Command_Destroy again.
  EXPECT_TRUE(made->Is(INSTANCE_MARKED | INSTANCE_CLEANED_UP));
  Command_Destroy(made);  // twice: nothing more
  EXPECT_TRUE(TakeTrace().empty());
  EXPECT_EQ(CInstance::ms_markedCount, marked + 1);
  EXPECT_TRUE(g_ActiveListDirty);
  EXPECT_EQ(ErrorOf([] { Command_Destroy(nullptr); }), "not an instance");
}

TEST_F(InstanceCommands, ChangeRunsTheEventsOfBothObjectsOrNone) {
  CInstance* plain = Add(kPlain, 0, 0);
  Command_Change(plain, kPlain, true);  // its own object: nothing
  EXPECT_FALSE(plain->Is(INSTANCE_OBJECT_CHANGED));
  Command_Change(plain, kChild, true);  // plain has no Destroy: only the child's events
  EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"precreate 100001", "create 100001"}));
  EXPECT_EQ(plain->i_objindex, kChild);
  EXPECT_TRUE(plain->Is(INSTANCE_OBJECT_CHANGED));
  // The Destroy and Clean Up events of a change do not mark the instance, as it lives on under its
  // new object.
  EXPECT_FALSE(plain->Is(INSTANCE_MARKED));
  // The wall has no events of its own, so just the child's two closing events appear. The solid
  // flag follows the new object.
  Command_Change(plain, kWall, true);
  EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"destroy 100001", "cleanup 100001"}));
  EXPECT_TRUE(plain->Is(INSTANCE_SOLID));
  // Already destroyed: no Destroy or Clean Up again.
  CInstance* child = Add(kChild, 50, 50);
  Command_Destroy(child);
  // Discards the destroy and cleanup lines, so the next comparison would show them if the change
  // ran them a second time.
  TakeTrace();
  Command_Change(child, kParent, true);
  // Create events still run on an instance that is already destroyed; the guard covers the closing
  // events alone.
  Command_Change(child, kChild, true);
  EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"precreate 100002", "create 100002"}));
  Command_Change(child, kPlain, false);
  EXPECT_TRUE(TakeTrace().empty());
  EXPECT_EQ(child->i_objindex, kPlain);
}

TEST_F(InstanceCommands, PositionCommandsTakeEveryInstanceOnThePointInListOrder) {
  Add(kChild, 0, 0);
  Add(kChild, 5, 5);
  CInstance* away = Add(kChild, 40, 40);
  // The boxes cover 0 to 9 and 5 to 14 on both axes, so (7, 7) lies in both. The third box covers
  // 40 to 49 and is missed.
  Command_DestroyAt(7, 7);
  EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"destroy 100001", "cleanup 100001", "destroy 100002",
                                                   "cleanup 100002"}));
  EXPECT_FALSE(away->Is(INSTANCE_MARKED));
  EXPECT_TRUE(Command_ObjectAt(45, 45, CollisionDomain::Room, kChild));
  EXPECT_FALSE(Command_ObjectAt(7, 7, CollisionDomain::Room, kChild));  // marked
  EXPECT_FALSE(Command_ObjectAt(45, 45, CollisionDomain::UI, kChild));
  Command_ChangeAt(45, 45, kPlain, false);
  EXPECT_EQ(away->i_objindex, kPlain);
  // The one instance at (0, 0) is already marked, yet the error is still raised: a bad object
  // index is reported even with nothing to change.
  EXPECT_EQ(ErrorOf([] { Command_ChangeAt(0, 0, 42, false); }),
            "Asking to change into non-existing object: 42");
  EXPECT_EQ(ErrorOf([&] { Command_SetSprite(away, 9); }), "Setting instance to non-existing sprite: 9");
}

}  // namespace
}  // namespace commands_test
