// The code, variable and function chunks: code records, the names the code
// refers to, and the occurrence chains that the loaders replace by variable
// ids and function indexes. Which record layout a file uses follows the
// header's format version (g_subFunctionsOption).
#pragma once

#include <cstdint>
#include <vector>

// The interpreter's code list; empty when scripts are natively compiled.
extern int32_t g_nQJCode;
extern uint8_t** g_ppQJCode;

// One record of the code chunk, kept whatever the scripts run as: code index
// i names record i, which is how code indexes find their compiled function.
struct SCodeRecord {
  uint8_t* pRecord;   // the record in the image
  const char* pName;  // null for a record with no name
};
extern std::vector<SCodeRecord> g_CodeRecords;

// First pass, "CODE": keeps the record list (and the interpreter's list unless
// natively compiled) and binds the records to compiled functions by name.
bool Code_Load(uint8_t* chunk, uint32_t length, uint8_t* base);
// Second pass, "CODE": converts code of the older numbering; the newer is
// walked and left as it is.
bool Code_Patch(uint8_t* chunk, uint32_t length, uint8_t* base);

// First pass, "VARI": registers the variables and patches their occurrences.
bool VARI_Load(uint8_t* chunk, uint32_t length, uint8_t* base);
bool OLD_VARI_Load(uint8_t* chunk, uint32_t length, uint8_t* base);
// Second pass, "FUNC": patches the function occurrences.
bool FUNC_Load(uint8_t* chunk, uint32_t length, uint8_t* base);
bool OLD_FUNC_Load(uint8_t* chunk, uint32_t length, uint8_t* base);

// The older-to-newer opcode conversion on a whole stream or one instruction;
// the instruction form answers the position of the next instruction.
void RewriteOldCode(uint8_t* stream, uint32_t length);
uint32_t RewriteOldCodeInstruction(uint8_t* stream, uint32_t position);
// The newer opcode of an older one (bits 24-28).
uint32_t OldOpcodeToNew(uint32_t opcode);
// Walks a stream, or steps over one instruction, without change.
void Code_Patch(uint8_t* stream, uint32_t length);
uint32_t Code_Patch_Instruction(uint8_t* stream, uint32_t position);

// Member slots every locals object gets (the largest local count of a record).
extern int g_nLocalVariables;

// Whether the first-pass variable chunk was read cleanly (the second pass
// reports it again so a broken file fails the load).
extern bool g_bVariableChunkOk;

// Forgets the code list and the records (shutdown, tests).
void CodeChunks_Reset();
