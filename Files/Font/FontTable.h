// The font table: fonts addressed by index from scripts, with their names.
// Indices are stable: a deletion leaves an empty slot that is never reused.
// The built-in default font lives outside the table (TextLayout.h). The
// game data file's "FONT" chunk fills it at load. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

class CFontKZ;
struct NameKey;

// Starts FreeType (once), empties the table and registers the FONT loader.
void Font_Init();
// Reads the font chunk; false (nothing stored) when a record leaves the file.
bool Font_Load(uint8_t* chunk, uint32_t length, uint8_t* base);

int Font_Number();  // slots, empty ones included
int CountFonts();   // occupied slots
bool Font_Exists(int index);
CFontKZ* Font_Data(int index);      // null out of range or empty
const char* Font_Name(int index);   // "<undefined>" when the font does not exist
int Font_Find(const char* name);    // first occupied index with that exact name, -1
int Font_Find(const NameKey& key);  // the same with the name hashed already
void Font_List(std::vector<int>& indices);

// Appends a font named "__newfont<index>"; -1 (nothing appended) when it
// could not be made.
int Font_Add(const char* file, float size, bool bold, bool italic, int first, int last);
int Font_AddSprite(int sprite, int first, bool proportional, int separation);
int Font_AddSpriteExt(int sprite, const char* characters, bool proportional, int separation);
// Replaces the slot's font, keeping its name; false (old font kept) for an
// index out of range or a font that could not be made.
bool Font_ReplaceSprite(int font, int sprite, int first, bool proportional, int separation);
bool Font_ReplaceSpriteExt(int font, int sprite, const char* characters, bool proportional, int separation);
bool Font_Delete(int index);

void Font_FreeTextures();
// At program end: textures, then everything Font_Init empties.
void FINALIZE_Font_Main();
