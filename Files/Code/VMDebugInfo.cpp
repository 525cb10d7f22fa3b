/*
 * Turns bytecode offsets into places in the source text, for reporting where a script stands. An
 * offset first selects a debug record, whose character position then yields either the text of its
 * line or a line number with an optional file name. Line numbers come from a table built in one
 * scan of the text and cached by the text's address, so later lookups are binary searches.
 * Positions count UTF-8 characters, not bytes, so the walks over the text step with the same
 * helper.
 */
#include "Files/Code/VMDebugInfo.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>

#include "Files/Base/CHashMap.h"
#include "Files/Code/QJMemory.h"
#include "Files/Code/VMBuffer.h"
#include "Files/Support/UTF8.h"

namespace {

constexpr int kLineBytes = 255;

// The next character, never past the terminator even when a sequence is cut
// short.
const char* NextChar(const char* p) {
  const int size = utf8_char_size(p);
  for (int i = 1; i < size; ++i)
    if (p[i] == '\0') return p + i;
  return p + size;
}

int32_t CountChars(const char* text) {
  int32_t count = 0;
  for (const char* p = text; *p != '\0'; p = NextChar(p)) ++count;
  return count;
}

// The cast matters: isspace is undefined for negative char values, which UTF-8 bytes can be.
bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

CHashMap<void*, SScriptCacheInfo*, 3>& SourceLookup() {
  static auto* map = new CHashMap<void*, SScriptCacheInfo*, 3>;
  return *map;
}

}  // namespace

SScriptCacheInfo::SScriptCacheInfo(const char* text) {
  if (text == nullptr) text = "";
  m_length = int64_t(std::strlen(text));
  int32_t newlines = 0;
  for (const char* p = text; *p != '\0'; p = NextChar(p))
    if (*p == '\n') ++newlines;
  m_lineCount = newlines + 1;
  // One entry per newline, plus the first line and the closing entry.
  m_pEntries = static_cast<Entry*>(QJAlloc(sizeof(Entry) * size_t(newlines + 2)));
  m_pNames = static_cast<char**>(QJAlloc(sizeof(char*) * size_t(newlines + 1)));
  m_pEntries[0] = {0, 1, nullptr};
  m_entryCount = 1;
  int32_t characters = 0;
  // Counted wide and stored saturated: a directive may name any number, and
  // the lines after the largest one must not wrap to negative numbers.
  int64_t line = 1;
  const auto stored = [](int64_t value) { return int32_t(std::min<int64_t>(value, INT32_MAX)); };
  const char* name = nullptr;
  for (const char* p = text; *p != '\0'; p = NextChar(p), ++characters) {
    if (*p != '\n') continue;
    // The directive starts one byte into the new line.
    if (p[1] != '\0' && std::strncmp(p + 2, "#line ", 6) == 0) {
      const char* token = p + 8;
      const char* after = token;
      while (*after != '\0' && !IsSpace(*after)) ++after;
      char* copy = static_cast<char*>(QJAlloc(size_t(after - token) + 1));
      std::memcpy(copy, token, size_t(after - token));
      copy[after - token] = '\0';
      m_pNames[m_nameCount++] = copy;
      name = copy;
      while (*after != '\0' && IsSpace(*after)) ++after;
      int64_t number = 0;
      for (; *after >= '0' && *after <= '9'; ++after) number = std::min<int64_t>(number * 10 + (*after - '0'), INT32_MAX);
      // One less, because the entry below stores line + 1: after "#line foo 10" the directive's
      // own line is 10 and the next one 11.
      line = number - 1;
    }
    m_pEntries[m_entryCount++] = {characters, stored(line + 1), name};
    ++line;
  }
  m_pEntries[m_entryCount++] = {characters, stored(line), nullptr};
}

SScriptCacheInfo::~SScriptCacheInfo() {
  for (int32_t i = 0; i < m_nameCount; ++i) QJFree(m_pNames[i]);
  QJFree(m_pNames);
  QJFree(m_pEntries);
}

// The key is the pointer, not the contents, so a text must stay unchanged at its address for its
// table to hold.
SScriptCacheInfo* VM_ScriptCacheInfo(const char* source) {
  auto& map = SourceLookup();
  void* key = const_cast<char*>(source);
  if (SScriptCacheInfo** found = map.Find(key)) return *found;
  auto* table = new SScriptCacheInfo(source);
  map.Insert(key, table);
  return table;
}

VMDebugInfo* VM::DebugInfo(VMBuffer* debugBuffer, int offset) {
  if (debugBuffer == nullptr || debugBuffer->m_pBuffer == nullptr || debugBuffer->m_size < 8) return nullptr;
  auto* records = reinterpret_cast<VMDebugInfo*>(debugBuffer->m_pBuffer);
  const int32_t count = debugBuffer->m_size / 8;
  if (offset < records[0].offset) return nullptr;
  VMDebugInfo* found = &records[0];
  // Relies on records sorted by ascending offset: with offsets 0, 8 and 20, offset 12 gives the
  // record at 8.
  for (int32_t i = 1; i < count && records[i].offset <= offset; ++i) found = &records[i];
  return found;
}

const char* VM::DebugLine(VMDebugInfo* info, const char* source) {
  static char line[kLineBytes + 5];
  if (info == nullptr || source == nullptr) return "<unknown source line>";
  const int32_t count = CountChars(source);
  int32_t steps = info->position;
  // A position past the end falls back to the last character; for an empty text steps becomes -1
  // and the loop is skipped.
  if (steps >= count) steps = count - 1;
  const char* start = source;
  const char* p = source;
  for (int32_t i = 0; i < steps && *p != '\0'; ++i) {
    if (*p == '\n') start = p + 1;
    p = NextChar(p);
  }
  int written = 0;
  // The limit is tested before a whole character is copied, so a 4-byte one starting at 254 ends
  // at 258; the spare bytes of the buffer hold that and the terminator.
  for (p = start; *p != '\0' && *p != '\n' && written < kLineBytes;) {
    const char* next = NextChar(p);
    std::memcpy(line + written, p, size_t(next - p));
    written += int(next - p);
    p = next;
  }
  line[written] = '\0';
  return line;
}

int SScriptCacheInfo::LineOf(int32_t position, char** fileName) const {
  int32_t low = 0;
  int32_t high = m_entryCount - 1;
  while (low <= high) {
    const int32_t middle = low + (high - low) / 2;
    const Entry& entry = m_pEntries[middle];
    if (entry.position > position) {
      high = middle - 1;
    } else if (middle + 1 < m_entryCount && m_pEntries[middle + 1].position > position) {
      // Without a name *fileName is left untouched, so the caller must initialise it.
      if (fileName != nullptr && entry.fileName != nullptr) *fileName = QJStrDup(entry.fileName);
      return entry.line;
    } else {
      low = middle + 1;
    }
  }
  return -1;
}

int VM::DebugLineNumber(VMDebugInfo* info, const char* source, char** fileName) {
  if (info == nullptr || source == nullptr) return -1;
  return VM_ScriptCacheInfo(source)->LineOf(info->position, fileName);
}
