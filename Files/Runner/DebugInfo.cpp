/*
 * Keeps the debug-information file in memory and answers lookups by code index or instance
 * position. LoadDebugInfo takes over the buffer, and its chunk walk fills g_tables with counts and
 * pointers into that buffer. The lookups check each index and offset before following it, and
 * their results stay valid only until DebugInfo_Free or the next load.
 */
#include "Files/Runner/DebugInfo.h"

#include <cstring>

#include "Files/Base/Console.h"
#include "Files/Base/MemoryManager.h"
#include "Files/Debug/DebugReports.h"
#include "Files/Runner/ChunkWalk.h"

uint8_t* g_pDebugFile = nullptr;
uint32_t g_DebugFileSize = 0;
uint8_t* g_pDEBUGBaseAddress = nullptr;

namespace {

struct DebugTables {
  uint32_t codeCount = 0;
  const uint8_t* codeToRecord = nullptr;
  uint32_t recordCount = 0;
  const uint8_t* recordOffsets = nullptr;
  uint32_t instanceCount = 0;
  const uint8_t* instanceNames = nullptr;
  uint32_t scriptCount = 0;
  const uint8_t* scriptNames = nullptr;
};
DebugTables g_tables;

// A count word at word index `at`, followed by that many words inside the chunk.
bool CountedAt(const uint8_t* chunk, uint32_t length, uint32_t at, uint32_t& count, const uint8_t*& list) {
  // A 16-byte chunk has 4 words, so a list at word 0 may hold at most 3. The 64-bit sum keeps a
  // huge count from wrapping past the check.
  if (!Chunk_Word(chunk, length, at, count)) return false;
  if (uint64_t(at) + 1 + count > length / 4) return false;
  list = chunk + 4 * (size_t(at) + 1);
  return true;
}

bool ReadDebugChunk(uint32_t tag, uint8_t* data, uint32_t length) {
  init_csol->Output("Process Chunk: %s   %d\n", TagText(tag).text, int(length));
  const uint32_t dbgi = 0x49474244, inst = 0x54534E49, scpt = 0x54504353;
  bool ok = true;
  if (tag == dbgi) {
    // The second list follows the first directly: with 3 codes, words 0 to 3 are used and the
    // record count is word 4.
    ok = CountedAt(data, length, 0, g_tables.codeCount, g_tables.codeToRecord) &&
         CountedAt(data, length, g_tables.codeCount + 1, g_tables.recordCount, g_tables.recordOffsets);
  } else if (tag == inst) {
    ok = CountedAt(data, length, 0, g_tables.instanceCount, g_tables.instanceNames);
  } else if (tag == scpt) {
    ok = CountedAt(data, length, 0, g_tables.scriptCount, g_tables.scriptNames);
  }
  if (!ok) dbg_csol->Output("Debug chunk %s runs past its end\n", TagText(tag).text);
  return ok;
}

const uint8_t* DebugFile(uint32_t& size) {
  size = g_DebugFileSize;
  return g_pDebugFile;
}

}  // namespace

const char* DebugInfo_InstanceName(int position) {
  if (g_pDebugFile == nullptr || position < 0 || uint32_t(position) >= g_tables.instanceCount) return nullptr;
  const uint32_t offset = ReadU32LE(g_tables.instanceNames + 4 * size_t(position));
  if (offset == 0 || offset >= g_DebugFileSize) return nullptr;
  // The name must end inside the file.
  const auto* text = reinterpret_cast<const char*>(g_pDebugFile + offset);
  if (std::memchr(text, 0, g_DebugFileSize - offset) == nullptr) return nullptr;
  return text;
}

void DebugInfo_InstallForDebugger() {
  DebugInfoAccess access;
  access.file = DebugFile;
  access.instanceName = DebugInfo_InstanceName;
  Debug_SetInfoAccess(&access);
}

void DebugInfo_Free() {
  QJ_MEM_FREE(g_pDebugFile);
  g_pDebugFile = nullptr;
  g_pDEBUGBaseAddress = nullptr;
  g_DebugFileSize = 0;
  // The tables point into the freed buffer, so they must be cleared with it.
  g_tables = DebugTables{};
}

void LoadDebugInfo(uint8_t* data, uint32_t size) {
  DebugInfo_Free();
  if (data == nullptr) return;
  // The word at byte 4 counts what follows the 8-byte header: a 100-byte file must say 92.
  if (size < 8 || uint64_t(ReadU32LE(data + 4)) + 8 != size) {
    QJ_MEM_FREE(data);
    return;
  }
  // Set before the walk, so that a failed walk can release the buffer through DebugInfo_Free.
  g_pDebugFile = data;
  g_DebugFileSize = size;
  g_pDEBUGBaseAddress = data;
  if (!WalkChunks(data, size, ReadDebugChunk)) DebugInfo_Free();
}

const uint8_t* GetDebugInfo(int32_t codeIndex) {
  if (g_pDebugFile == nullptr || codeIndex < 0 || uint32_t(codeIndex) >= g_tables.codeCount) return nullptr;
  // Two steps: the code index gives a record number, negative for none, and that gives a byte
  // offset from the file start, 0 for none.
  const int32_t record = int32_t(ReadU32LE(g_tables.codeToRecord + 4 * size_t(codeIndex)));
  if (record < 0 || uint32_t(record) >= g_tables.recordCount) return nullptr;
  const uint32_t offset = ReadU32LE(g_tables.recordOffsets + 4 * size_t(record));
  if (offset == 0 || offset >= g_DebugFileSize) return nullptr;
  return g_pDebugFile + offset;
}
