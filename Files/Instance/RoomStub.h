// What instances read of rooms: the current room, its physics world and the
// room's instance lists. Replaced when the rooms module lands.
#pragma once

class CInstance;
class CPhysicsWorld;

class CRoom {
 public:
  bool m_persistent = false;
  CPhysicsWorld* m_pPhysicsWorld = nullptr;
  // The active instances in creation order and the deactivated ones, each
  // chained through the instances' m_pRoomNext.
  CInstance* m_pActiveFirst = nullptr;
  int m_ActiveCount = 0;
  CInstance* m_pDeactiveFirst = nullptr;
  int m_DeactiveCount = 0;
};

extern CRoom* Run_Room;
// Once set, every object's instances stay in the collision tree.
extern bool g_fast_collision_add_all_objects;

// Takes an instance out of the room's active and deactivated lists.
void RemoveFromActiveLists(CInstance* instance);
