// The table of user shaders from the game data file's "SHDR" chunk: one
// record per slot (null for an empty slot), each pointing into the loaded
// file, compiled by the back end when the chunk loads. A shader that fails
// to compile keeps its slot and name and answers an error text. Main thread
// only.
#pragma once

#include <cstdint>
#include <vector>

#include "Files/OpenGL/ShaderRecord.h"

extern std::vector<Shader*> g_ShaderArray;
extern int g_ShaderTotal;

// Null outside [0, total) and for an empty slot.
Shader* GetShader(int index);
bool ShaderExists(int index);
// The first record with that name (byte comparison), -1 when none.
int Shader_Find(const char* name);
// Appends the index of every record, in index order.
void Shader_List(std::vector<int>& indices);
// "<undefined>" outside the table and for an empty slot.
const char* Shader_Name(int index);

// Builds a record in a slot (the table grows to hold it) from texts that
// outlive it, without compiling it. attributeNames may be null when the
// count is 0.
Shader* AddShader(const char* name, int type, const char* const sources[8], const uint8_t* const blobs[4],
                  const uint32_t blobSizes[4], int attributeCount, const char* const* attributeNames,
                  int index);

// Compiles a record and looks up its base texture stage and built-in
// uniform handles; false (stage and handles untouched) when compiling fails.
bool Shader_Setup(Shader* shader);

// Reads the "SHDR" chunk: every count, offset, text, attribute list and
// blob is checked against the file before anything is stored; false, with a
// message, refuses the chunk and leaves the table as it was. Offsets count
// from base, which must stay in memory while the table lives.
bool Shader_Load(unsigned char* chunk, unsigned int length, unsigned char* base);

// What compiles a record: the back end's Shader_Load(Shader*) unless a test
// or the fuzz target installs another (null: the back end's again).
using ShaderCompiler = bool (*)(Shader*);
void Shader_SetCompiler(ShaderCompiler compiler);

// Registers the chunk loader; Shader_Quit frees every record.
void Shader_Init();
void Shader_Quit();
