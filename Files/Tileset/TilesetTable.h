// The tileset table: tilesets of the game data file by index, with their
// names, filled from the "BGND" chunk. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

class CTileset;
struct NameKey;

// Empties the table and registers the BGND loader, the tileset asset lookup
// and the layers' animation timing.
void Tileset_Init();
// Reads the chunk: a count, then one record offset per slot (0: empty). False,
// with the table unchanged, when a record, its name or its tile table leaves
// the file.
bool Tileset_Load(uint8_t* chunk, uint32_t length, uint8_t* base);
void Tileset_InitTextures();
void Tileset_FreeTextures();
void Tileset_Free();
void FINALIZE_Tileset();

int Tileset_Number();
bool Tileset_Exists(int index);
const char* Tileset_Name(int index);   // "<undefined>" when the tileset does not exist
int Tileset_Find(const char* name);    // first occupied index with that exact name, -1
int Tileset_Find(const NameKey& key);  // the same with the name hashed already
void Tileset_List(std::vector<int>& indices);
CTileset* Tileset_Data(int index);  // null out of range or empty
