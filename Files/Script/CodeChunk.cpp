// The code chunk: the record list (both passes) and the conversion of code
// written in the older instruction numbering.
#include <cstring>

#include "Files/Base/Console.h"
#include "Files/Base/MemoryManager.h"
#include "Files/Code/CodeUnit.h"
#include "Files/GameReader/ChunkLoaders.h"
#include "Files/GameReader/GameImage.h"
#include "Files/GameReader/HeaderFields.h"
#include "Files/GameReader/LLVMVars.h"
#include "Files/Script/CodeBinding.h"
#include "Files/Script/CodeChunks.h"
#include "Files/Script/ParamSize.h"

int32_t g_nQJCode = 0;
uint8_t** g_ppQJCode = nullptr;

namespace {

constexpr uint32_t kOldCodeRecordBytes = 8;   // name, length
constexpr uint32_t kNewCodeRecordBytes = 20;  // name, length, counts, stream distance, sub-function flag
constexpr uint32_t kOpcodeBits = 0x1F000000u;
constexpr uint32_t kComparisonKindBits = 0x0000FF00u;
constexpr uint32_t kComparisonOpcode = 21;

// Size of a record's fixed part, which must lie in the image before any of its words is read.
uint32_t RecordBytes() { return g_subFunctionsOption ? kNewCodeRecordBytes : kOldCodeRecordBytes; }

// The instruction stream of a record: false when it leaves the image.
bool RecordStream(const SCodeRecord& record, uint8_t*& stream, uint32_t& length) {
  uint8_t* r = record.pRecord;
  length = ReadU32LE(r + 4);
  if (g_subFunctionsOption) {
    const int32_t distance = int32_t(ReadU32LE(r + 12));
    // The signed distance counts from its own field at r + 12, not from the record's start: for a
    // record at image offset 1000, a distance of -200 gives 1012 - 200 = 812. The 64-bit sum lets
    // a negative start be refused before a pointer is made from it.
    const int64_t start = int64_t(r + 12 - g_pWADBaseAddress) + distance;
    if (start < 0) return false;
    stream = g_pWADBaseAddress + start;
  } else {
    stream = r + 8;
  }
  return Wad_InImage(stream, length);
}

}  // namespace

void CodeChunks_Reset() {
  // Frees the pointer array alone; the records it points to lie in the image.
  QJ_MEM_FREE(g_ppQJCode);
  g_ppQJCode = nullptr;
  g_nQJCode = 0;
  g_CodeRecords.clear();
  CodeBinding_Reset();
}

bool Code_Load(uint8_t* chunk, uint32_t length, uint8_t*) {
  CodeChunks_Reset();
  uint32_t count;
  // The count word and count offsets must fit: a chunk of 12 bytes passes with count 2 and is
  // refused with 3. Adding in 64 bits keeps a count of 0xFFFFFFFF from wrapping to 0.
  if (!Chunk_Word(chunk, length, 0, count) || uint64_t(count) + 1 > length / 4) {
    dbg_csol->Output("Error on load\nCode record list runs past its chunk\n");
    return false;
  }
  g_CodeRecords.resize(count);
  for (uint32_t i = 0; i < count; ++i) {
    SCodeRecord& record = g_CodeRecords[i];
    record = SCodeRecord{nullptr, nullptr};
    const uint32_t offset = ReadU32LE(chunk + 4 + 4 * size_t(i));
    // A null pRecord is accepted and keeps its place, so later code indexes do not shift. The
    // instruction stream is not checked until Code_Patch.
    if (!Wad_Pointer(offset, RecordBytes(), record.pRecord) ||
        (record.pRecord != nullptr && !Wad_Text(ReadU32LE(record.pRecord), record.pName))) {
      dbg_csol->Output("Error on load\nCode record %u lies outside the game file\n", i);
      g_CodeRecords.clear();
      return false;
    }
  }
  if (!g_fQJC) {
    g_nQJCode = int32_t(count);
    // One slot is asked for even when the list is empty, so the size is never zero.
    g_ppQJCode = static_cast<uint8_t**>(QJ_MEM_ALLOC(sizeof(uint8_t*) * (count > 0 ? count : 1)));
    for (uint32_t i = 0; i < count; ++i) g_ppQJCode[i] = g_CodeRecords[i].pRecord;
  } else if (g_pLLVMVars != nullptr) {
    CodeBinding_Bind(g_pLLVMVars->pKZLFuncs, g_pLLVMVars->nCodeFuncs);
  }
  return true;
}

