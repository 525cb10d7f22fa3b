/*
 * Turns the target room index into a room: a persistent running copy is preferred to the stored
 * room, and the current room is the fallback.
 */
#include "Files/Instance/Room.h"
#include "Files/Room/LayerManager.h"
#include "Files/Room/RoomList.h"

CRoom* CLayerManager::GetTargetRoomObj() {
  if (m_nTargetRoom == -1) return Run_Room;
  if (m_nTargetRoom >= 0 && static_cast<size_t>(m_nTargetRoom) < Run_Room_List.size()) {
    CRoom* running = Run_Room_List[static_cast<size_t>(m_nTargetRoom)];
    if (running != nullptr && running->m_persistent) return running;
  }
  if (CRoom* stored = Room_Data(m_nTargetRoom)) return stored;
  return Run_Room;
}
