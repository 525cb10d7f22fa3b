// The window region a room asks for: its size without views, else the union
// of the visible ports with at least 8 x 8.
#include <gtest/gtest.h>

#include "Files/Graphics/ViewArea.h"
#include "Files/Instance/Room.h"
#include "Files/Room/RoomSize.h"

namespace {

// Both ports stay the same in each case, so only the switches decide the result. The first case
// leaves both views visible to show that the room's own switch outranks them.
TEST(RoomSizeTest, TheRegionFollowsTheRoomOrItsVisiblePorts) {
  const struct {
    const char* name;
    bool views;
    bool visible0, visible1;
    int width, height;
  } cases[] = {
      {"no views: the room", false, true, true, 700, 500},
      {"views, none visible: the least region", true, false, false, 8, 8},
      {"one visible view: its far corner", true, true, false, 330, 250},
      {"both: the union", true, true, true, 400, 260},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CRoom room;
    room.m_width = 700;
    room.m_height = 500;
    room.m_enableViews = c.views;
    room.m_Views[0].visible = c.visible0;
    // The far corner is position plus size: 10 + 320 = 330 and 10 + 240 = 250.
    room.m_Views[0].xport = 10, room.m_Views[0].yport = 10, room.m_Views[0].wport = 320,
    room.m_Views[0].hport = 240;
    room.m_Views[1].visible = c.visible1;
    // This far corner is 400 by 260, past view 0's on both axes, so the union takes both numbers
    // from here.
    room.m_Views[1].xport = 300, room.m_Views[1].yport = 200, room.m_Views[1].wport = 100,
    room.m_Views[1].hport = 60;
    int width = 0, height = 0;
    Room_RegionSize(&room, &width, &height);
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
  }
}

TEST(RoomSizeTest, WithoutACurrentRoomTheRegionStays) {
  CRoom* saved = Run_Room;
  Run_Room = nullptr;
  int before[2], after[2];
  GR_D3D_Get_Region(&before[0], &before[1]);
  Draw_Room_SetSize();
  GR_D3D_Get_Region(&after[0], &after[1]);
  // EXPECT rather than ASSERT lets a failed comparison still reach the line that puts Run_Room
  // back for later tests.
  EXPECT_EQ(before[0], after[0]);
  EXPECT_EQ(before[1], after[1]);
  Run_Room = saved;
}

}  // namespace
