// The room list: the room templates by room index with their names, the
// order rooms are played in, and the runtime rooms by index. The ROOM chunk
// loader fills it (Room_Load); the room built-ins and room changes read and
// change it. An index is valid when 0 <= index < Room_Number(); the queries
// answer -1, null, false or "<undefined>" for an invalid index or an empty
// slot and raise nothing.
#pragma once

#include <cstdint>
#include <vector>

class CRoom;
struct NameKey;

// Runtime rooms by room index (owned; an entry is null until the room is
// first entered, and stays while the room is persistent).
extern std::vector<CRoom*> Run_Room_List;
// The largest tile id handed out (set from the header).
extern int32_t room_maxtileid;

// Empties the table, the names and the order; installs the ROOM chunk loader
// and the room names the error report quotes.
void Room_Init();
bool Room_Prepare();
// Destroys the runtime rooms and the templates and frees the order and names.
void Room_Free();

int Room_Number();
bool Room_Exists(int index);
CRoom* Room_Data(int index);
const char* Room_Name(int index);
// The lowest index holding a room of exactly this name (or this room); -1.
int Room_Find(const char* name);
int Room_Find(const NameKey& key);
int Room_Find(const CRoom* room);
// Appends every index holding a room, in increasing order.
void Room_List(std::vector<int>& out);
int CountRooms();

// The room order. Room_First and Room_Last need a non-empty order.
int Room_First();
int Room_Last();
// Whether room is the template of the first room of the order (a first
// entry that names no slot answers true only for null).
bool isFirstRoom(const CRoom* room);
// The neighbours of an index in the order; -1 with fewer than two entries.
// An index not in the order gives the entry before the last, respectively
// the second entry.
int Room_Previous(int index);
int Room_Next(int index);
// Replaces the order by the one in the header chunk of length bytes (its
// format byte says where it lies); false when it runs past the header.
bool Room_LoadOrder(const uint8_t* header, uint32_t length);

int Room_Get_maxid();
int Room_Get_maxtileid();
void Room_Set_maxtileid(int32_t id);

// Appends an empty room named "__newroom<index>"; returns its index.
int Room_Add();
// Appends a copy of a room (own record and stored instances, new cameras,
// no live instances); -1 for an invalid index or an empty slot.
int Room_Duplicate(int index);
// Replaces the template at destination by a copy of source's (own record,
// no live instances); false unless both slots hold a room.
bool Room_Assign(int destination, int source);

// The ROOM chunk: one template per record.
bool Room_Load(uint8_t* chunk, uint32_t length, uint8_t* base);
