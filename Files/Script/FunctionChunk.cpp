// The function chunk: writes the registry index of every function the code
// calls into each occurrence.
#include "Files/Base/Console.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/GameReader/GameImage.h"
#include "Files/GameReader/HeaderFields.h"
#include "Files/Script/CodeChunks.h"
#include "Files/Script/LoadFailure.h"
#include "Files/Script/OccurrenceChain.h"

namespace {

// Three words: name offset, occurrence count, file offset of the first occurrence.
constexpr uint32_t kRecordBytes = 12;

bool PatchFunction(const uint8_t* record, ChainKind kind) {
  const uint32_t nameOffset = ReadU32LE(record);
  const char* name;
  // A missing name is refused here, though Code_Load accepts a record without one.
  if (!Wad_Text(nameOffset, name) || name == nullptr) {
    dbg_csol->Output("Error on load\nFunction name at %u lies outside the game file\n", nameOffset);
    return false;
  }
  int index;
  if (!Code_Function_Find(name, &index) || index < 0) {
    Load_FailUnknownName("Unable to find function", name);
    // Reached only when the exit hook returns, as a replaced one may.
    return false;
  }
  return PatchOccurrenceChain(kind, ReadU32LE(record + 8), ReadU32LE(record + 4), index, name);
}

}  // namespace

bool OLD_FUNC_Load(uint8_t* chunk, uint32_t length, uint8_t*) {
  // This layout has no count: entries run to the chunk's end and a remainder shorter than one is
  // ignored, so 30 bytes hold two.
  for (uint32_t at = 0; uint64_t(at) + kRecordBytes <= length; at += kRecordBytes) {
    if (!PatchFunction(chunk + at, ChainKind::OldFunction)) return false;
  }
  return true;
}

bool FUNC_Load(uint8_t* chunk, uint32_t length, uint8_t* base) {
  if (!g_subFunctionsOption) return OLD_FUNC_Load(chunk, length, base);
  uint32_t count;
  // Two entries need 2 * 12 + 4 = 28 bytes; the 64-bit product cannot wrap for a large count.
  if (!Chunk_Word(chunk, length, 0, count) || (uint64_t(count) * kRecordBytes + 4) > length) {
    dbg_csol->Output("Error on load\nFunction list runs past its chunk\n");
    return false;
  }
  for (uint32_t i = 0; i < count; ++i) {
    if (!PatchFunction(chunk + 4 + size_t(i) * kRecordBytes, ChainKind::NewFunction)) return false;
  }
  return true;
}
