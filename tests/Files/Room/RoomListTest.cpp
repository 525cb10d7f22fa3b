/*
 * Tests the list of room templates: adding, duplicating, replacing and finding slots, and the room
 * order that decides which room comes next. The fixture loads five slots, of which slot 2 carries
 * views, a placed instance, a speed and a caption so that a copy can be told from an empty room.
 * Copies must own what they hold, so most checks compare pointers as well as values. The order is
 * separate from the slots and may name an index that has no room.
 */
#include <gtest/gtest.h>

#include "tests/Files/Room/RoomTestSupport.h"

namespace {

using gamedata::RoomListSpec;
using gamedata::RoomSpec;
using room_test::RoomTest;

class RoomListTest : public RoomTest {
 protected:
  // Five slots: rm_a, rm_b, rm_c (views, one placed instance), rm_b again, rm_e.
  void SetUp() override {
    RoomTest::SetUp();
    RoomSpec withViews = NamedRoom("rm_c");
    withViews.views = {gamedata::RoomViewSpec(), gamedata::RoomViewSpec()};
    gamedata::RoomInstanceSpec placed;
    placed.id = 100003;
    withViews.instances = {placed};
    withViews.speed = 45;
    withViews.caption = "Cave";
    RoomListSpec list;
    // The name rm_b is used twice on purpose: a search by name has to answer with the lower index,
    // 1.
    list.rooms = {NamedRoom("rm_a"), NamedRoom("rm_b"), withViews, NamedRoom("rm_b"), NamedRoom("rm_e")};
    ASSERT_TRUE(Load(list));
  }
};

TEST_F(RoomListTest, AddAndDuplicateAppendNamedSlots) {
  // The slots run from 0 to 4, so the new room gets index 5, and its name is built from that
  // index.
  EXPECT_EQ(Room_Add(), 5);
  EXPECT_STREQ(Room_Name(5), "__newroom5");
  EXPECT_TRUE(Room_Exists(5));
  CRoom* added = Room_Data(5);
  EXPECT_EQ(added->m_speed, 30);
  EXPECT_EQ(added->m_width, 640);
  EXPECT_EQ(added->m_pStorageInstances, nullptr);
  // Placed instances can be stored in the added room.
  EXPECT_GT(added->AddInstanceToStorage(4, 5, instance_test::kPlain), 0);

  EXPECT_EQ(Room_Duplicate(2), 6);
  // The duplicate is named after its new slot, not after the source rm_c.
  EXPECT_STREQ(Room_Name(6), "__newroom6");
  CRoom* source = Room_Data(2);
  CRoom* copy = Room_Data(6);
  EXPECT_EQ(copy->m_speed, 45);
  EXPECT_STREQ(copy->m_pCaption, "Cave");
  // Equal text at a different address: each room holds its own caption, so changing or freeing one
  // leaves the other intact.
  EXPECT_NE(copy->m_pCaption, source->m_pCaption);
  // New cameras, an own record and stored-instance list, no live instances.
  for (int i = 0; i < 2; ++i) {
    EXPECT_NE(copy->m_Views[i].cameraID, -1);
    EXPECT_NE(copy->m_Views[i].cameraID, source->m_Views[i].cameraID);
  }
  EXPECT_NE(copy->m_pRoomRecord, source->m_pRoomRecord);
  ASSERT_NE(copy->m_pStorageInstances, nullptr);
  EXPECT_NE(copy->m_pStorageInstances, source->m_pStorageInstances);
  ASSERT_EQ(copy->m_pStorageInstances->count, 1);
  EXPECT_EQ(copy->m_pStorageInstances->records[0]->id, 100003);
  // The source's records lie in the loaded file; the copy's are in memory of their own.
  EXPECT_FALSE(MemoryInWad(copy->m_pStorageInstances->records[0]));
  EXPECT_EQ(copy->m_Active.count(), 0);
  EXPECT_EQ(CInstance::Find(100003), nullptr);

  // Entering the copy later makes its instances with the stored ids.
  Room()->Assign(copy, false, true);
  EXPECT_NE(CInstance::Find(100003), nullptr);
}

TEST_F(RoomListTest, DuplicateRefusesMissingRooms) {
  // Drops the five rooms from SetUp, so that the list loaded next has just two slots.
  Room_Init();
  RoomListSpec list;
  list.rooms = {NamedRoom("rm_a"), NamedRoom("rm_gone")};
  list.absent = {false, true};
  ASSERT_TRUE(Load(list));
  // In turn an index below the list, one past its end, and a slot inside it that holds no room. A
  // refusal must not append a slot either.
  for (int index : {-1, 2, 1}) {
    SCOPED_TRACE(index);
    EXPECT_EQ(Room_Duplicate(index), -1);
    EXPECT_EQ(Room_Number(), 2);
  }
  EXPECT_STREQ(Room_Name(-1), "<undefined>");
  EXPECT_STREQ(Room_Name(2), "<undefined>");
  EXPECT_EQ(Room_Data(-1), nullptr);
}

TEST_F(RoomListTest, AssignReplacesTheTemplateWithAnOwnCopy) {
  EXPECT_FALSE(Room_Assign(0, 9));
  EXPECT_FALSE(Room_Assign(-1, 2));
  // Kept only to compare addresses; the room it points to must not be read after the assignment.
  CRoom* before = Room_Data(0);
  ASSERT_TRUE(Room_Assign(0, 2));
  CRoom* after = Room_Data(0);
  EXPECT_NE(after, before);
  // The name belongs to the slot and stays, while the contents, such as the speed of 45, come from
  // slot 2.
  EXPECT_STREQ(Room_Name(0), "rm_a");
  EXPECT_EQ(after->m_speed, 45);
  EXPECT_EQ(after->m_Active.count(), 0);
  EXPECT_EQ(CInstance::Find(100003), nullptr);
  ASSERT_NE(after->m_pStorageInstances, nullptr);
  EXPECT_NE(after->m_pStorageInstances, Room_Data(2)->m_pStorageInstances);
  // Assigning onto itself works from the room it replaces; a runtime room
  // made from the replaced template no longer points at its records.
  auto* running = new CRoom();
  running->Assign(Room_Data(2), false, false);
  Run_Room_List.assign(5, nullptr);
  // The runtime room sits at the index of its template, so replacing template 2 can reach it and
  // clear the pointers it shares.
  Run_Room_List[2] = running;
  ASSERT_TRUE(Room_Assign(2, 2));
  EXPECT_EQ(Room_Data(2)->m_speed, 45);
  EXPECT_EQ(running->m_pStorageInstances, nullptr);
  EXPECT_EQ(running->m_pRoomRecord, nullptr);
}

TEST_F(RoomListTest, FindListAndOrderQueries) {
  EXPECT_EQ(Room_Find("rm_b"), 1);
  EXPECT_EQ(Room_Find("RM_B"), -1);
  EXPECT_EQ(Room_Find("rm_z"), -1);
  EXPECT_EQ(Room_Find(Room_Data(4)), 4);
  EXPECT_EQ(Room_Find(static_cast<const CRoom*>(nullptr)), -1);
  std::vector<int> indices;
  Room_List(indices);
  EXPECT_EQ(indices, (std::vector<int>{0, 1, 2, 3, 4}));

  EXPECT_EQ(Room_Next(4), -1);
  SetOrder({4});
  EXPECT_EQ(Room_Next(4), -1);
  EXPECT_EQ(Room_Previous(4), -1);
  SetOrder({4, 2, 7});
  struct Case {
    int index, next, previous;
  };
  // With the order 4, 2, 7 the inner entry 2 has the neighbours 7 and 4. Where there is no
  // neighbour, as after 7, before 4 or for the unlisted 9, the answer is 2, the order's second
  // entry. An order with a single entry gives -1 instead.
  const Case cases[] = {{4, 2, 2}, {2, 7, 4}, {7, 2, 2}, {9, 2, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(Room_Next(c.index), c.next);
    EXPECT_EQ(Room_Previous(c.index), c.previous);
  }
  EXPECT_EQ(Room_First(), 4);
  // Index 7 has no slot in the list of five; the order gives back its entries without checking
  // them.
  EXPECT_EQ(Room_Last(), 7);
  EXPECT_TRUE(isFirstRoom(Room_Data(4)));
  EXPECT_FALSE(isFirstRoom(Room_Data(2)));
  // The room asks the list whether it is the first room.
  EXPECT_TRUE(Room_IsFirstRoom(Room_Data(4)));
  SetOrder({7});
  // The order now begins with a room that does not exist, and the null room counts as the first
  // one.
  EXPECT_TRUE(isFirstRoom(nullptr));
}

}  // namespace
