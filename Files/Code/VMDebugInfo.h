// Debug information of bytecode: records mapping bytecode offsets to
// character positions in a unit's source text, and the line table of a
// source text that turns such a position into a line number and the file
// name of a "#line" directive.
#pragma once

#include <cstdint>

class VMBuffer;

// One record of a debug buffer: {bytecode offset, source character position}.
struct VMDebugInfo {
  int32_t offset;
  int32_t position;
};

// The line table of one source text.
struct SScriptCacheInfo {
  struct Entry {
    int32_t position;  // character index of the newline that starts the line (0 for the first)
    int32_t line;
    const char* fileName;  // owned by the table; null when no directive came before
  };

  explicit SScriptCacheInfo(const char* text);
  ~SScriptCacheInfo();
  // The 1-based line holding the character position, -1 when no entry
  // covers it; fileName as for VM::DebugLineNumber.
  int LineOf(int32_t position, char** fileName) const;
  SScriptCacheInfo(const SScriptCacheInfo&) = delete;
  SScriptCacheInfo& operator=(const SScriptCacheInfo&) = delete;

  int32_t m_lineCount = 0;
  int64_t m_length = 0;
  Entry* m_pEntries = nullptr;
  int32_t m_entryCount = 0;

 private:
  char** m_pNames = nullptr;  // every file name copy, freed with the table
  int32_t m_nameCount = 0;
};

namespace VM {

// The record covering offset: the last one not beyond it; null without a
// buffer, with less than one record, or before the first record.
VMDebugInfo* DebugInfo(VMBuffer* debugBuffer, int offset);
// The text of the source line holding the record's position (at most 255
// bytes; valid until the next call), "<unknown source line>" without a record.
const char* DebugLine(VMDebugInfo* info, const char* source);
// The 1-based line of the record's position, -1 without a record or a
// match; fileName, when given and a directive named one, receives a copy the
// caller frees with QJStrFree.
int DebugLineNumber(VMDebugInfo* info, const char* source, char** fileName);

}  // namespace VM

// The line table of source (built on first use, kept for the process).
SScriptCacheInfo* VM_ScriptCacheInfo(const char* source);
