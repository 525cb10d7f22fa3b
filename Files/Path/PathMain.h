// The path table: paths addressed by slot index, each with a name. Slots are
// never compacted; a deleted slot stays empty. Filled from the PATH chunk of
// the game data file and extended while the game runs.
#pragma once

#include <cstdint>
#include <vector>

class CPath;
struct NameKey;

// Empties the table and registers the PATH chunk loader (before the game
// data is read).
void Path_Init();
// Empties the table (the runner form is finalised).
void Path_Quit();
// Builds the table from a PATH chunk; false, with a message and an empty
// table, when a count, offset, name or point list leaves the chunk or image.
bool Path_Load(uint8_t* chunk, uint32_t length, uint8_t* base);

int Path_Number();
bool Path_Exists(int index);
// "<undefined>" for an index out of range or an empty slot.
const char* Path_Name(int index);
// The lowest slot holding a path of exactly this name; -1 when none.
int Path_Find(const char* name);
int Path_Find(const NameKey& key);
// Appends the index of every slot holding a path, ascending.
void Path_List(std::vector<int>& indices);
// Null for an index out of range or an empty slot.
CPath* Path_Data(int index);
// A new empty path at a new last slot, named "__newpath<index>".
int Path_Add();
// A copy of the path at a new last slot named "__newpath<index>"; -1 when
// there is no such path.
int Path_Duplicate(int index);
// Copies the source path into the destination slot (making an unnamed path
// in an empty one). False unless the source holds a path and the
// destination is a slot; a path assigned to itself raises a script error.
bool Path_Assign(int destination, int source);
// Deletes the path and its name; false for an index out of range or an empty slot.
bool Path_Delete(int index);
// Slots holding a path.
int CountPaths();
