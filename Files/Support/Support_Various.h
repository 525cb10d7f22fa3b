// Small support functions used across the runner: the parts of a path, a
// number read from text with either decimal mark, the host byte order, powers
// of two and an integer base-2 logarithm.
// The string hash lives in Files/Base/MurmurHash.h.
#pragma once

#include <cstdint>

#include "Files/Base/MurmurHash.h"

// The part of `path` before its last '/' or '\\', with that separator when
// `includeSeparator` is set. Always a new memory-manager text the caller frees
// (MemoryManager::Free); empty when there is no separator or nothing before it.
char* ExtractFilePath(const char* path, bool includeSeparator);
// The part after the last separator, or the whole name without one. A new
// memory-manager text the caller frees; empty for a null name.
char* ExtractFileName(const char* name);
// The extension of the last path step, from its last '.' on (dot included);
// empty when that step has none ("dir.old/readme" has none). New text.
char* ExtractFileExt(const char* name);
// Always an empty new text: paths here carry no drive letters.
char* ExtractFileDrive(const char* name);
// Whether the byte at `index` is '/' or '\', for 0 < index < length.
bool IsPathDelimiter(const char* text, int index);
// Removes one trailing '/' or '\' in place from a text of 2 bytes or more
// (a lone "/" stays the root). Gives `text` back.
char* ExcludeTrailingPathDelimiter(char* text);

// The number a text spells, with ',' read as the decimal mark; 0 for a null or
// empty text and for one of 64 bytes or more.
double MyStrToFloat(const char* text);

// Whether the host stores numbers most significant byte first, or what a
// test made it answer.
bool IsBigEndian();
// 1 or 0 makes IsBigEndian answer that (tests of the big-endian paths); -1
// goes back to the host's own order.
void Support_ForceBigEndian(int answer);

// The smallest power of two at or above v: 0 gives 0, values above 2^31 give 0.
uint32_t NextPowerOfTwo(uint32_t v);

// floor(log2(v)); 0 for 0 and 1.
uint32_t FastLog2(uint32_t v);
