// Small support functions used across the runner: the directory part of a
// path, the host byte order, powers of two and an integer base-2 logarithm.
// The string hash lives in Files/Base/MurmurHash.h.
#pragma once

#include <cstdint>

#include "Files/Base/MurmurHash.h"

// The part of `path` before its last '/' or '\\', with that separator when
// `includeSeparator` is set. Always a new memory-manager text the caller frees
// (MemoryManager::Free); empty when there is no separator or nothing before it.
char* ExtractFilePath(const char* path, bool includeSeparator);

// Whether the host stores numbers most significant byte first.
bool IsBigEndian();

// The smallest power of two at or above v: 0 gives 0, values above 2^31 give 0.
uint32_t NextPowerOfTwo(uint32_t v);

// floor(log2(v)); 0 for 0 and 1.
uint32_t FastLog2(uint32_t v);
