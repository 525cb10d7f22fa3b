// Line tables and line lookups on outside text and debug records: every
// lookup stays inside the text and the table, and a line number is -1 or
// one the table holds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Files/Base/MemoryManager.h"
#include "Files/Code/QJMemory.h"
#include "Files/Code/VMBuffer.h"
#include "Files/Code/VMDebugInfo.h"

namespace {
const bool g_memoryReady = (MemoryManager::Init(), true);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 16) return 0;
  int32_t offset;
  std::memcpy(&offset, data, 4);
  const size_t recordBytes = data[4] & 0x38u;  // up to 7 records
  if (size < 8 + recordBytes) return 0;
  auto* records = static_cast<uint8_t*>(MemoryManager::Alloc(recordBytes + 4, __FILE__, __LINE__, true));
  std::memcpy(records, data + 8, recordBytes);
  VMBuffer debug(records, int32_t(recordBytes));
  const std::string text(reinterpret_cast<const char*>(data + 8 + recordBytes), size - 8 - recordBytes);

  SScriptCacheInfo table(text.c_str());
  if (table.m_entryCount < 2 || table.m_entryCount > table.m_lineCount + 1) std::abort();
  VMDebugInfo* info = VM::DebugInfo(&debug, offset);
  if (info != nullptr && (reinterpret_cast<uint8_t*>(info) < records ||
                          reinterpret_cast<uint8_t*>(info) + 8 > records + recordBytes))
    std::abort();
  VMDebugInfo probe{0, offset};
  for (VMDebugInfo* record : {info, &probe}) {
    // Through the local table: the process-wide one is keyed by the text's
    // address, which the next input's text may reuse, and it keeps every
    // table it made.
    if (record != nullptr) {
      char* file = nullptr;
      const int line = table.LineOf(record->position, &file);
      QJStrFree(file);
      if (line < -1) std::abort();
    }
    if (std::strlen(VM::DebugLine(record, text.c_str())) > 258) std::abort();
  }
  return 0;
}