bool Code_Patch(uint8_t* chunk, uint32_t length, uint8_t*) {
  uint32_t count;
  if (!Chunk_Word(chunk, length, 0, count) || uint64_t(count) + 1 > length / 4) {
    dbg_csol->Output("Error on load\nCode record list runs past its chunk\n");
    return false;
  }
  for (uint32_t i = 0; i < count; ++i) {
    SCodeRecord record{nullptr, nullptr};
    if (!Wad_Pointer(ReadU32LE(chunk + 4 + 4 * size_t(i)), RecordBytes(), record.pRecord)) {
      dbg_csol->Output("Error on load\nCode record %u lies outside the game file\n", i);
      return false;
    }
    if (record.pRecord == nullptr) continue;
    // Records naming a function inside another record's stream share it.
    if (g_subFunctionsOption && ReadU32LE(record.pRecord + 16) != 0) continue;
    uint8_t* stream;
    uint32_t streamLength;
    if (!RecordStream(record, stream, streamLength)) {
      dbg_csol->Output("Error on load\nInstructions of code record %u lie outside the game file\n", i);
      return false;
    }
    if (g_subFunctionsOption)
      Code_Patch(stream, streamLength);
    else
      RewriteOldCode(stream, streamLength);
  }
  return true;
}

// Six older comparison opcodes fold into one, so those above them move down: 16 becomes 20, 17 to
// 22 become 21, 23 becomes 22 and 30 becomes 29.
uint32_t OldOpcodeToNew(uint32_t opcode) {
  opcode &= 0x1F;
  if (opcode >= 1 && opcode <= 16) return opcode + 4;
  if (opcode >= 17 && opcode <= 22) return kComparisonOpcode;
  if (opcode >= 23 && opcode <= 30) return opcode - 1;
  return opcode;  // 0 and 31 stay
}

uint32_t RewriteOldCodeInstruction(uint8_t* stream, uint32_t position) {
  const uint32_t old = ReadU32LE(stream + position);
  const uint32_t opcode = OldOpcodeToNew((old & kOpcodeBits) >> 24);
  uint32_t word = (old & ~kOpcodeBits) | (opcode << 24);
  // The older numbering spent one opcode per comparison kind.
  if (opcode == kComparisonOpcode) word = (word & ~kComparisonKindBits) | (((old >> 24) - 16) & 0xFFu) << 8;
  WriteU32LE(stream + position, word);
  // The rewrite touches bits 8 to 15 and 24 to 28, while the size rests on bits 16 to 19 and 30,
  // so the step is the same before and after it.
  return position + InstructionSize(old);
}

// Must run once per stream: a second run would take converted opcodes for older ones, turning 1
// into 5 and then 9.
void RewriteOldCode(uint8_t* stream, uint32_t length) {
  for (uint32_t position = 0; uint64_t(position) + 4 <= length;) {
    position = RewriteOldCodeInstruction(stream, position);
  }
}

uint32_t Code_Patch_Instruction(uint8_t* stream, uint32_t position) {
  return position + InstructionSize(ReadU32LE(stream + position));
}

void Code_Patch(uint8_t* stream, uint32_t length) {
  // Only an instruction's first word has to fit; an operand reaching past length ends the walk.
  for (uint32_t position = 0; uint64_t(position) + 4 <= length;) {
    position = Code_Patch_Instruction(stream, position);
  }
}
