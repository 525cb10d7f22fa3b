// The variable chunk: registers every variable the code names and writes its
// id into each occurrence.
#include "Files/Base/Console.h"
#include "Files/GameReader/GameImage.h"
#include "Files/GameReader/HeaderFields.h"
#include "Files/Script/CodeChunks.h"
#include "Files/Script/LoadFailure.h"
#include "Files/Script/OccurrenceChain.h"
#include "Files/Variable/VariableNames.h"

// Goes through the variable chunk record by record, turning each name into an id and passing that
// id to PatchOccurrenceChain. VARI_Load picks the layout by g_subFunctionsOption: NewVariables
// expects a 12-byte head of counts and then 20-byte records, while OLD_VARI_Load reads 12-byte
// records from the first byte. Both stop with false at the first name, id or chain that fails, and
// g_bVariableChunkOk keeps that outcome.
bool g_bVariableChunkOk = true;
int g_nLocalVariables = 0;

namespace {

constexpr uint32_t kOldVariableRecordBytes = 12;
constexpr uint32_t kNewVariableHeadBytes = 12;
constexpr uint32_t kNewVariableRecordBytes = 20;
// One record of the new layout behind its head: 12 + 20 = 32.
constexpr uint32_t kSmallestChunk = 32;
constexpr int32_t kOwnerKindForcedById = -6;

bool NameAt(uint32_t offset, const char*& name) {
  if (Wad_Text(offset, name) && name != nullptr) return true;
  dbg_csol->Output("Error on load\nVariable name at %u lies outside the game file\n", offset);
  return false;
}

bool NewVariables(uint8_t* chunk, uint32_t length) {
  int32_t instanceCount = int32_t(ReadU32LE(chunk + 4));
  // This default is why instanceLimit does not go below 2: a 32-byte chunk has 1 record, yet the 2
  // set here must pass the check.
  if (instanceCount == 0) instanceCount = 2;
  const int32_t globalCount = int32_t(ReadU32LE(chunk));
  const int32_t localCount = int32_t(ReadU32LE(chunk + 8));
  // Globals and locals are listed among the records, so neither count can
  // exceed what the chunk holds; a larger one would size tables from noise.
  const int32_t records = int32_t((uint64_t(length) + 7) / kNewVariableRecordBytes);
  const int32_t instanceLimit = records > 2 ? records : 2;
  if (globalCount < 0 || globalCount > records || localCount < 0 || localCount > records ||
      instanceCount < 0 || instanceCount > instanceLimit) {
    dbg_csol->Output(
        "Error on load\nVariable counts %d global, %d instance, %d local exceed the %d records of the "
        "chunk\n",
        globalCount, instanceCount, localCount, records);
    return false;
  }
  // The tables are sized by the record count; the head's counts are kept.
  Code_Variable_Init(globalCount, records, localCount);
  // These have to follow Code_Variable_Init: the one in VariableNamesStub.cpp sets the counts
  // itself and would leave records as the instance count.
  g_nGlobalVariables = globalCount;
  g_nInstanceVariables = instanceCount;
  g_nLocalVariables = localCount;
  for (uint32_t at = kNewVariableHeadBytes; uint64_t(at) + kNewVariableRecordBytes <= length;
       at += kNewVariableRecordBytes) {
    const uint8_t* record = chunk + at;
    const uint32_t nameOffset = ReadU32LE(record);
    // A zero name offset ends the list, even when more bytes follow.
    if (nameOffset == 0) break;
    const char* name;
    if (!NameAt(nameOffset, name)) return false;
    const int32_t idWord = int32_t(ReadU32LE(record + 8));
    // An id word of -6 also serves as the owner kind, whatever the record's second word says.
    const int32_t ownerKind =
        idWord == kOwnerKindForcedById ? kOwnerKindForcedById : int32_t(ReadU32LE(record + 4));
    const int id = Code_Variable_Find_Set(name, ownerKind, idWord);
    if (id < 0) {
      Load_FailUnknownName("Unable to find variable", name);
      return false;
    }
    if (!PatchOccurrenceChain(ChainKind::NewVariable, ReadU32LE(record + 16), ReadU32LE(record + 12), id,
                              name))
      return false;
  }
  return true;
}

}  // namespace

bool OLD_VARI_Load(uint8_t* chunk, uint32_t length, uint8_t*) {
  // A torn last record is ignored.
  for (uint32_t at = 0; uint64_t(at) + kOldVariableRecordBytes <= length; at += kOldVariableRecordBytes) {
    const uint8_t* record = chunk + at;
    const char* name;
    if (!NameAt(ReadU32LE(record), name)) return false;
    const int id = Code_Variable_Find(name);
    if (id < 0) {
      Load_FailUnknownName("Unable to find variable", name);
      return false;
    }
    if (!PatchOccurrenceChain(ChainKind::OldVariable, ReadU32LE(record + 8), ReadU32LE(record + 4), id, name))
      return false;
  }
  return true;
}

bool VARI_Load(uint8_t* chunk, uint32_t length, uint8_t* base) {
  g_bVariableChunkOk = true;
  // A chunk too short for a head and one record empties the tables and answers false, but leaves
  // g_bVariableChunkOk true, unlike a read that fails.
  if (length < kSmallestChunk) {
    Code_Variable_Init(0, 0, 0);
    return false;
  }
  g_nLocalVariables = 0;
  g_nInstanceVariables = 0;
  g_nGlobalVariables = 0;
  const bool ok = g_subFunctionsOption ? NewVariables(chunk, length) : OLD_VARI_Load(chunk, length, base);
  g_bVariableChunkOk = ok;
  return ok;
}
