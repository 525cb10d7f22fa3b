/*
 * Runs a CRoom through gtest cases and checks its lists, ids, views, stored records and clean-up
 * against exact values. The fixture replaces what a room calls out to: RecordEvent receives the
 * events it runs, and CountingTrees tallies its calls on the collision trees. Instances made
 * through AddInstance are owned by the room, so a test looks at its linked lists with Ids() and,
 * after a room is destroyed, at the recorded events. Much of the state is global (the id counter,
 * the marked count, the current room, the carried instances), so SetUp and TearDown put it back
 * around each test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Code/Collector.h"
#include "Files/Code/HandleValidation.h"
#include "Files/Code/RefTypes.h"
#include "Files/Code/ScriptException.h"
#include "Files/Instance/CollisionTreeHooks.h"
#include "Files/Instance/Room.h"
#include "Files/Instance/RoomHooks.h"
#include "Files/Variable/VariableAccess.h"
#include "InstanceTestSupport.h"

namespace instance_test {
namespace {

// One recorded event. The defaulted comparison lets a test compare a whole vector of events, order
// included, in one expectation.
struct CleanUp {
  int id, type;
  bool operator==(const CleanUp&) const = default;
};
// The room's event runner is a plain function with no context argument, so the record lives in a
// function static that both RecordEvent and the tests can reach. SetUp empties it, as it outlasts
// a single test.
std::vector<CleanUp>& Events() {
  static std::vector<CleanUp> events;
  return events;
}
// Keeps the id and not the pointer, because the instance may be freed by the time a test reads the
// record.
void RecordEvent(CInstance* instance, int type, int) { Events().push_back({instance->i_id, type}); }

// Counts the lines written to it.
struct LineCounter : tagIConsole {
  int lines = 0;
  std::string first;
  bool Create(const wchar_t*, bool) override { return true; }
  // Stores the raw format string without expanding its arguments. The count is tested before it
  // goes up, so only the first call sets the text.
  void Output(const char* format, ...) override {
    if (lines++ == 0) first = format;
  }
};

// Follows the room links from the head, so the result shows list order as well as membership.
std::vector<int> Ids(const CInstanceRoomList& list) {
  std::vector<int> ids;
  for (CInstance* i = list.first(); i != nullptr; i = i->m_pRoomNext) ids.push_back(i->i_id);
  return ids;
}

// Counts what the room asks of the collision trees.
struct CountingTrees final : CollisionTreeHooks {
  int inserts = 0;
  int rebuilds = 0;
  int drops = 0;
  void Insert(CInstance*) override { ++inserts; }
  void Rebuild(bool) override { ++rebuilds; }
  void DeleteTrees() override { ++drops; }
};

// Rooms delete what they take out here (the collector is off, as under
// "-headless"), so every instance a room made is freed with it.
class RoomTest : public InstanceTest {
 protected:
  void SetUp() override {
    InstanceTest::SetUp();
    g_fGarbageCollection = false;
    // Ids are handed out by raising this counter first, so the first instance of each test gets
    // 100001.
    room_maxid = 100000;
    Events().clear();
    Room_SetEventRunner(RecordEvent);
    m_trees = CountingTrees();
    Instance_SetCollisionTrees(&m_trees);
  }
  // The tree hooks go first, so destroying the room no longer reaches m_trees. The room is
  // destroyed while the collector is still off and the event runner is still set; only then are
  // the globals restored.
  void TearDown() override {
    Instance_SetCollisionTrees(nullptr);
    m_room.reset();
    Run_Room = nullptr;
    persinst = nullptr;
    persnumb = 0;
    CInstance::ms_markedCount = 0;
    g_nManagedObjectGuard = 0;
    Room_SetEventRunner(nullptr);
    Room_SetFirstRoomTest(nullptr);
    g_fGarbageCollection = true;
    room_maxid = kFirstInstanceId - 1;
    InstanceTest::TearDown();
  }
  // Built on first use, which is after SetUp has installed the hooks. A test that resets m_room
  // gets a fresh room from the next call.
  CRoom& Room() {
    if (m_room == nullptr) m_room = std::make_unique<CRoom>();
    return *m_room;
  }
  // The flag and the global count go up together; RemoveMarked is expected to bring the count back
  // to zero.
  void Mark(CInstance* instance) {
    instance->i_flags |= INSTANCE_MARKED;
    ++CInstance::ms_markedCount;
  }

  CountingTrees m_trees;
  std::unique_ptr<CRoom> m_room;
};

TEST_F(RoomTest, NewRoomHasTheDefaultSizeSpeedAndEightInvisibleViews) {
  CRoom& room = Room();
  EXPECT_EQ(room.m_speed, 30);
  EXPECT_EQ(room.m_width, 640);
  EXPECT_EQ(room.m_height, 480);
  EXPECT_FALSE(room.m_persistent || room.m_enableViews || room.m_clearViewportBackground ||
               room.m_clearDisplayBuffer);
  for (const CViewKZ& view : room.m_Views) {
    EXPECT_FALSE(view.visible);
    EXPECT_EQ(view.xview, 0);
    EXPECT_EQ(view.yview, 0);
    EXPECT_EQ(view.wview, 640);
    EXPECT_EQ(view.hview, 480);
    EXPECT_EQ(view.xport, 0);
    EXPECT_EQ(view.yport, 0);
    EXPECT_EQ(view.wport, 640);
    EXPECT_EQ(view.hport, 480);
    EXPECT_EQ(view.hborder, 32);
    EXPECT_EQ(view.vborder, 32);
    EXPECT_EQ(view.hspeed, -1);
    EXPECT_EQ(view.vspeed, -1);
    EXPECT_EQ(view.object, -1);
    EXPECT_EQ(view.cameraID, -1);
  }
  EXPECT_EQ(room.m_Active.count(), 0);
  EXPECT_EQ(room.m_pStorageInstances, nullptr);
}

// View 3 is moved off its defaults first, so the reset is visible: width 100 returns to 640 and
// speed 60 to 30, while surface 7 stays.
TEST_F(RoomTest, ClearKeepsTheViewSurface) {
  CRoom& room = Room();
  room.m_Views[3].surfaceId = 7;
  room.m_Views[3].visible = true;
  room.m_Views[3].wview = 100;
  room.m_speed = 60;
  room.Clear();
  EXPECT_EQ(room.m_Views[3].surfaceId, 7);
  EXPECT_FALSE(room.m_Views[3].visible);
  EXPECT_EQ(room.m_Views[3].wview, 640);
  EXPECT_EQ(room.m_speed, 30);
}

// Truncation is toward zero and not downward: -3.5 is stored as -3, where rounding down would give
// -4, and both -0.9 and 0.9 become 0.
TEST_F(RoomTest, StoredInstancesTruncateTheirPositionAndTakeTheNextId) {
  CRoom& room = Room();
  const struct {
    float x, y;
    int32_t storedX, storedY;
  } cases[] = {{10.7f, -3.5f, 10, -3}, {-0.9f, 0.9f, 0, 0}, {123.0f, 4.99f, 123, 4}};
  int expectedId = room_maxid;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    const int id = room.AddInstanceToStorage(c.x, c.y, kPlain);
    EXPECT_EQ(id, ++expectedId);
    EXPECT_EQ(room_maxid, id);
    // Read again on each pass, because adding a record can replace the storage block and leave an
    // older pointer stale.
    const RoomStorage* storage = room.m_pStorageInstances;
    ASSERT_NE(storage, nullptr);
    const RoomStoredInstance* record = storage->records[storage->count - 1];
    EXPECT_EQ(record->x, c.storedX);
    EXPECT_EQ(record->y, c.storedY);
    EXPECT_EQ(record->id, id);
    EXPECT_EQ(record->objectIndex, kPlain);
    EXPECT_EQ(record->xscale, 1.0f);
    EXPECT_EQ(record->imageSpeed, 1.0f);
    EXPECT_EQ(record->colour, 0xFFFFFFFFu);
  }
  // Older records move into the new block unchanged.
  const RoomStorage* storage = room.m_pStorageInstances;
  ASSERT_EQ(storage->count, 3);
  EXPECT_EQ(storage->records[0]->x, 10);
  EXPECT_EQ(storage->records[0]->id, 100001);
  EXPECT_EQ(room.m_CreationOrder.count, 0);  // not the first room
  room.ClearStorageInstances();
  EXPECT_EQ(room.m_pStorageInstances, nullptr);
}

// The stub answers yes for any room, so this one counts as the first. Two ids are listed; the
// third is stored while the creation flag is up and stays out of the order.
TEST_F(RoomTest, TheFirstRoomRecordsStoredInstancesInItsCreationOrderUntilItWasCreated) {
  Room_SetFirstRoomTest([](const CRoom*) { return true; });
  CRoom& room = Room();
  const int a = room.AddInstanceToStorage(1, 1, kPlain);
  const int b = room.AddInstanceToStorage(2, 2, kPlain);
  g_DoneFirstRoomCreation = true;
  room.AddInstanceToStorage(3, 3, kPlain);
  // This flag is global and the fixture's TearDown does not reset it, so the test lowers it
  // itself.
  g_DoneFirstRoomCreation = false;
  ASSERT_EQ(room.m_CreationOrder.count, 2);
  EXPECT_EQ(room.m_CreationOrder.items[0], a);
  EXPECT_EQ(room.m_CreationOrder.items[1], b);
  EXPECT_EQ(room.m_CreationOrder.capacity, 256);
  // Only a room that owns its record frees its stored instances when destroyed.
  room.ClearStorageInstances();
}

// Removing 5 from {5, 7, 5, 9} puts the last id, 9, into slot 0 and leaves {9, 7, 5}; the second 5
// stays. Removing an absent id changes nothing. Effect ids differ in that a duplicate is not
// added, so 3, 3, 4 gives two entries.
TEST_F(RoomTest, SequenceAndEffectIdsRemoveTheFirstMatchByMovingTheLastIn) {
  CRoom& room = Room();
  for (int id : {5, 7, 5, 9}) room.AddSeqInstance(id);
  room.RemoveSeqInstance(5);
  EXPECT_EQ(std::vector<int>(room.m_SequenceInstances.items, room.m_SequenceInstances.items + 3),
            (std::vector<int>{9, 7, 5}));
  room.RemoveSeqInstance(42);
  EXPECT_EQ(room.m_SequenceInstances.count, 3);
  room.AddEffectLayerID(3);
  room.AddEffectLayerID(3);
  room.AddEffectLayerID(4);
  EXPECT_EQ(room.m_EffectLayerIds.count, 2);
  room.RemoveEffectLayerID(3);
  EXPECT_EQ(room.m_EffectLayerIds.items[0], 4);
  room.ClearEffectLayerIDs();
  EXPECT_EQ(room.m_EffectLayerIds.count, 0);
}

TEST_F(RoomTest, AddedInstancesTakeTheNextIdJoinTheIdMapAndTheTree) {
  CRoom& room = Room();
  CInstance* a = room.AddInstance(1, 2, kPlain);
  // This overload takes a depth ahead of the object index.
  CInstance* b = room.AddInstance(3, 4, -7, kChild);
  EXPECT_EQ(a->i_id, 100001);
  EXPECT_EQ(b->i_id, 100002);
  EXPECT_EQ(b->i_depth, -7.0f);
  EXPECT_EQ(CInstance::Find(100002), b);
  EXPECT_EQ(Ids(room.m_Active), (std::vector<int>{100001, 100002}));
  EXPECT_EQ(m_trees.inserts, 2);
  // Instance handles are valid up to the largest id handed out.
  EXPECT_TRUE(ValidateHandle(REFTYPE_INSTANCE, 100002));
  EXPECT_FALSE(ValidateHandle(REFTYPE_INSTANCE, 100003));
}

// The collision flag is set on kPlain alone, and the child does not take part yet. Adding an
// instance of the child is what marks its object; kOther shows that unrelated objects are left
// alone.
TEST_F(RoomTest, AnObjectWhoseAncestorCollidesIsMarkedForCollisionsWhenItsInstanceArrives) {
  Object_Data(kPlain)->m_Flags |= OBJECT_COLLISION_EVENTS;
  ASSERT_FALSE(Object_Data(kChild)->TakesPartInCollisions());
  Room().AddInstance(0, 0, kChild);
  EXPECT_TRUE((Object_Data(kChild)->m_Flags & OBJECT_IN_COLLISION) != 0);
  Room().AddInstance(0, 0, kOther);
  EXPECT_FALSE(Object_Data(kOther)->TakesPartInCollisions());
}

// The managed guard refuses an instance that has already been built: it is
// destroyed, not leaked, whether the error is raised or suppressed.
TEST_F(RoomTest, TheManagedGuardDestroysTheRefusedInstance) {
  CRoom& room = Room();
  g_nManagedObjectGuard = 1;
  // The id map must have the same size after both refusals, which shows that neither refused
  // instance is still registered.
  const int before = Instance_MapCount();
  EXPECT_THROW(room.AddInstance(0, 0, 5, kSolid), QJKZLException);
  g_fSuppressErrors = true;
  EXPECT_EQ(room.AddInstance(0, 0, 5, kSolid), nullptr);
  EXPECT_EQ(Instance_MapCount(), before);
  EXPECT_EQ(room.m_Active.count(), 0);
  // Unmanaged objects pass.
  EXPECT_NE(room.AddInstance(0, 0, 5, kPlain), nullptr);
  g_nManagedObjectGuard = 0;
  EXPECT_NE(room.AddInstance(0, 0, 5, kSolid), nullptr);
}

// The limit is exclusive: 250 marked instances are taken out with no tree drop or rebuild, 251
// cause one of each.
TEST_F(RoomTest, RemoveMarkedRebuildsTheTreesOnlyAboveTwoHundredFifty) {
  for (int marked : {250, 251}) {
    SCOPED_TRACE(marked);
    // The previous room is destroyed before the counters are zeroed, so its tree calls do not leak
    // into this round.
    m_room.reset();
    m_trees = CountingTrees();
    CRoom& room = Room();
    std::vector<CInstance*> made;
    for (int i = 0; i < marked + 2; ++i) made.push_back(room.AddInstance(0, 0, kPlain));
    // Marks indices 1 to marked, so the first and last instances survive. With 250 marked there
    // are 252 instances, and 0 and 251 remain.
    for (int i = 1; i <= marked; ++i) Mark(made[size_t(i)]);
    const int rebuildsBefore = m_trees.rebuilds;
    room.RemoveMarked(false);
    EXPECT_EQ(Ids(room.m_Active), (std::vector<int>{made.front()->i_id, made.back()->i_id}));
    EXPECT_EQ(CInstance::ms_markedCount, 0);
    EXPECT_EQ(m_trees.drops, marked > 250 ? 1 : 0);
    EXPECT_EQ(m_trees.rebuilds - rebuildsBefore, marked > 250 ? 1 : 0);
  }
}

TEST_F(RoomTest, RemoveMarkedReachesTheDeactivatedList) {
  CRoom& room = Room();
  CInstance* a = room.AddInstance(0, 0, kPlain);
  CInstance* b = room.AddInstance(0, 0, kPlain);
  b->Deactivate();
  room.UpdateActive();
  Mark(b);
  // The instance also waits in the depth-change list. RemoveMarked must take it out there too, or
  // the list would keep a pointer to a freed instance.
  g_InstanceChangeDepth.AppendOnce(b);
  room.RemoveMarked(false);
  EXPECT_EQ(room.m_Deactive.count(), 0);
  EXPECT_EQ(Ids(room.m_Active), (std::vector<int>{a->i_id}));
  EXPECT_EQ(g_InstanceChangeDepth.count, 0);
}

// Deactivate and Activate take effect on the lists when UpdateActive runs. A reactivated instance
// joins at the tail, so a, b, c becomes a, c, b.
TEST_F(RoomTest, UpdateActiveMovesInstancesBetweenTheListsAndTheirObjects) {
  CRoom& room = Room();
  CInstance* a = room.AddInstance(0, 0, kPlain);
  CInstance* b = room.AddInstance(0, 0, kPlain);
  CInstance* c = room.AddInstance(0, 0, kPlain);
  b->Deactivate();
  room.UpdateActive();
  EXPECT_EQ(Ids(room.m_Active), (std::vector<int>{a->i_id, c->i_id}));
  EXPECT_EQ(Ids(room.m_Deactive), (std::vector<int>{b->i_id}));
  EXPECT_TRUE(b->Is(INSTANCE_IN_DEACTIVE_LIST));
  EXPECT_FALSE(Object_Data(kPlain)->m_AllInstances.Contains(b));
  b->Activate();
  room.UpdateActive();
  EXPECT_EQ(Ids(room.m_Active), (std::vector<int>{a->i_id, c->i_id, b->i_id}));
  EXPECT_FALSE(b->Is(INSTANCE_IN_DEACTIVE_LIST));
  EXPECT_TRUE(Object_Data(kPlain)->m_AllInstances.Contains(b));
}

TEST_F(RoomTest, AnInstanceDestroyedWhileListedLeavesTheListWhole) {
  CRoom& room = Room();
  CInstance* a = room.AddInstance(0, 0, kPlain);
  CInstance* b = room.AddInstance(0, 0, kPlain);
  CInstance* c = room.AddInstance(0, 0, kPlain);
  g_InstanceActivateDeactive.AppendOnce(b);
  // Deleting the instance directly must unlink it from the room and from the pending activation
  // list. Deleting the tail next checks that last() falls back to a.
  delete b;
  EXPECT_EQ(Ids(room.m_Active), (std::vector<int>{a->i_id, c->i_id}));
  EXPECT_EQ(room.m_Active.count(), 2);
  EXPECT_EQ(g_InstanceActivateDeactive.count, 0);
  delete c;
  EXPECT_EQ(room.m_Active.last(), a);
}

// Of four instances two get the event: the plain one from the active list, then the sleeping one
// from the deactivated list. The marked one is passed over, and the persistent one is in the
// carried array.
TEST_F(RoomTest, DestroyingARoomCleansUpAllButPersistentAndCarriedInstances) {
  auto room = std::make_unique<CRoom>();
  CInstance* plain = room->AddInstance(0, 0, kPlain);
  CInstance* persistent = room->AddInstance(0, 0, kSolid);  // a persistent object
  CInstance* marked = room->AddInstance(0, 0, kPlain);
  marked->i_flags |= INSTANCE_MARKED;
  CInstance* asleep = room->AddInstance(0, 0, kOther);
  asleep->Deactivate();
  room->UpdateActive();
  ASSERT_TRUE(persistent->Is(INSTANCE_PERSISTENT));
  // The empty second entry checks that a null among the carried instances is tolerated.
  CInstance* carried[] = {persistent, nullptr};
  persinst = carried;
  persnumb = 2;
  // Both ids are copied out now, since these instances are freed together with the room.
  const int plainId = plain->i_id;
  const int asleepId = asleep->i_id;
  room.reset();
  EXPECT_EQ(Events(), (std::vector<CleanUp>{{plainId, EVENT_CLEANUP}, {asleepId, EVENT_CLEANUP}}));
  // The carried instance survives with its object link for the next room.
  EXPECT_EQ(persistent->m_pRoomList, nullptr);
  EXPECT_EQ(persistent->m_pObject, Object_Data(kSolid));
  EXPECT_FALSE(persistent->Is(INSTANCE_CLEANED_UP));
  EXPECT_EQ(Run_Room, nullptr);
  // No room owns this instance any more, so it is handed to the fixture's own list.
  m_made.push_back(persistent);
}

TEST_F(RoomTest, DestroyingTheCurrentRoomLeavesNoRoomCurrent) {
  auto room = std::make_unique<CRoom>();
  Run_Room = room.get();
  room.reset();
  EXPECT_EQ(Run_Room, nullptr);
}

// The plain instance is the control: it sits in the same active list but must leave no event.
TEST_F(RoomTest, CleanPersistentRunsTheCleanUpOfPersistentInstancesOnly) {
  CRoom& room = Room();
  room.AddInstance(0, 0, kPlain);
  CInstance* persistent = room.AddInstance(0, 0, kSolid);
  room.CleanPersistent();
  EXPECT_EQ(Events(), (std::vector<CleanUp>{{persistent->i_id, EVENT_CLEANUP}}));
}

TEST_F(RoomTest, ClearManagedInstancesKeepsTheOthers) {
  CRoom& room = Room();
  CInstance* plain = room.AddInstance(0, 0, kPlain);
  room.AddInstance(0, 0, kSolid);  // managed
  room.ClearManagedInstances();
  EXPECT_EQ(Ids(room.m_Active), (std::vector<int>{plain->i_id}));
}

TEST_F(RoomTest, DebugPrintsAtMostAThousandLines) {
  CRoom& room = Room();
  for (int i = 0; i < 1005; ++i) room.AddInstance(0, 0, kPlain);
  LineCounter counter;
  tagIConsole* saved = dbg_csol;
  dbg_csol = &counter;
  room.Debug();
  // The console pointer is put back before the checks, so it does not go on pointing at the local
  // counter.
  dbg_csol = saved;
  EXPECT_EQ(counter.first, "Dump active list\n");
  // One heading plus 1000 instances; the last five of the 1005 are not printed.
  EXPECT_EQ(counter.lines, 1001);
}

}  // namespace
}  // namespace instance_test
