// Replaced when the rooms module lands: there is no room and no room list.
#include "Files/Instance/RoomStub.h"

CRoom* Run_Room = nullptr;
bool g_fast_collision_add_all_objects = false;

void RemoveFromActiveLists(CInstance*) {}
